// Drives one program in a terminal for end-to-end tests: a detached tmux
// session on a private server (its own -L name, no configuration), which is
// killed when the session object goes. Keys go in with send-keys; the screen
// comes out with capture-pane, the terminal's modes with display -p.
//
// The program runs under a small wrapper shell that records its process id
// and its exit status (128 + n when signal n ended it), then keeps the pane
// open, so that the screen and the modes the program left behind can still
// be read after it ended.
//
// Every wait is bounded: the Wait functions poll until the condition holds or
// the time runs out, and say which.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Runs argv (found along PATH, without a shell) with standard input from
// /dev/null and collects its output. Returns its exit status, or -1 when it
// could not run or a signal ended it. The tmux variables are not passed on,
// so that a test run inside tmux still talks to private servers only.
int RunCommand(const std::vector<std::string>& argv, std::string& out, std::string& err);

// Whether tmux can be run here.
bool TmuxAvailable();

// A locale whose character set is not UTF-8 (en_US with ISO-8859-1),
// compiled with localedef into `folder`: the environment that selects it
// (LOCPATH and LC_ALL), or nothing where localedef or the locale's sources
// are missing.
std::optional<std::vector<std::string>> Latin1Locale(const std::string& folder);

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  // NAME=value pairs for the program. NO_COLOR and PLAYREADER_KEYTRACE are
  // unset and LC_ALL is C.UTF-8 unless given here, so that what the program
  // draws does not depend on the locale the tests run in.
  std::vector<std::string> environment;
  // A shell command run in the pane before the program starts (for example
  // to leave the terminal in some mode).
  std::string before;
  // The program's working directory; empty: the test's.
  std::string directory;
  // When set, every byte the pane receives from the program, from its very
  // first on (after `before`), is appended to this file (tmux pipe-pane).
  std::string outputFile;
};

class TmuxSession {
 public:
  // Starts argv[0] with the arguments. Check Started() before use.
  explicit TmuxSession(const std::vector<std::string>& argv, SessionOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  // Why starting failed, or the last tmux command's error output.
  const std::string& Error() const { return error_; }

  // tmux key names, each a separate key ("F1", "M-F1", "C-c", "Escape", "q").
  bool SendKeys(const std::vector<std::string>& keys);
  // Exactly these bytes, as another terminal would send them.
  bool SendBytes(std::string_view bytes);
  // Literal UTF-8 text.
  bool SendText(std::string_view text);

  // The visible rows, as text (trailing blanks dropped by tmux); with
  // escapes, including the SGR sequences of the cells' colours.
  std::vector<std::string> Capture(bool withEscapes = false);
  std::string ScreenText(bool withEscapes = false);  // the rows joined with '\n'
  // tmux's format, e.g. "#{alternate_on} #{cursor_flag} #{mouse_any_flag}".
  std::string Display(const std::string& format);

  bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool WaitForText(std::string_view text, int timeoutMs = 5000);
  // Waits until the program has started (its process id is known).
  bool WaitForStart(int timeoutMs = 5000);
  // The program's exit status once it ended; nothing if it did not within the time.
  std::optional<int> WaitForExit(int timeoutMs = 5000);

  pid_t ProgramPid() const { return programPid_; }
  bool Signal(int sig);
  bool Resize(int columns, int rows);

  // Runs tmux on this session's server with the arguments; its standard
  // output, or nothing when tmux failed.
  std::optional<std::string> Tmux(const std::vector<std::string>& arguments);

 private:
  std::string ReadFile(const std::string& name) const;

  std::string socket_;
  std::string socketPath_;
  std::string directory_;  // temporary: the wrapper, the pid and status files
  pid_t programPid_ = 0;
  bool started_ = false;
  std::string error_;
};

}  // namespace e2e
