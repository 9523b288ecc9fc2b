#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyph_encoding.h"
#include "platform/key_decoder.h"
#include "platform/posix_file_system.h"
#include "platform/renderer.h"
#include "platform/shown_name.h"
#include "platform/size_notice.h"
#include "platform/terminal_modes.h"
#include "platform/terminal_signal_guard.h"

namespace platform {

// The guard's and the modes' names read unqualified in the console.
using namespace terminal;

namespace {

// How long an orderly end waits for the replies that have not come yet.
constexpr int kQueryReplyWaitMs = 500;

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
  TerminalConsole(bool monochrome, bool utf8, EraseFill erase, ColourDepth depth, int traceFd)
      : renderer_(monochrome, QuerySize(), utf8, erase, depth),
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
          // The terminal speaks the keyboard protocol: Esc comes as a key of
          // its own from now on. It answered without: Alt+key is asked for
          // as ESC key (xterm's mode; others ignore it).
          if (decoder_.KeyboardProtocol() && tty.keyboardPushed == 0)
            SetModeOnce(tty.keyboardPushed, kKeyboardPush);
          if (decoder_.DeviceAttributesSeen() && !decoder_.KeyboardProtocol() &&
              tty.altEscapeSet == 0)
            SetModeOnce(tty.altEscapeSet, kAltEscapeOn);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          TerminalLost();
        }
      }
      for (KeyWord k : decoded) {
        TraceKey(k);
        keys_.push_back(k);
      }
      for (const char32_t c : decoder_.TakeCharactersWithoutGlyph()) withoutGlyph_.push_back(c);
    }
    KeyWord key = keys_.front();
    keys_.pop_front();
    if (key == kKeyNoGlyph && !withoutGlyph_.empty()) {
      SetCharacterWithoutGlyph(withoutGlyph_.front());
      withoutGlyph_.pop_front();
    }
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
    std::string lines;
    for (const std::string& kept : LinesForTheEnd()) lines += kept + '\n';
    if (!message.empty()) lines += std::string(message) + '\n';
    if (!lines.empty()) WriteAll(STDERR_FILENO, lines.data(), lines.size(), true);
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
      decoder_.TakeCharactersWithoutGlyph();
    }
  }

  void Present(const ScreenBuffer& screen) {
    if (tty.active.load() == 0) return;  // the terminal is not the program's now
    if (resized_) {
      resized_ = false;
      renderer_.Invalidate(QuerySize());
    }
    // On a terminal too small for the screen, the part that fits with a
    // notice of the size it needs on its last row.
    const TerminalSize size = renderer_.Size();
    std::string out = FitsScreen(size) ? renderer_.Render(screen)
                                       : renderer_.Render(WithSizeNotice(screen, size));
    if (out.empty()) return;
    // Before the bytes go out, so that a signal in between restores the shape too.
    if (renderer_.CursorShapeSent()) tty.shapeChanged = 1;
    WriteAll(tty.outFd, out.data(), out.size(), true);
  }

  // A mode the terminal's answer asks for, set once: `flag` says so to
  // EnterTerminal and to the restoring code, and the bytes go out now when
  // the terminal is the program's. No signal comes between the flag and the
  // bytes, so that they are sent exactly once, here or by EnterTerminal.
  static void SetModeOnce(volatile std::sig_atomic_t& flag, std::string_view bytes) {
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    flag = 1;
    if (tty.active.load() != 0) WriteAll(tty.outFd, bytes.data(), bytes.size(), true);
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
  std::deque<char32_t> withoutGlyph_;  // of the kKeyNoGlyph keys in keys_, in order
  bool resized_ = false;
  int traceFd_;
  bool monochrome_;
};

// The file PLAYREADER_KEYTRACE names, opened to append to; -1 when it is
// not set or not taken. Only a regular file is taken (symbolic links
// followed), or a name not yet taken, where a new file is made. Anything
// else is refused before it is opened, as opening a device may have effects
// of its own; the opening does not block (a FIFO there in between fails at
// once with no reader, instead of stopping the program before the terminal
// is touched) and what was opened is looked at again. A refusal or a failure
// is one line on standard error, written before the terminal is taken (so
// it stays on the normal screen, above the program's own), and the keys are
// then not traced.
int OpenKeyTrace() {
  const char* trace = std::getenv("PLAYREADER_KEYTRACE");
  if (trace == nullptr || *trace == '\0') return -1;
  std::string why;
  int fd = -1;
  struct stat st;
  if (stat(trace, &st) == 0) why = RefuseUnlessRegular(st).reason;
  if (why.empty())
    why = OpenRegularFile(AT_FDCWD, trace, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY, 0600, fd, st)
              .reason;
  if (why.empty()) return fd;
  const std::string line = std::string(program_invocation_short_name) +
                           ": PLAYREADER_KEYTRACE: " + ShownName(trace) + ": " + why +
                           "; the keys are not traced\n";
  WriteAll(STDERR_FILENO, line.data(), line.size(), true);
  return -1;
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
  BuildSequences(utf8, tty.enter, tty.restore);
  tty.shapeChanged = 0;
  tty.keyboardPushed = 0;
  tty.altEscapeSet = 0;
  tty.givenUp = 0;

  const int traceFd = OpenKeyTrace();
  const char* noColor = std::getenv("NO_COLOR");
  bool monochrome = noColor != nullptr && *noColor != '\0';
  const char* tmux = std::getenv("TMUX");
  EraseFill erase = EraseFillFor(term, tmux != nullptr && *tmux != '\0');
  const char* colorterm = std::getenv("COLORTERM");
  const ColourDepth depth = ColourDepthFor(colorterm ? colorterm : "", term);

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
  return std::make_unique<TerminalConsole>(monochrome, utf8, erase, depth, traceFd);
}

}  // namespace platform
