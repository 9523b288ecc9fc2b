#include "platform/pending_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {
namespace {

// The new file, for the handlers: its name in the directory the replacement
// holds. Both are complete before `pendingSet` says so, and are not changed
// while it does.
char pendingBase[NAME_MAX + 1];
int pendingDirectory = AT_FDCWD;
volatile std::sig_atomic_t pendingSet = 0;

// Handler of the signals that end the process. Must stay
// async-signal-safe: RemovePendingReplacementFile, sigaction and raise only.
// Every signal is blocked while it runs, so the signal raised again is acted
// on, by its default action, once the handler returns.
void OnEndingSignal(int sig) {
  RemovePendingReplacementFile();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);
}

}  // namespace

bool NotePendingReplacement(int directory, std::string_view base) {
  if (base.size() >= sizeof pendingBase) return false;
  std::memcpy(pendingBase, base.data(), base.size());
  pendingBase[base.size()] = '\0';
  pendingDirectory = directory;
  pendingSet = 1;
  return true;
}

void ForgetPendingReplacement() { pendingSet = 0; }

void RemovePendingReplacementFile() {
  if (pendingSet == 0) return;
  const int savedErrno = errno;
  ::unlinkat(pendingDirectory, pendingBase, 0);
  errno = savedErrno;
}

void RemoveReplacementOnEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int sig : kEndingSignals) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) == -1) continue;
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace platform
