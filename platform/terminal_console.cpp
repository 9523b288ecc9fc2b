#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/file_service.h"
#include "platform/glyph_encoding.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/size_notice.h"

namespace platform {
namespace {

// Mouse reporting off, in every protocol a terminal may have been left in.
constexpr std::string_view kMouseOff =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
// Alternate screen on; Alt+key as ESC key on xterm.
constexpr std::string_view kEnterModes = "\x1b[?1049h\x1b[?1036h";
// In order: default colours (and ASCII as the character set, where the
// line-drawing set may have been in use), mouse off, Alt handling back, the
// cursor's own shape (only if the program set one), the cursor shown, the
// alternate screen cleared (a terminal without one, such as the Linux
// console, then keeps no picture of the program) and left.
constexpr std::string_view kRestoreStart = "\x1b[0m";
constexpr std::string_view kAsciiSet = "\x1b(B";
constexpr std::string_view kRestoreModes = "\x1b[?1036l";
constexpr std::string_view kCursorShapeDefault = "\x1b[0 q";
constexpr std::string_view kRestoreEnd = "\x1b[?25h\x1b[H\x1b[2J\x1b[?1049l";
// Whether the terminal speaks the keyboard enhancement protocol: its flags,
// then the device attributes, which every terminal answers. The replies are
// never waited for; the key decoder takes them as they come.
constexpr std::string_view kKeyboardQuery = "\x1b[?u\x1b[c";
// How long an orderly end waits for the replies that have not come yet.
constexpr int kQueryReplyWaitMs = 500;
// Flag 1, "disambiguate escape codes", pushed on the alternate screen's own
// stack, and popped again before the alternate screen is left.
constexpr std::string_view kKeyboardPush = "\x1b[>1u";
constexpr std::string_view kKeyboardPop = "\x1b[<u";

constexpr std::size_t kSequenceMax = 256;
struct Sequence {
  char bytes[kSequenceMax] = {};
  std::size_t length = 0;
  void Append(std::string_view s) {
    assert(length + s.size() <= kSequenceMax);
    std::memcpy(bytes + length, s.data(), s.size());
    length += s.size();
  }
};

// Everything the signal handlers need, set up before any handler is
// installed and not changed while one may run (but `active`, `shapeChanged`,
// `keyboardPushed` and `givenUp`, which are safe to touch from a handler).
struct TtyState {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  termios saved{};
  termios raw{};
  Sequence enter[2];  // [1] also pushes the keyboard protocol's flag
  // [1][] also gives the cursor the terminal's own shape back, [][1] pops the
  // keyboard protocol's flag first.
  Sequence restore[2][2];
  volatile std::sig_atomic_t shapeChanged = 0;
  volatile std::sig_atomic_t keyboardPushed = 0;  // the terminal speaks the protocol
  std::atomic<int> active{0};                     // raw mode and the alternate screen are in effect
  // Given back for a stop and not taken again yet: the program was continued
  // in the background, where the terminal belongs to the shell.
  volatile std::sig_atomic_t givenUp = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
  bool open = false;
};
static_assert(std::atomic<int>::is_always_lock_free, "the handlers rely on a lock-free flag");

TtyState tty;
std::terminate_handler previousTerminate = nullptr;

// Signals whose default action ends the process. Those ignored at start
// (nohup, a background job's SIGINT) stay ignored.
// SIGXFSZ is not among them: it is ignored, so that a write past the file
// size limit fails with EFBIG and takes the program's own path for a failed write.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};

// Room for the handlers when the fault is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

// Async-signal-safe (write and poll only). Writes all bytes unless an error
// other than EINTR occurs; an output that would block is waited for only
// when mayWait is set, and then for a bounded time.
bool WriteAll(int fd, const char* data, std::size_t length, bool mayWait) {
  int waits = 0;
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && mayWait && waits++ < 50) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    return false;  // EIO after a hangup, and the like: nothing more to do
  }
  return true;
}

// Async-signal-safe (write, fcntl, tcsetattr only) and idempotent: puts the
// terminal back as it was found. After a hangup the terminal may be gone or
// stuck; then nothing may block. Returns whether there was anything to undo.
bool RestoreTerminal(bool hangup) {
  if (tty.active.exchange(0) == 0) return false;
  int flags = -1;
  if (hangup) {
    flags = fcntl(tty.outFd, F_GETFL);
    if (flags != -1) fcntl(tty.outFd, F_SETFL, flags | O_NONBLOCK);
  }
  const Sequence& s = tty.restore[tty.shapeChanged ? 1 : 0][tty.keyboardPushed ? 1 : 0];
  WriteAll(tty.outFd, s.bytes, s.length, !hangup);
  if (flags != -1) fcntl(tty.outFd, F_SETFL, flags);
  // TCSAFLUSH also drops keys not read yet, so they do not spill into the shell.
  while (tcsetattr(tty.inFd, hangup ? TCSANOW : TCSAFLUSH, &tty.saved) == -1 && errno == EINTR) {
  }
  return true;
}

// Async-signal-safe (tcsetattr, write only): raw mode and the program's modes.
bool EnterTerminal() {
  tty.active.store(1);
  int result;
  while ((result = tcsetattr(tty.inFd, TCSAFLUSH, &tty.raw)) == -1 && errno == EINTR) {
  }
  if (result == -1) {
    tty.active.store(0);
    return false;
  }
  const Sequence& s = tty.enter[tty.keyboardPushed ? 1 : 0];
  WriteAll(tty.outFd, s.bytes, s.length, true);
  return true;
}

// Async-signal-safe (tcgetpgrp, getpgrp): whether the program's process
// group is the terminal's foreground, so that the terminal is its to use.
bool InForeground() { return tcgetpgrp(tty.inFd) == getpgrp(); }

// Async-signal-safe: one write() to the non-blocking self-pipe, errno kept.
void Wake(char why) {
  int savedErrno = errno;
  ssize_t n = write(tty.wakeWrite, &why, 1);
  (void)n;  // a full pipe already holds a wake-up
  errno = savedErrno;
}

// Handler of the signals that end the process. Must stay async-signal-safe:
// RemovePendingReplacementFile, RestoreTerminal, sigaction and raise only.
// The signal is raised again with the disposition found at start (the
// default, or a sanitizer's), so the process ends with the status the signal gives.
void OnEndingSignal(int sig) {
  int savedErrno = errno;
  RemovePendingReplacementFile();
  RestoreTerminal(sig == SIGHUP);
  struct sigaction again = tty.previous[sig];
  if ((again.sa_flags & SA_SIGINFO) == 0 && again.sa_handler == SIG_IGN) again.sa_handler = SIG_DFL;
  sigaction(sig, &again, nullptr);
  raise(sig);  // blocked until this handler returns, then acted on
  errno = savedErrno;
}

// SIGTSTP handler. Must stay async-signal-safe: RestoreTerminal,
// EnterTerminal, InForeground, sigaction, sigprocmask, raise and Wake only.
// Gives the terminal back, stops, and on continuing in the foreground takes
// it again and asks the main loop for a full repaint. Continued in the
// background (bg), it leaves the terminal to the shell; the main loop takes
// it once the program is in the foreground again (fg).
void OnStopSignal(int) {
  int savedErrno = errno;
  bool wasActive = RestoreTerminal(false);
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours = {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  if (wasActive) {
    if (InForeground() && EnterTerminal())
      Wake('c');
    else
      tty.givenUp = 1;
  }
  errno = savedErrno;
}

// SIGCONT and SIGWINCH handler. Must stay async-signal-safe: Wake only.
void OnWakeSignal(int sig) { Wake(sig == SIGWINCH ? 'w' : 'c'); }

void RestoreAtExit() {
  RemovePendingReplacementFile();
  RestoreTerminal(false);
}

void OnTerminate() {
  RestoreTerminal(false);
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

bool Install(int sig, void (*handler)(int), bool keepIgnored, bool onAlternateStack) {
  struct sigaction old = {};
  if (sigaction(sig, nullptr, &old) == -1) return false;
  if (keepIgnored && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return true;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // one handler at a time
  action.sa_flags = onAlternateStack ? SA_ONSTACK : 0;
  tty.previous[sig] = old;
  if (sigaction(sig, &action, nullptr) == -1) return false;
  tty.installed[sig] = true;
  return true;
}

void InstallHandlers() {
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours = {};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    sigaltstack(&ours, nullptr);
  }
  for (int sig : kEndingSignals) Install(sig, OnEndingSignal, true, false);
  Install(SIGXFSZ, SIG_IGN, false, false);
  for (int sig : kFatalSignals) Install(sig, OnEndingSignal, false, true);
  Install(SIGTSTP, OnStopSignal, true, false);
  Install(SIGCONT, OnWakeSignal, false, false);
  Install(SIGWINCH, OnWakeSignal, false, false);
  static bool once = false;
  if (!once) {
    once = true;
    std::atexit(RestoreAtExit);
  }
  previousTerminate = std::set_terminate(OnTerminate);
}

void UninstallHandlers() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (tty.installed[sig]) {
      sigaction(sig, &tty.previous[sig], nullptr);
      tty.installed[sig] = false;
    }
  std::set_terminate(previousTerminate);
}

termios RawMode(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TerminalSize QuerySize() {
  winsize ws{};
  if (ioctl(tty.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    return {ws.ws_col, ws.ws_row};
  return {};
}

class TerminalConsole final : public Console {
 public:
  TerminalConsole(bool monochrome, bool utf8, EraseFill erase, int traceFd)
      : renderer_(monochrome, QuerySize(), utf8, erase),
        traceFd_(traceFd),
        monochrome_(monochrome) {
    renderer_.Invalidate(renderer_.Size());
  }

  ~TerminalConsole() override {
    RestoreTerminal(false);
    UninstallHandlers();
    close(tty.wakeRead);
    close(tty.wakeWrite);
    if (traceFd_ != -1) close(traceFd_);
    tty.open = false;
  }

  KeyWord ReadKey(const ScreenBuffer& screen) override {
    std::vector<KeyWord> decoded;
    while (keys_.empty()) {
      if (tty.givenUp != 0) TakeTerminalBack();
      Present(screen);
      int timeout = decoder_.WaitMs(NowMs());
      // Without the terminal (sent to the background) nothing is read, but
      // a hangup still shows.
      short inEvents = tty.active.load() != 0 ? POLLIN : 0;
      pollfd fds[2] = {{tty.inFd, inEvents, 0}, {tty.wakeRead, POLLIN, 0}};
      int ready = poll(fds, 2, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        TerminalLost();
      }
      decoded.clear();
      if (ready == 0) decoder_.Timeout(NowMs(), decoded);
      if ((fds[1].revents & POLLIN) != 0) TakeWakeups();
      if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char bytes[256];
        ssize_t n = read(tty.inFd, bytes, sizeof bytes);
        if (n > 0) {
          std::string_view input(bytes, static_cast<std::size_t>(n));
          TraceBytes(input);
          decoder_.Feed(input, NowMs(), decoded);
          if (decoder_.KeyboardProtocol() && tty.keyboardPushed == 0) PushKeyboardFlag();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          TerminalLost();
        }
      }
      for (KeyWord k : decoded) {
        TraceKey(k);
        keys_.push_back(k);
      }
    }
    KeyWord key = keys_.front();
    keys_.pop_front();
    return key;
  }

  [[noreturn]] void EndProgram(int exitCode, const ScreenBuffer* keptScreen,
                               std::string_view message) override {
    AwaitQueryReplies();
    // From here the end is the program's own: no signal comes between the
    // restore and the kept text (which may switch to the line-drawing set
    // and back), so that neither is left half written.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    const bool utf8 = renderer_.Utf8();
    std::string text = keptScreen != nullptr ? PlainScreenText(*keptScreen, utf8) : std::string();
    RestoreTerminal(false);
    if (!text.empty()) WriteAll(tty.outFd, text.data(), text.size(), true);
    if (!message.empty()) {
      std::string line(message);
      line += '\n';
      WriteAll(STDERR_FILENO, line.data(), line.size(), true);
    }
    std::exit(exitCode);
  }

  bool Monochrome() const override { return monochrome_; }

 private:
  // A reply to the start-up queries that came after the end would reach the
  // shell as typed text. So an orderly end waits, for a bounded time, for the
  // device attributes, the last of the replies; what comes is read and dropped.
  void AwaitQueryReplies() {
    if (tty.active.load() == 0) return;
    std::vector<KeyWord> dropped;
    for (const std::int64_t deadline = NowMs() + kQueryReplyWaitMs;
         !decoder_.DeviceAttributesSeen();) {
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) return;
      pollfd fd = {tty.inFd, POLLIN, 0};
      const int ready = poll(&fd, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (fd.revents & POLLIN) == 0) return;
      char bytes[256];
      const ssize_t n = read(tty.inFd, bytes, sizeof bytes);
      if (n <= 0) return;
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), NowMs(), dropped);
      dropped.clear();
    }
  }

  void Present(const ScreenBuffer& screen) {
    if (tty.active.load() == 0) return;  // the terminal is not the program's now
    if (resized_) {
      resized_ = false;
      renderer_.Invalidate(QuerySize());
    }
    // On a terminal too small for the screen, a notice of the size it needs
    // stands in for it; the resize that makes room repaints the screen whole.
    const TerminalSize size = renderer_.Size();
    std::string out =
        FitsScreen(size) ? renderer_.Render(screen) : renderer_.Render(SizeNotice(size));
    if (out.empty()) return;
    // Before the bytes go out, so that a signal in between restores the shape too.
    if (renderer_.CursorShapeSent()) tty.shapeChanged = 1;
    WriteAll(tty.outFd, out.data(), out.size(), true);
  }

  // The terminal said it speaks the keyboard protocol: Esc comes as a key of
  // its own from now on. No signal comes between the flag and the push, so
  // that the push is sent exactly once, here or by EnterTerminal.
  void PushKeyboardFlag() {
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    tty.keyboardPushed = 1;
    if (tty.active.load() != 0)
      WriteAll(tty.outFd, kKeyboardPush.data(), kKeyboardPush.size(), true);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }

  // Continued in the background after a stop: the terminal is the shell's.
  // Stops again, as a program that reads its terminal from the background
  // does (the shell's fg continues it), and takes the terminal once it is in
  // the foreground.
  void TakeTerminalBack() {
    if (tcgetpgrp(tty.inFd) == -1) TerminalLost();  // no longer this session's terminal
    if (!InForeground()) {
      kill(0, SIGTTIN);
      if (!InForeground()) return;
    }
    tty.givenUp = 0;
    if (!EnterTerminal()) {
      tty.givenUp = 1;
      return;
    }
    resized_ = true;
  }

  void TakeWakeups() {
    char why[64];
    ssize_t n;
    while ((n = read(tty.wakeRead, why, sizeof why)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (why[i] == 'c' && tty.active.load() != 0) {
          // Continued: whoever had the terminal meanwhile may have changed
          // its modes and its picture.
          while (tcsetattr(tty.inFd, TCSANOW, &tty.raw) == -1 && errno == EINTR) {
          }
        }
        resized_ = true;  // both a resize and a continue repaint in full
      }
    }
  }

  // The terminal went away (hangup): nothing can be read any more.
  [[noreturn]] void TerminalLost() {
    RestoreTerminal(true);
    std::_Exit(128 + SIGHUP);
  }

  void TraceBytes(std::string_view bytes) {
    if (traceFd_ == -1) return;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line = "in ";
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      line += ' ';
      line += kHex[b >> 4];
      line += kHex[b & 15];
    }
    line += '\n';
    WriteAll(traceFd_, line.data(), line.size(), true);
  }

  void TraceKey(KeyWord key) {
    if (traceFd_ == -1) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = "key ";
    for (int shift = 12; shift >= 0; shift -= 4) line += kHex[(key >> shift) & 15];
    line += '\n';
    WriteAll(traceFd_, line.data(), line.size(), true);
  }

  KeyDecoder decoder_;
  Renderer renderer_;
  std::deque<KeyWord> keys_;
  bool resized_ = false;
  int traceFd_;
  bool monochrome_;
};

bool MakeWakePipe() {
  int fds[2];
  if (pipe(fds) == -1) return false;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  tty.wakeRead = fds[0];
  tty.wakeWrite = fds[1];
  return true;
}

void BuildSequences(bool utf8) {
  for (int withPush = 0; withPush < 2; ++withPush) {
    Sequence& s = tty.enter[withPush];
    s = Sequence{};
    s.Append(kEnterModes);
    s.Append(kMouseOff);
    if (withPush) s.Append(kKeyboardPush);
  }
  for (int withShape = 0; withShape < 2; ++withShape)
    for (int withPop = 0; withPop < 2; ++withPop) {
      Sequence& s = tty.restore[withShape][withPop];
      s = Sequence{};
      if (withPop) s.Append(kKeyboardPop);
      s.Append(kRestoreStart);
      if (!utf8) s.Append(kAsciiSet);
      s.Append(kMouseOff);
      s.Append(kRestoreModes);
      if (withShape) s.Append(kCursorShapeDefault);
      s.Append(kRestoreEnd);
    }
  tty.shapeChanged = 0;
  tty.keyboardPushed = 0;
  tty.givenUp = 0;
}

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
  if (tty.open) {
    error = "the terminal is already in use by this program";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  // A terminal that TERM does not name, or names as one that cannot move its
  // cursor, cannot show the screen: drawn line by line it would be garbled.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    const char* what = term == nullptr ? "not set" : *term == '\0' ? "empty" : "\"dumb\"";
    error = std::string("needs a full-screen terminal, but TERM is ") + what;
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &tty.saved) == -1) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  if (!MakeWakePipe()) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  tty.inFd = STDIN_FILENO;
  tty.outFd = STDOUT_FILENO;
  tty.raw = RawMode(tty.saved);
  const bool utf8 = LocaleIsUtf8();
  BuildSequences(utf8);

  int traceFd = -1;
  if (const char* trace = std::getenv("PLAYREADER_KEYTRACE"); trace != nullptr && *trace != '\0')
    traceFd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const char* noColor = std::getenv("NO_COLOR");
  bool monochrome = noColor != nullptr && *noColor != '\0';
  const char* tmux = std::getenv("TMUX");
  EraseFill erase = EraseFillFor(term, tmux != nullptr && *tmux != '\0');

  tty.open = true;
  InstallHandlers();
  if (!EnterTerminal()) {
    int savedErrno = errno;
    UninstallHandlers();
    close(tty.wakeRead);
    close(tty.wakeWrite);
    if (traceFd != -1) close(traceFd);
    tty.open = false;
    error = std::string("cannot put the terminal in raw mode: ") + std::strerror(savedErrno);
    return nullptr;
  }
  WriteAll(tty.outFd, kKeyboardQuery.data(), kKeyboardQuery.size(), true);
  return std::make_unique<TerminalConsole>(monochrome, utf8, erase, traceFd);
}

}  // namespace platform
