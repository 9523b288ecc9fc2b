/*
 * Starts child processes and uses them to run one tmux server per session, whose pane executes a
 * generated shell script. Tmux() builds on RunCommand, and the sending, capturing, display and
 * resizing methods go through Tmux(), which turns a failure into error_ and an empty optional. The
 * script and the session object meet in the temporary directory: the script leaves its pid and
 * status files there, the constructor leaves the piped file, and the waits poll. An early return
 * from the constructor leaves started_ false, and the destructor still cleans up what was made.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

// Reads both pipes in one poll loop, because a child that fills one pipe while the parent waits on
// the other would stall both. Output is appended to out and err, so earlier contents stay. argv
// must hold at least the program's name.
int RunCommand(const std::vector<std::string>& argv, std::string& out, std::string& err) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) == -1) return -1;
  if (pipe(errPipe) == -1) {
    close(outPipe[0]);
    close(outPipe[1]);
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    // Nothing else of the pipes may stay open in the child: a tmux server it
    // starts lives on, and would hold them.
    close(devNull);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    unsetenv("TMUX");
    unsetenv("TMUX_PANE");
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice. A failed exec is therefore reported as status 127.
    _exit(127);
  }
  // The parent's copies of the write ends must go, or the reads below would not see end of file
  // and the loop would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return -1;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int openCount = 2;
  while (openCount > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up may arrive without POLLIN, so any event leads to a read; its 0 result then
      // closes the pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can be read on alone.
        fds[i].fd = -1;
        --openCount;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Makes one shell word of any text: a quote inside closes the string, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The wrapper: $1 is the session directory, the rest the program and its
// arguments. The inner sh writes its pid and then becomes the program, so
// the pid is the program's and it runs in the foreground of the pane.
constexpr const char* kWrapperBody = R"(
sh -c 'echo $$ > "$0/pid.tmp" && mv "$0/pid.tmp" "$0/pid"; exec "$@"' "$dir" "$@"
echo $? > "$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
exec sleep 600
)";

// Together with the process id this keeps socket names apart within one test process: the first
// session ends in -0, the next in -1.
std::atomic<int> sessionCounter{0};

}  // namespace

std::optional<std::vector<std::string>> Latin1Locale(const std::string& folder) {
  const std::string name = "en_US.ISO-8859-1";
  std::string out, err;
  if (RunCommand({"localedef", "-i", "en_US", "-f", "ISO-8859-1", folder + "/" + name}, out, err) !=
      0)
    return std::nullopt;
  return std::vector<std::string>{"LOCPATH=" + folder, "LC_ALL=" + name};
}

bool TmuxAvailable() {
  std::string out, err;
  return RunCommand({"tmux", "-V"}, out, err) == 0;
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, SessionOptions options) {
  socket_ = "prtest-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
  std::string pattern = (std::filesystem::temp_directory_path() / "prtest-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a temporary directory";
    return;
  }
  directory_ = pattern;

  std::ostringstream wrapper;
  wrapper << "dir=$1; shift\n";
  wrapper << "unset NO_COLOR PLAYREADER_KEYTRACE TMUX TMUX_PANE COLORTERM\n";
  // A TERM without "256color": the sixteen ANSI colours, which the tests read
  // back from tmux as the screen's attributes (the renderer's tests cover the
  // other colour depths).
  wrapper << "export TERM=tmux\n";
  wrapper << "export LC_ALL=C.UTF-8\n";
  // These exports come after the defaults above, so a given LC_ALL or TERM wins.
  for (const std::string& e : options.environment) wrapper << "export " << Quote(e) << "\n";
  if (!options.directory.empty()) wrapper << "cd " << Quote(options.directory) << " || exit 1\n";
  // Inserted unquoted and run by the wrapper shell itself, so variables it exports reach the
  // program too.
  if (!options.before.empty()) wrapper << options.before << "\n";
  // The program waits until the pane's output is piped to the file (bounded).
  if (!options.outputFile.empty())
    wrapper << "n=0; while [ ! -e \"$dir/piped\" ] && [ $n -lt 500 ]; do sleep 0.02; "
               "n=$((n+1)); done\n";
  // The body writes each file under a .tmp name and renames it, so a polling reader cannot see it
  // half written.
  wrapper << kWrapperBody;
  std::ofstream(directory_ + "/wrapper") << wrapper.str();

  // tmux hands this single string to a shell, so each part is quoted to arrive as one argument.
  std::string command = "exec sh " + Quote(directory_ + "/wrapper") + " " + Quote(directory_);
  for (const std::string& a : argv) {
    command += ' ';
    command += Quote(a);
  }
  if (!Tmux({"new-session", "-d", "-x", std::to_string(options.columns), "-y",
             std::to_string(options.rows), "-s", "e2e", command})) {
    return;
  }
  // tmux leaves its socket file behind when the server is killed.
  socketPath_ = Trim(Tmux({"display-message", "-p", "#{socket_path}"}).value_or(""));
  // The piped file is made only once pipe-pane has succeeded; the wrapper waits for it for about
  // 500 * 0.02 s = 10 s.
  if (!options.outputFile.empty()) {
    if (!Tmux({"pipe-pane", "-O", "-t", "e2e", "cat >> " + Quote(options.outputFile)})) return;
    std::ofstream(directory_ + "/piped").flush();
  }
  started_ = WaitForStart();
  if (!started_) error_ = "the program did not start";
}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  // With an error_code the removals report failures without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
  if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

std::optional<std::string> TmuxSession::Tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string out, err;
  int status = RunCommand(argv, out, err);
  if (status != 0) {
    error_ = "tmux " + (arguments.empty() ? std::string() : arguments[0]) + ": " + Trim(err);
    return std::nullopt;
  }
  return out;
}

bool TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Tmux(args).has_value();
}

bool TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e", "-H"};
  char hex[4];
  for (char c : bytes) {
    // Without the cast a byte from 0x80 up could be sign-extended: 0xC3 would print as ffffffc3,
    // cut to fff by the buffer.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.push_back(hex);
  }
  return Tmux(args).has_value();
}

bool TmuxSession::SendText(std::string_view text) {
  return Tmux({"send-keys", "-t", "e2e", "-l", std::string(text)}).has_value();
}

std::vector<std::string> TmuxSession::Capture(bool withEscapes) {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", "e2e"};
  if (withEscapes) args.push_back("-e");
  std::vector<std::string> rows;
  if (std::optional<std::string> out = Tmux(args)) {
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
  }
  return rows;
}

std::string TmuxSession::ScreenText(bool withEscapes) {
  std::string text;
  // The last row gets a newline too, and text that spans two rows is found only with the newline
  // in it.
  for (const std::string& row : Capture(withEscapes)) text += row + "\n";
  return text;
}

std::string TmuxSession::Display(const std::string& format) {
  return Trim(Tmux({"display-message", "-p", "-t", "e2e", format}).value_or(""));
}

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0.
bool TmuxSession::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::WaitForText(std::string_view text, int timeoutMs) {
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeoutMs);
}

bool TmuxSession::WaitForStart(int timeoutMs) {
  return WaitUntil(
      [&] {
        std::string pid = ReadFile("pid");
        if (pid.empty()) return false;
        programPid_ = static_cast<pid_t>(std::atoi(pid.c_str()));
        return programPid_ > 0;
      },
      timeoutMs);
}

std::optional<int> TmuxSession::WaitForExit(int timeoutMs) {
  std::string status;
  // An exit status of 0 is read as the text "0", which is not empty and so counts as ended.
  if (!WaitUntil([&] { return !(status = ReadFile("status")).empty(); }, timeoutMs))
    return std::nullopt;
  return std::atoi(status.c_str());
}

// The check for a positive pid matters because kill treats 0 and negative values as process
// groups.
bool TmuxSession::Signal(int sig) { return programPid_ > 0 && kill(programPid_, sig) == 0; }

bool TmuxSession::Resize(int columns, int rows) {
  return Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y",
               std::to_string(rows)})
      .has_value();
}

// A file that is absent gives an empty string, which the waits take as not yet written.
std::string TmuxSession::ReadFile(const std::string& name) const {
  std::ifstream in(directory_ + "/" + name);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace e2e
