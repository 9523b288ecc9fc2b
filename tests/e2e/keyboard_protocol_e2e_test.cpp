// The keyboard enhancement protocol on a pseudo-terminal that answers like a
// terminal speaking it: the console asks, pushes flag 1 once the answer
// came, decodes the protocol's keys, and pops the flag on every way out and
// while stopped. The reader's colour editor still takes Esc, then F1, as
// Alt+F1. (In tmux, which answers only the device attributes, nothing
// changes: terminal_e2e_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/e2e/pty_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kQuery = "\x1b[?u\x1b[c";
constexpr std::string_view kPush = "\x1b[>1u";
constexpr std::string_view kPop = "\x1b[<u";
constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
constexpr std::string_view kMouseOff = "\x1b[?1000l";
constexpr int kWaitMs = 30000;  // long enough for a loaded machine under the sanitizers

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The private modes of the output, in order: (mode, 'h' set, 'l' reset,
// 's' saved, 'r' restored); one event for each mode a sequence names.
std::vector<std::pair<int, char>> ModeEvents(const std::string& out) {
  std::vector<std::pair<int, char>> events;
  for (std::size_t at = out.find("\x1b[?"); at != std::string::npos;
       at = out.find("\x1b[?", at + 1)) {
    std::size_t end = at + 3;
    while (end < out.size() &&
           (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
      ++end;
    if (end == at + 3 || end == out.size() ||
        std::string_view("hlsr").find(out[end]) == std::string_view::npos)
      continue;
    std::string params = out.substr(at + 3, end - at - 3);
    for (std::size_t from = 0; from <= params.size();) {
      std::size_t semi = params.find(';', from);
      if (semi == std::string::npos) semi = params.size();
      if (semi > from) events.emplace_back(std::stoi(params.substr(from, semi - from)), out[end]);
      from = semi + 1;
    }
  }
  return events;
}

// The rule for the modes the program sets: each is saved before it is set,
// and put back (reset, then restored) at the end of every stretch the
// program has the terminal. The alternate screen (entered and left) and the
// cursor (always shown at the end) are the two the program owns outright.
testing::AssertionResult ModesPutBack(const std::string& out) {
  std::map<int, char> last;
  std::map<int, bool> saved;
  for (const auto& [mode, action] : ModeEvents(out)) {
    if (mode == 1049 || mode == 25) continue;
    if (action == 's') saved[mode] = true;
    if ((action == 'h' || action == 'l') && !saved[mode])
      return testing::AssertionFailure() << "mode " << mode << " set without being saved";
    if (action == 'r') saved[mode] = false;
    last[mode] = action;
  }
  for (const auto& [mode, action] : last)
    if (action != 'r') return testing::AssertionFailure() << "mode " << mode << " not restored";
  return testing::AssertionSuccess();
}

class KeyboardProtocolE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prkeys-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  std::unique_ptr<PtySession> Start(const std::string& program) {
    PtyOptions options;
    options.speaksKeyboardProtocol = true;
    options.environment = {"PLAYREADER_KEYTRACE=" + Trace().string()};
    options.directory = root_.string();
    auto s = std::make_unique<PtySession>(std::vector<std::string>{program}, options);
    EXPECT_TRUE(s->Started()) << s->Error();
    return s;
  }

  // Waits until the trace holds the keys decoded so far: "key 001B\n" and so on.
  testing::AssertionResult TraceEnds(PtySession& s, const std::string& keys) {
    std::string trace;
    if (s.WaitUntil(
            [&] {
              trace = ReadBytes(Trace());
              std::string decoded;
              for (std::size_t at = trace.find("key "); at != std::string::npos;
                   at = trace.find("key ", at + 1))
                decoded += trace.substr(at + 4, 4) + " ";
              return decoded.size() >= keys.size() &&
                     decoded.compare(decoded.size() - keys.size(), keys.size(), keys) == 0;
            },
            kWaitMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the trace does not end with " << keys << ":\n" << trace;
  }

  fs::path Trace() const { return root_ / "keys.trace"; }
  fs::path root_;
};

TEST_F(KeyboardProtocolE2eTest, EveryModeSetIsSavedFirstAndPutBackOnStopAndEnd) {
  for (const bool protocol : {false, true}) {
    SCOPED_TRACE(protocol ? "a terminal with the keyboard protocol" : "one without");
    PtyOptions options;
    options.speaksKeyboardProtocol = protocol;
    options.directory = root_.string();
    PtySession s({TERMINAL_DEMO_PATH}, options);
    ASSERT_TRUE(s.Started()) << s.Error();
    // Alt+key as ESC key only where the terminal does not report Alt itself.
    const std::string altOn = "\x1b[?1036s\x1b[?1036h";
    if (protocol) {
      ASSERT_TRUE(s.WaitForOutput(kPush, kWaitMs));
    } else {
      ASSERT_TRUE(s.WaitForOutput(altOn, kWaitMs)) << testing::PrintToString(s.Output());
    }
    const std::size_t beforeStop = s.Output().size();
    ASSERT_TRUE(s.Signal(SIGTSTP));
    ASSERT_TRUE(s.WaitUntil([&] { return CountOf(s.Output(), kEnterAlternate) == 2; }, kWaitMs));
    ASSERT_TRUE(s.WaitForOutput("\x1b[?1000;1002;1003;1005;1006;1015s", kWaitMs));
    // The stretch before the stop puts back what it set.
    EXPECT_TRUE(ModesPutBack(s.Output().substr(0, s.Output().find(kLeaveAlternate) + 8)));
    ASSERT_TRUE(s.Signal(SIGTERM));
    EXPECT_EQ(s.WaitForExit(kWaitMs), 128 + SIGTERM);
    EXPECT_TRUE(ModesPutBack(s.Output())) << testing::PrintToString(s.Output());
    EXPECT_EQ(CountOf(s.Output(), "\x1b[?1036h"), protocol ? 0 : 2);  // before and after the stop
    EXPECT_GT(s.Output().size(), beforeStop);
  }
}

TEST_F(KeyboardProtocolE2eTest, AsksPushesDecodesAndPopsOnEveryWayOut) {
  auto s = Start(TERMINAL_DEMO_PATH);
  // Asked once, after the alternate screen; the answer makes it push flag 1.
  ASSERT_TRUE(s->WaitForOutput(kPush, kWaitMs)) << testing::PrintToString(s->Output());
  const std::string& out = s->Output();
  EXPECT_EQ(CountOf(out, kQuery), 1);
  EXPECT_LT(out.find(kEnterAlternate), out.find(kQuery));
  EXPECT_EQ(CountOf(out, kMouseOff), 1);  // each mode sequence once

  // The protocol's keys, its lone ESC, and the forms of other terminals.
  ASSERT_TRUE(s->Send("\x1b[27u\x1b[120;3u\x1b[99;5u\x1b[13;3u"));
  EXPECT_TRUE(TraceEnds(*s, "001B 2D00 0003 1C00 "));
  ASSERT_TRUE(s->Send("\x1b"));
  EXPECT_TRUE(TraceEnds(*s, "001B "));
  ASSERT_TRUE(s->Send("\x1b[A\x1bOP\x1b[6~"));
  EXPECT_TRUE(TraceEnds(*s, "4800 3B00 5100 "));

  // A stop gives the flag back before the alternate screen is left; going
  // on pushes it again after the alternate screen is taken. (Alone in its
  // session the program is not really stopped: the kernel drops the stop.)
  const std::size_t before = s->Output().size();
  ASSERT_TRUE(s->Signal(SIGTSTP));
  ASSERT_TRUE(s->WaitUntil([&] { return CountOf(s->Output(), kPush) == 2; }, kWaitMs))
      << testing::PrintToString(s->Output().substr(before));
  std::string stop = s->Output().substr(before);
  ASSERT_NE(stop.find(kPop), std::string::npos) << testing::PrintToString(stop);
  EXPECT_LT(stop.find(kPop), stop.find(kLeaveAlternate));
  EXPECT_LT(stop.find(kLeaveAlternate), stop.find(kEnterAlternate));
  EXPECT_LT(stop.find(kEnterAlternate), stop.find(kPush));
  EXPECT_EQ(CountOf(s->Output(), kQuery), 1);  // asked once only

  // SIGTERM: popped, and the alternate screen left after it.
  const std::size_t beforeEnd = s->Output().size();
  ASSERT_TRUE(s->Signal(SIGTERM));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 128 + SIGTERM);
  std::string end = s->Output().substr(beforeEnd);
  EXPECT_EQ(CountOf(end, kPop), 1) << testing::PrintToString(end);
  EXPECT_LT(end.find(kPop), end.find(kLeaveAlternate));
}

TEST_F(KeyboardProtocolE2eTest, ReaderSavesColoursOnEscThenF1AndLeavesOnEsc) {
  for (const char* name : {"LANTERN.SCR", "KESTREL.SCR"})
    fs::copy_file(fs::path(SAMPLE_PLAYS_DIR) / name, root_ / name);
  auto s = Start(PLAYREADER_PATH);
  ASSERT_TRUE(s->WaitForOutput("Plays Available", kWaitMs)) << testing::PrintToString(s->Output());
  ASSERT_TRUE(s->WaitForOutput(kPush, kWaitMs));
  // Up wraps round to "Change Colour"; F1 steps the text background; Esc,
  // then F1, is Alt+F1 there: save and leave.
  ASSERT_TRUE(s->Send("\x1b[A\r"));
  ASSERT_TRUE(s->WaitForOutput("EXIT WITHOUT SAVING", kWaitMs))
      << testing::PrintToString(s->Output());
  ASSERT_TRUE(s->Send("\x1bOP\x1b[27u\x1bOP"));
  EXPECT_TRUE(s->WaitUntil([&] { return ReadBytes(root_ / "Config.qlm").size() == 5; }, kWaitMs));
  EXPECT_EQ(ReadBytes(root_ / "Config.qlm"), "\x13\x0E\x2E\x1E\x0B");
  // Back at the main menu, Esc ends the reader.
  EXPECT_TRUE(TraceEnds(*s, "3B00 001B 3B00 "));
  ASSERT_TRUE(s->Send("\x1b[27u"));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  const std::string& out = s->Output();
  EXPECT_EQ(CountOf(out, kPush), 1);
  EXPECT_EQ(CountOf(out, kPop), 1);
  EXPECT_LT(out.rfind(kPop), out.rfind(kLeaveAlternate));
  EXPECT_EQ(CountOf(out, kMouseOff), 2);  // once at start, once at exit
}

// A terminal whose reply to the device attributes query comes only when the
// reader is already at its end (no play file: at once). The reader waits for
// the reply and takes it, so that none of it reaches the shell as typed text.
TEST_F(KeyboardProtocolE2eTest, AnEndWaitsForALateReplySoThatTheShellNeverGetsIt) {
  PtyOptions options;
  options.answersDeviceAttributes = false;
  options.directory = root_.string();
  // After the reader, whatever is left to read on the terminal, in hex.
  const std::vector<std::string> argv = {
      "/bin/sh", "-c",
      "\"$0\"; echo \"status $?\"; stty -icanon -echo min 0 time 5; od -An -tx1; echo end-of-input",
      PLAYREADER_PATH};
  PtySession s(argv, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForOutput(kQuery, kWaitMs)) << testing::PrintToString(s.Output());
  // The reply comes a little later (a slow line), well within the reader's wait.
  s.WaitUntil([] { return false; }, 150);
  ASSERT_TRUE(s.Send("\x1b[?62;22c"));
  ASSERT_TRUE(s.WaitForOutput("end-of-input", kWaitMs)) << testing::PrintToString(s.Output());
  const std::string& out = s.Output();
  const std::size_t status = out.find("status 1");
  ASSERT_NE(status, std::string::npos) << testing::PrintToString(out);
  EXPECT_EQ(out.find("1b", status), std::string::npos) << testing::PrintToString(out);
}

}  // namespace
}  // namespace e2e
