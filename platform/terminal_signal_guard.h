// The terminal console's signal guard: the state its signal handlers need,
// the handlers that give the terminal back on every way the process ends (and
// take it again after a stop), and their install and restore.
//
// Every function here but InstallHandlers, UninstallHandlers and
// MakeWakePipe is async-signal-safe.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>

#include "platform/terminal_modes.h"

namespace platform::terminal {

// Everything the signal handlers need, set up before any handler is
// installed and not changed while one may run (but `active`, `shapeChanged`,
// `keyboardPushed`, `altEscapeSet` and `givenUp`, which are safe to touch
// from a handler).
struct TtyState {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  termios saved{};
  termios raw{};
  // By keyboardPushed and altEscapeSet (BuildSequences).
  Sequence enter[2][2];
  // By shapeChanged, keyboardPushed and altEscapeSet.
  Sequence restore[2][2][2];
  volatile std::sig_atomic_t shapeChanged = 0;
  volatile std::sig_atomic_t keyboardPushed = 0;  // the terminal speaks the protocol
  volatile std::sig_atomic_t altEscapeSet = 0;    // Alt+key as ESC key was set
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

// Set up by the console before any handler is installed; the handlers reach it
// here, as nothing else is passed to a signal handler.
extern TtyState tty;

// Async-signal-safe (write and poll only). Writes all bytes unless an error
// other than EINTR occurs; an output that would block is waited for only
// when mayWait is set, and then for a bounded time.
bool WriteAll(int fd, const char* data, std::size_t length, bool mayWait);

// Async-signal-safe (write, fcntl, tcsetattr only) and idempotent: puts the
// terminal back as it was found. After a hangup the terminal may be gone or
// stuck; then nothing may block. Returns whether there was anything to undo.
bool RestoreTerminal(bool hangup);

// Async-signal-safe (tcsetattr, write only): raw mode and the program's modes.
bool EnterTerminal();

// Async-signal-safe (tcgetpgrp, getpgrp): whether the program's process
// group is the terminal's foreground, so that the terminal is its to use.
bool InForeground();

// Installs the handlers (and an alternate stack for them, a restore at exit()
// and one for an uncaught exception); signals ignored at start stay ignored.
void InstallHandlers();
// Puts back the dispositions found by InstallHandlers.
void UninstallHandlers();

// The non-blocking self-pipe through which the handlers wake the main loop.
bool MakeWakePipe();

}  // namespace platform::terminal
