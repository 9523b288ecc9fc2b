// The new file of the file replacement under way (posix_file_system.h), as
// the handlers of the signals that end the process see it, and those
// handlers for a program that has no terminal console.
//
// A replacement notes its new file as soon as the file exists (with every
// signal held off in between) and forgets it once the file is renamed into
// place or removed. A handler removes the file noted, so that a signal, like
// a failure, leaves the old file as it was and nothing beside it. The
// terminal console's handlers (terminal_signal_guard.h) do that and give the
// terminal back too; RemoveReplacementOnEndingSignals installs handlers that
// only do that, for a program without a terminal.
#pragma once

#include <signal.h>

#include <string_view>

namespace platform {

// The signals whose default action ends the process and that a program
// can catch, other than the faults (SIGSEGV and its kind): those sent
// with kill, a closed pipe, the timers, the CPU limit. SIGXFSZ is not
// among them: it is ignored, so that a write past the file size limit
// fails with EFBIG and takes the program's own path for a failed write.
inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                         SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// Notes the new file `base`, a name in the directory `directory` (a
// descriptor the replacement holds open while it is under way). To be
// called with every signal blocked, so that no handler sees half of it.
// False, and nothing noted, for a name longer than a file name can be.
bool NotePendingReplacement(int directory, std::string_view base);

// Nothing is under way any more (the new file was renamed or removed).
void ForgetPendingReplacement();

// Async-signal-safe (unlinkat only, errno kept): removes the new file of
// the replacement under way, if there is one.
void RemovePendingReplacementFile();

// For a program without a terminal console: a handler for each of
// kEndingSignals that removes the new file of a replacement under way,
// puts back the signal's default action and raises it again, so that the
// process ends as that signal ends it (status 143 for SIGTERM in a shell).
// A signal ignored at start (nohup's SIGHUP) stays ignored. SIGXFSZ is
// ignored. Installs once; later calls change nothing.
void RemoveReplacementOnEndingSignals();

}  // namespace platform
