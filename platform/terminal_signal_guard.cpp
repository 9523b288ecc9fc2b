#include "platform/terminal_signal_guard.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/pending_replacement.h"

namespace platform::terminal {

TtyState tty;

namespace {

std::terminate_handler previousTerminate = nullptr;

// The signals whose default action ends the process are
// platform::kEndingSignals; those ignored at start (nohup, a background
// job's SIGINT) stay ignored, and SIGXFSZ is ignored.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};

// Room for the handlers when the fault is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

}  // namespace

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

bool RestoreTerminal(bool hangup) {
  if (tty.active.exchange(0) == 0) return false;
  int flags = -1;
  if (hangup) {
    flags = fcntl(tty.outFd, F_GETFL);
    if (flags != -1) fcntl(tty.outFd, F_SETFL, flags | O_NONBLOCK);
  }
  const Sequence& s =
      tty.restore[tty.shapeChanged ? 1 : 0][tty.keyboardPushed ? 1 : 0][tty.altEscapeSet ? 1 : 0];
  WriteAll(tty.outFd, s.bytes, s.length, !hangup);
  if (flags != -1) fcntl(tty.outFd, F_SETFL, flags);
  // TCSAFLUSH also drops keys not read yet, so they do not spill into the shell.
  while (tcsetattr(tty.inFd, hangup ? TCSANOW : TCSAFLUSH, &tty.saved) == -1 && errno == EINTR) {
  }
  return true;
}

bool EnterTerminal() {
  tty.active.store(1);
  int result;
  while ((result = tcsetattr(tty.inFd, TCSAFLUSH, &tty.raw)) == -1 && errno == EINTR) {
  }
  if (result == -1) {
    tty.active.store(0);
    return false;
  }
  const Sequence& s = tty.enter[tty.keyboardPushed ? 1 : 0][tty.altEscapeSet ? 1 : 0];
  WriteAll(tty.outFd, s.bytes, s.length, true);
  return true;
}

bool InForeground() { return tcgetpgrp(tty.inFd) == getpgrp(); }

namespace {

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

}  // namespace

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

}  // namespace platform::terminal
