// The terminal layer on a real terminal (tmux): it starts, keys decode, the
// screen shows, and every way out gives the terminal back as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

const std::string kDemo = TERMINAL_DEMO_PATH;
// Leaves mouse reporting on, so the program must switch it off; no core files.
const std::string kMouseOnFirst = "ulimit -c 0; printf '\\033[?1000h'";
// Alternate screen, cursor and mouse as the terminal shows them.
const std::string kModes = "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}";
const std::string kRestored = "0 1 0 0";

class TerminalE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the demo and waits for its first screen.
  std::unique_ptr<TmuxSession> StartDemo(SessionOptions options = {},
                                         std::vector<std::string> args = {}) {
    if (options.before.empty()) options.before = kMouseOnFirst;
    args.insert(args.begin(), kDemo);
    auto session = std::make_unique<TmuxSession>(args, options);
    EXPECT_TRUE(session->Started()) << session->Error();
    EXPECT_TRUE(session->WaitForText("Terminal demo")) << session->ScreenText();
    return session;
  }

  // Sends the keys and waits until the demo shows the word of the last one.
  static void ExpectKeyWord(TmuxSession& s, const std::vector<std::string>& keys,
                            const std::string& word) {
    ASSERT_TRUE(s.SendKeys(keys)) << s.Error();
    EXPECT_TRUE(s.WaitForText("Last key: " + word)) << testing::PrintToString(keys) << "\n"
                                                    << s.ScreenText();
  }
  static void ExpectBytesWord(TmuxSession& s, std::string_view bytes, const std::string& word) {
    ASSERT_TRUE(s.SendBytes(bytes)) << s.Error();
    EXPECT_TRUE(s.WaitForText("Last key: " + word))
        << testing::PrintToString(std::string(bytes)) << "\n"
        << s.ScreenText();
  }
};

TEST_F(TerminalE2eTest, RunsInRawModeAndDecodesKeys) {
  std::string tracePath =
      (std::filesystem::temp_directory_path() / ("prtest-trace-" + std::to_string(getpid())))
          .string();
  SessionOptions options;
  options.environment = {"PLAYREADER_KEYTRACE=" + tracePath};
  auto s = StartDemo(options);
  EXPECT_EQ(s->Display(kModes), "1 1 0 0");  // alternate screen, cursor shown, mouse off

  // Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q are keys, not signals or flow control.
  ExpectKeyWord(*s, {"C-c"}, "0003  keys: 1");
  ExpectKeyWord(*s, {"C-z"}, "001A  keys: 2");
  ExpectKeyWord(*s, {"C-s", "C-q"}, "0011  keys: 4");
  ExpectKeyWord(*s, {"F1"}, "3B00");
  ExpectKeyWord(*s, {"M-F1"}, "6800");
  ExpectKeyWord(*s, {"C-F10"}, "6700");
  ExpectKeyWord(*s, {"Home"}, "4700");
  ExpectKeyWord(*s, {"M-x"}, "2D00");
  ExpectKeyWord(*s, {"Enter"}, "000D");
  ExpectKeyWord(*s, {"Escape"}, "001B");  // alone: taken as Esc after the timeout
  // Other terminals' forms: urxvt's Alt+F1 (and tmux's way of passing it
  // on), the Linux console's F1, rxvt's Home, UTF-8 text.
  ExpectBytesWord(*s, "\x1b\x1b[11~", "6800  keys: 12");
  ExpectBytesWord(*s, "\x1b\x1bOP", "6800  keys: 13");
  ExpectBytesWord(*s, "\x1b[[A", "3B00");
  ExpectBytesWord(*s, "\x1b[7~", "4700");
  ASSERT_TRUE(s->SendText("\xc3\xa9"));
  EXPECT_TRUE(s->WaitForText("Last key: 0082")) << s->ScreenText();
  // Unknown sequences leave no trace: the next key counts as the next one.
  ExpectBytesWord(*s, "\x1b[99~\x1b[?1;2c\xc2\x9bw", "0077  keys: 17");

  ASSERT_TRUE(s->SendKeys({"q"}));

  std::optional<int> status = s->WaitForExit();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s->Display(kModes), kRestored);
  std::string screen = s->ScreenText();
  EXPECT_NE(screen.find("!!!! Demo ended ═ kept line"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Terminal demo"), std::string::npos) << screen;

  std::ifstream trace(tracePath);
  std::stringstream text;
  text << trace.rdbuf();
  EXPECT_NE(text.str().find("in  1b 4f 50\nkey 3B00\n"), std::string::npos) << text.str();
  std::filesystem::remove(tracePath);
}

TEST_F(TerminalE2eTest, ShowsColoursGlyphsAndFollowsResizes) {
  auto s = StartDemo();
  ASSERT_TRUE(s->WaitForText("b blink")) << s->ScreenText();  // the whole first frame
  const std::string first = s->ScreenText(true);
  // Yellow on blue (0x1E), white on red (0x4F) with CP437 glyphs, blinking light green.
  EXPECT_NE(first.find("\x1b[93m\x1b[44m Terminal demo"), std::string::npos) << first;
  EXPECT_NE(first.find("\x1b[97m\x1b[41m☺ ░▒▓ ╔═╗ été"), std::string::npos) << first;
  EXPECT_NE(first.find("\x1b[5m\x1b[92m"), std::string::npos) << first;

  // Larger: the screen stays at the top left, the rest blank.
  ASSERT_TRUE(s->Resize(100, 30)) << s->Error();
  EXPECT_TRUE(s->WaitUntil([&] { return s->Capture().size() == 30; }));
  ExpectKeyWord(*s, {"F2"}, "3C00");
  std::vector<std::string> rows = s->Capture();
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], " Terminal demo");
  for (int r = 5; r < 30; ++r) EXPECT_EQ(rows[r], "") << r;

  // Smaller: the part that fits, the notice of the size needed on the last
  // row, keys read as always; large enough again, the whole screen as it is now.
  ASSERT_TRUE(s->Resize(40, 10)) << s->Error();
  EXPECT_TRUE(s->WaitUntil([&] {
    const std::vector<std::string> small = s->Capture();
    return small.size() == 10 && small[0] == " Terminal demo" &&
           small[9] == "40 x 10: playreader needs 80 x 25; enlar";
  })) << s->ScreenText();
  ASSERT_TRUE(s->SendKeys({"F3"}));
  ASSERT_TRUE(s->Resize(80, 25)) << s->Error();
  std::string expected = first;
  const std::string before = "Last key: 0000  keys: 0";
  ASSERT_NE(expected.find(before), std::string::npos);
  expected.replace(expected.find(before), before.size(), "Last key: 3D00  keys: 2");
  EXPECT_TRUE(s->WaitUntil([&] { return s->ScreenText(true) == expected; })) << s->ScreenText(true);

  ASSERT_TRUE(s->SendKeys({"x"}));
  EXPECT_EQ(s->WaitForExit(), 3);
  EXPECT_EQ(s->Display(kModes), kRestored);
  // Ended without keeping its text: nothing of the program's is left.
  EXPECT_TRUE(s->WaitUntil([&] {
    return s->ScreenText().find_first_not_of('\n') == std::string::npos;
  })) << s->ScreenText();
}

TEST_F(TerminalE2eTest, MonochromeWithNoColor) {
  SessionOptions options;
  options.environment = {"NO_COLOR=1"};
  auto s = StartDemo(options);
  std::string screen = s->ScreenText(true);
  EXPECT_NE(screen.find("\x1b[7m Terminal demo"), std::string::npos) << screen;  // a bar: reverse
  // No colour at all (tmux itself writes 39 and 49, the default colours).
  std::regex colour("\x1b\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7])[;m]");
  EXPECT_FALSE(std::regex_search(screen, colour)) << screen;
  EXPECT_TRUE(std::regex_search(std::string("\x1b[5;97m"), colour));  // the pattern itself works
  ASSERT_TRUE(s->SendKeys({"x"}));
  EXPECT_EQ(s->WaitForExit(), 3);
}

TEST_F(TerminalE2eTest, WithoutAUtf8LocaleOnlyAsciiAndTheLineDrawingSetAreSent) {
  const std::string output =
      (std::filesystem::temp_directory_path() / ("prtest-output-" + std::to_string(getpid())))
          .string();
  std::filesystem::remove(output);
  SessionOptions options;
  options.environment = {"LC_ALL=C"};
  options.outputFile = output;
  auto s = StartDemo(options);
  // tmux shows the cells of the line-drawing set between ^N and ^O.
  EXPECT_TRUE(s->WaitUntil([&] {
    return s->ScreenText(true).find(
               "? \x0e"
               "aaa\x0f \x0elqk\x0f ete") != std::string::npos;
  })) << s->ScreenText(true);
  // The line kept after the end, too, is drawn with it, and leaves ASCII on.
  ASSERT_TRUE(s->SendKeys({"q"}));
  EXPECT_EQ(s->WaitForExit(), 0);
  EXPECT_TRUE(s->WaitForText("!!!! Demo ended q kept line")) << s->ScreenText();
  EXPECT_NE(s->ScreenText(true).find("ended \x0eq\x0f kept"), std::string::npos);
  const auto recorded = [&] {
    std::ifstream in(output, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_TRUE(s->WaitUntil([&] { return recorded().find("kept line\r") != std::string::npos; }))
      << testing::PrintToString(recorded());
  const std::string bytes = recorded();
  EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
            0);
  EXPECT_NE(bytes.find("ended \x1b(0q\x1b(B kept line"), std::string::npos)
      << testing::PrintToString(bytes);
  std::filesystem::remove(output);
}

TEST_F(TerminalE2eTest, WithoutTheKeyboardProtocolNothingChanges) {
  // tmux answers the device attributes only.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("prtest-noproto-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string piped = (dir / "out").string(), trace = (dir / "trace").string();
  SessionOptions options;
  options.environment = {"PLAYREADER_KEYTRACE=" + trace};
  options.outputFile = piped;
  auto started = StartDemo(options);
  TmuxSession& s = *started;
  // The reply came in and gave no key; Esc-prefixed keys are still Alt.
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_TRUE(s.WaitUntil([&] { return read(trace).find("in  1b 5b 3f") != std::string::npos; }))
      << read(trace);
  EXPECT_EQ(read(trace).find("key "), std::string::npos) << read(trace);
  ExpectKeyWord(s, {"M-x"}, "2D00  keys: 1");
  ExpectKeyWord(s, {"Escape"}, "001B  keys: 2");
  ASSERT_TRUE(s.SendKeys({"x"}));
  EXPECT_EQ(s.WaitForExit(), 3);
  EXPECT_TRUE(s.WaitUntil([&] { return read(piped).find("\x1b[?1049l") != std::string::npos; }));
  const std::string out = read(piped);
  EXPECT_NE(out.find("\x1b[?u\x1b[c"), std::string::npos);  // asked
  EXPECT_EQ(out.find("\x1b[>1u"), std::string::npos);       // and nothing pushed or popped
  EXPECT_EQ(out.find("\x1b[<u"), std::string::npos);
  std::size_t mouseOff = 0;
  for (std::size_t at = out.find("\x1b[?1000l"); at != std::string::npos;
       at = out.find("\x1b[?1000l", at + 1))
    ++mouseOff;
  EXPECT_EQ(mouseOff, 2u);  // once at start, once at exit
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

struct WayOut {
  const char* name;
  int signal;  // sent with kill; 0 for the key below
  const char* key;
  int status;
};

TEST_F(TerminalE2eTest, EveryWayOutRestoresTheTerminal) {
  const WayOut kWays[] = {
      {"SIGTERM", SIGTERM, nullptr, 128 + SIGTERM},
      {"SIGINT from kill", SIGINT, nullptr, 128 + SIGINT},
      {"SIGHUP", SIGHUP, nullptr, 128 + SIGHUP},
      {"SIGQUIT", SIGQUIT, nullptr, 128 + SIGQUIT},
      {"uncaught exception", 0, "t", 128 + SIGABRT},
  };
  for (const WayOut& way : kWays) {
    SCOPED_TRACE(way.name);
    auto s = StartDemo();
    ExpectKeyWord(*s, {"h"}, "0068");  // the cursor hidden: must come back
    EXPECT_EQ(s->Display("#{cursor_flag}"), "0");
    if (way.signal != 0)
      ASSERT_TRUE(s->Signal(way.signal));
    else
      ASSERT_TRUE(s->SendKeys({way.key}));
    EXPECT_EQ(s->WaitForExit(), way.status);
    EXPECT_EQ(s->Display(kModes), kRestored);
    EXPECT_EQ(s->ScreenText().find("Terminal demo"), std::string::npos) << s->ScreenText();
  }
}

TEST_F(TerminalE2eTest, StopGivesTheTerminalBackAndContinueRepaints) {
  auto s = StartDemo({}, {"--own-process-group"});
  ASSERT_TRUE(s->Signal(SIGTSTP));
  EXPECT_TRUE(s->WaitUntil([&] { return s->Display(kModes) == kRestored; })) << s->Display(kModes);
  EXPECT_EQ(s->ScreenText().find("Terminal demo"), std::string::npos);
  ASSERT_TRUE(s->Signal(SIGCONT));
  EXPECT_TRUE(s->WaitForText("Terminal demo")) << s->ScreenText();
  EXPECT_EQ(s->Display("#{alternate_on} #{mouse_any_flag}"), "1 0");
  ExpectKeyWord(*s, {"C-c"}, "0003");  // raw mode again
  ASSERT_TRUE(s->SendKeys({"x"}));
  EXPECT_EQ(s->WaitForExit(), 3);
  EXPECT_EQ(s->Display(kModes), kRestored);
}

// The state letter of a process (R running, S sleeping, T stopped, ...), or 0.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

TEST_F(TerminalE2eTest, ContinuedInTheBackgroundLeavesTheTerminalToTheShell) {
  // A job-control shell: the program stopped with kill and sent on with bg
  // must not take the terminal from the shell; fg gives it back.
  std::string out, err;
  if (RunCommand({"bash", "-c", "exit 0"}, out, err) != 0) GTEST_SKIP() << "bash is not installed";
  if (!std::filesystem::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc to see process states";
  SessionOptions options;
  options.environment = {"PS1=$ "};
  TmuxSession s({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForText("$")) << s.ScreenText();
  std::string pidFile =
      (std::filesystem::temp_directory_path() / ("prtest-bgpid-" + std::to_string(getpid())))
          .string();
  ASSERT_TRUE(s.SendText("sh -c 'echo $$ > " + pidFile + "; exec " + kDemo + "'"));
  ASSERT_TRUE(s.SendKeys({"Enter"}));
  ASSERT_TRUE(s.WaitForText("Terminal demo")) << s.ScreenText();
  pid_t demo = 0;
  ASSERT_TRUE(s.WaitUntil([&] {
    std::ifstream in(pidFile);
    return static_cast<bool>(in >> demo) && demo > 0;
  }));
  std::filesystem::remove(pidFile);

  ASSERT_EQ(kill(demo, SIGTSTP), 0);
  ASSERT_TRUE(s.WaitForText("Stopped")) << s.ScreenText();
  ASSERT_TRUE(s.SendText("bg"));
  ASSERT_TRUE(s.SendKeys({"Enter"}));
  ASSERT_TRUE(s.SendText("echo ok-$((6*7))"));
  ASSERT_TRUE(s.SendKeys({"Enter"}));
  EXPECT_TRUE(s.WaitForText("ok-42")) << s.ScreenText();
  // Once the program has dealt with being continued (it sleeps or stopped
  // again), the shell still has the terminal as it was.
  EXPECT_TRUE(s.WaitUntil([&] {
    char state = ProcessState(demo);
    return state == 'S' || state == 'T';
  }));
  EXPECT_EQ(s.Display(kModes), kRestored);
  EXPECT_EQ(s.ScreenText().find("Terminal demo"), std::string::npos) << s.ScreenText();

  ASSERT_TRUE(s.SendText("fg"));
  ASSERT_TRUE(s.SendKeys({"Enter"}));
  EXPECT_TRUE(s.WaitForText("Terminal demo")) << s.ScreenText();
  EXPECT_EQ(s.Display("#{alternate_on} #{mouse_any_flag}"), "1 0");
  ExpectKeyWord(s, {"C-c"}, "0003");  // raw mode again
  ASSERT_TRUE(s.SendKeys({"x"}));
  EXPECT_TRUE(s.WaitUntil([&] { return s.Display(kModes) == kRestored; })) << s.Display(kModes);
}

TEST(TerminalOpenTest, RefusesWithoutATerminalAndLeavesItAlone) {
  std::string out, err;
  EXPECT_EQ(RunCommand({kDemo}, out, err), 64);
  EXPECT_EQ(out, "");  // not a byte to the terminal
  EXPECT_EQ(err, "terminal_demo: standard input and output must be a terminal\n");
}

}  // namespace
}  // namespace e2e
