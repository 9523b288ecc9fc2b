/*
 * Starts a program under a new pseudo-terminal and plays the terminal's part from the other end.
 * No thread reads in the background: output is collected, and queries in it answered, only while a
 * caller is inside a wait, or inside Send when the input side is full. Each read appends to one
 * growing buffer, which the answering code scans from a saved position and the waits search from
 * its start. The exit status, once collected, marks the process id as no longer usable.
 */
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {
namespace {

std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKeyboardQuery = "\x1b[?u";
// What a VT220-like terminal says it is, and that no keyboard flag is in force.
constexpr std::string_view kDeviceAttributes = "\x1b[?62;22c";
constexpr std::string_view kKeyboardFlags = "\x1b[?0u";

}  // namespace

int CountOf(std::string_view in, std::string_view text) {
  int n = 0;
  // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
  for (std::size_t at = in.find(text); at != std::string_view::npos; at = in.find(text, at + 1))
    ++n;
  return n;
}

PtySession::PtySession(const std::vector<std::string>& argv, PtyOptions options)
    : options_(std::move(options)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ == -1 || grantpt(master_) == -1 || unlockpt(master_) == -1) {
    error_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return;
  }
  const char* slaveName = ptsname(master_);
  if (slaveName == nullptr) {
    error_ = "no pseudo-terminal name";
    return;
  }
  const std::string slave = slaveName;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ioctl(master_, TIOCSWINSZ, &size);
  // The program must not inherit this end: holding it open itself, it would never see the terminal
  // hang up.
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry = *e;
    for (const char* drop : {"TERM=", "TMUX=", "TMUX_PANE=", "NO_COLOR=", "PLAYREADER_KEYTRACE="})
      if (entry.starts_with(drop)) entry = {};
    if (!entry.empty()) environment.emplace_back(entry);
  }
  environment.emplace_back("TERM=xterm-256color");
  for (const std::string& e : options_.environment) environment.push_back(e);
  // These arrays point into the strings of environment and argvCopy, so neither may change from
  // here until execve.
  std::vector<char*> envp, args;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (std::string& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  pid_ = fork();
  if (pid_ == -1) {
    error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    // The child: a session of its own, the pseudo-terminal as its terminal.
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    // A failure in the child comes after Started() is already true; it shows only as exit status
    // 126 here, or 127 when execve fails. _exit keeps the copied test process from running its
    // exit handlers.
    if (fd == -1) _exit(126);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    if (!options_.directory.empty() && chdir(options_.directory.c_str()) == -1) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // ReadAvailable reads until nothing is left; on a blocking descriptor its last read would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // With a status set the child has been reaped and its id may belong to another process, so it is
  // not killed.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ != -1) close(master_);
}

bool PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program may itself be stuck writing; taking its output lets it get back to reading its
      // input.
      ReadAvailable(10);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void PtySession::ReadAvailable(int timeoutMs) {
  pollfd in{master_, POLLIN, 0};
  if (poll(&in, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: all read; EIO: the program has gone
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  Answer();
}

// Answers each query once, in the order they came. A query cut at the end
// of what was read is looked at again with the next bytes.
void PtySession::Answer() {
  const std::size_t keep = kKeyboardQuery.size() - 1;
  std::size_t from = answered_;
  for (;;) {
    std::size_t da = output_.find(kDeviceAttributesQuery, from);
    std::size_t kb = output_.find(kKeyboardQuery, from);
    // npos is the largest value, so the minimum is the earlier query, or the only one found.
    std::size_t at = std::min(da, kb);
    if (at == std::string::npos) break;
    if (at == kb) {
      if (options_.speaksKeyboardProtocol) Send(kKeyboardFlags);
      from = kb + kKeyboardQuery.size();
    } else {
      Send(kDeviceAttributes);
      from = da + kDeviceAttributesQuery.size();
    }
  }
  // Holds back 3 bytes, enough for a keyboard query lacking its last byte; from keeps an answered
  // query in that tail from being answered again.
  answered_ = std::max(from, output_.size() > keep ? output_.size() - keep : 0);
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const std::int64_t end = NowMs() + timeoutMs;
  // The condition is tested before the clock, so it is tried at least once even with a timeout of
  // 0.
  while (!condition()) {
    if (NowMs() >= end) return false;
    ReadAvailable(20);
  }
  return true;
}

bool PtySession::WaitForOutput(std::string_view text, int timeoutMs) {
  return WaitUntil([&] { return output_.find(text) != std::string::npos; }, timeoutMs);
}

std::optional<int> PtySession::WaitForExit(int timeoutMs) {
  const std::int64_t end = NowMs() + timeoutMs;
  while (!status_ && pid_ > 0) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A program ended by SIGTERM (15) gives 143, as a shell reports it.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (NowMs() >= end) break;
    // Keeps draining while waiting, since a program blocked on a full terminal would never exit.
    ReadAvailable(20);
  }
  // Picks up what was written just before the end.
  ReadAvailable(0);
  return status_;
}

bool PtySession::Signal(int sig) { return pid_ > 0 && !status_ && kill(pid_, sig) == 0; }

}  // namespace e2e
