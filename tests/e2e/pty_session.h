// Runs one program on a pseudo-terminal of its own (80 x 25, TERM
// xterm-256color) for end-to-end tests that need a terminal tmux cannot
// stand in for. The test is the terminal: it sends the bytes of keys and
// keeps everything the program writes. It answers the device attributes
// query (CSI c) as every terminal does and, when asked to, the keyboard
// enhancement protocol's query (CSI ? u) as a terminal that speaks it.
//
// The program runs in a session of its own with the pseudo-terminal as its
// controlling terminal, in the foreground. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct PtyOptions {
  bool speaksKeyboardProtocol = false;
  std::vector<std::string> environment;  // NAME=value pairs added for the program
  std::string directory;                 // the program's working directory; empty: the test's
};

class PtySession {
 public:
  PtySession(const std::vector<std::string>& argv, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }

  bool Send(std::string_view bytes);
  // Everything the program wrote so far.
  const std::string& Output() const { return output_; }
  // Reads (and answers) the program's output until the condition holds.
  bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
  bool WaitForOutput(std::string_view text, int timeoutMs = 10000);
  // The exit status (128 + n for signal n) once the program ended.
  std::optional<int> WaitForExit(int timeoutMs = 10000);
  bool Signal(int sig);

 private:
  void ReadAvailable(int timeoutMs);
  void Answer();

  PtyOptions options_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
  std::size_t answered_ = 0;  // output up to here was looked at for queries
  std::string error_;
};

// How often `text` occurs in `in`.
int CountOf(std::string_view in, std::string_view text);

}  // namespace e2e
