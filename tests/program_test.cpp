#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/colour_settings.h"
#include "platform/memory_service.h"
#include "platform/posix_file_system.h"
#include "playfile/play_file.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/viewer_keys.h"
#include "test_support.h"
#include "tools/source/play_file_builder.h"
#include "tui/command_keys.h"
#include "tui/scoped_settings.h"

namespace {

using platform::CtrlKey;
using platform::KeyWord;
using platform::kKeyDown;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyPgDn;
using platform::kKeyRight;
using platform::ProgramEnded;
using platform::RowText;

class ProgramTest : public testsupport::HeadlessScreenTest {
 protected:
  // Runs the program to its end and gives the exit code.
  int Run() {
    try {
      app::RunProgram(screen, files);
    } catch (const ProgramEnded& end) {
      ended = end;
      return end.exitCode;
    }
  }
  bool ScreenShows(const platform::ScreenBuffer& s, const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (RowText(s, r).find(text) != std::string::npos) return true;
    return false;
  }
  void WriteKestrel() {
    std::string source = "@list 1 2 400\n@name 400 Next Act/Scene\n";
    for (int i = 1; i <= 15; ++i) {
      source += "@topic " + std::to_string(i) + " Act I, Scene " + std::to_string(i) + "\n";
      for (int line = 1; line <= 30; ++line)
        source += "Line " + std::to_string(line) + " of scene " + std::to_string(i) +
                  (line == 25 ? " with a [[word|Word]]." : ".") + "\n";
    }
    source += "@topic 16 Word\nWhat the word means.\n";
    std::vector<std::uint8_t> bytes;
    std::vector<scrtool::Diagnostic> errors;
    ASSERT_TRUE(scrtool::BuildPlayFile(source, "kestrel", bytes, errors));
    testsupport::WriteFile(dir.path() / "KESTREL.SCR", std::string(bytes.begin(), bytes.end()));
  }
  // Runs the program to its end on a console of its own with `keys`,
  // `onRead` called at each key read; the screen at the end in `last`.
  ProgramEnded RunWith(const std::vector<KeyWord>& keys, std::function<void(int)> onRead,
                       platform::ScreenBuffer& last) {
    platform::HeadlessConsole own(keys);
    tui::Screen ownScreen(own);
    own.onRead = std::move(onRead);
    ProgramEnded end{};
    try {
      app::RunProgram(ownScreen, files);
    } catch (const ProgramEnded& e) {
      end = e;
    }
    platform::SetMemoryLimit(SIZE_MAX);
    last = ownScreen.Buffer();
    return end;
  }
  testsupport::TempDir dir;
  platform::PosixFileSystem files;
  ProgramEnded ended{};
  // What a run changes for the rest of the program, put back at the end.
  tui::ScopedSetting<decltype(playfile::ViewerKeyTable)> viewerKeys{playfile::ViewerKeyTable};
  tui::ScopedSetting<std::string> topicListHeader{playfile::TopicListHeader};
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, app::kDefaultColours};
  tui::ScopedSetting<app::PlayEntry> currentPlay{app::CurrentPlay};
};

TEST_F(ProgramTest, NoPlayFileEndsWithCodeOneAfterADamagedConfigIsReported) {
  testsupport::WriteFile(dir.path() / "Config.qlm", "\x01\x02");
  console.AddKeys({'x'});
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(ended.message.starts_with("playreader: no play file of the catalogue in " +
                                        std::filesystem::current_path().string() + " (its names: "))
      << ended.message;
  EXPECT_TRUE(ScreenShows(AtRead(0), "The CONFIG.QLM file is an incorrect format."));
  EXPECT_TRUE(ScreenShows(screen.Buffer(), "!!!! No .SCR (Play) files were found ...."));
  EXPECT_TRUE(ended.keepScreenText);
}

TEST_F(ProgramTest, AWholeReadingThenExit) {
  WriteKestrel();
  console.AddKeys({kKeyDown, kKeyEnter});     // the play
  console.AddKeys({kKeyEnter});               // Act I, Scene 1 in the topic list
  console.AddKeys({kKeyPgDn, CtrlKey('C')});  // page 2; Ctrl+C is the next page key, never an exit
  console.AddKeys({kKeyEnter, kKeyF1});       // follow the word on page 2, come back
  console.AddKeys({kKeyEsc});                 // to the topic list
  console.AddKeys({kKeyRight, kKeyRight, kKeyEnter});  // Next Act/Scene: scene 2
  console.AddKeys({kKeyEsc, kKeyEsc});                 // topic list, then leave the play
  console.AddKeys({kKeyEsc});                          // "Exit To DOS"
  EXPECT_EQ(Run(), 0);
  const auto& presented = console.Presented();
  // Reads: 2 the topic list, 3 scene 1, 4 its page 2 with the word (5 the
  // same after Ctrl+C on the last page), 6 the glossary entry, 7 back on
  // page 2 with the word selected, 11 scene 2 from the next-scene entry.
  EXPECT_TRUE(ScreenShows(presented.at(2), "THE KESTREL AND THE CROWN-Quillmoor"));
  EXPECT_TRUE(ScreenShows(presented.at(3), " Act I, Scene 1 "));
  EXPECT_TRUE(ScreenShows(presented.at(4), "Line 24 of scene 1."));
  EXPECT_EQ(presented.at(5), presented.at(4));
  EXPECT_TRUE(ScreenShows(presented.at(6), "What the word means."));
  EXPECT_TRUE(ScreenShows(presented.at(7), "Line 25 of scene 1 with a word."));
  EXPECT_EQ(presented.at(7).At(29, 3).attr, app::kDefaultColours.selectedWordColour);
  EXPECT_TRUE(ScreenShows(presented.at(11), " Act I, Scene 2 "));
  EXPECT_TRUE(ScreenShows(presented.at(13), " Plays Available "));  // catalogue scanned again
  EXPECT_EQ(RowText(screen.Buffer(), 10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(screen.Buffer().At(1, 1).attr, 0x07);
}

TEST_F(ProgramTest, FramesAreDoubleLinedOnlyAfterTheInstructions) {
  WriteKestrel();
  console.AddKeys({kKeyDown, kKeyEnter, kKeyEsc});        // play, topic list, leave
  console.AddKeys({kKeyDown, kKeyDown, kKeyEnter, 'x'});  // instructions
  console.AddKeys({kKeyDown, kKeyEnter, kKeyEsc});        // play again
  console.AddKeys({kKeyEsc});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(RowText(console.Presented().at(2), 1, 1, 1), "╒");
  EXPECT_EQ(RowText(console.Presented().at(9), 1, 1, 1), "╔");
}

// An allocation that fails where no screen names the memory it wanted (a
// std::bad_alloc from anywhere in the run) ends the program as a shortage
// of memory does: the whole screen reset, "Insufficient Memory", code 1.
TEST_F(ProgramTest, AnAllocationFailingAnywhereEndsWithInsufficientMemory) {
  WriteKestrel();
  struct Case {
    const char* where;
    int read;  // the key read at which the allocation fails
  };
  const Case cases[] = {{"the main menu", 0}, {"the topic list", 2}, {"a scene", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    platform::ScreenBuffer last;
    const ProgramEnded end = RunWith(
        {kKeyDown, kKeyEnter, kKeyEnter, kKeyEsc, kKeyEsc, kKeyEsc},
        [&](int read) {
          if (read == c.read) throw std::bad_alloc();
        },
        last);
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_TRUE(end.keepScreenText);
    EXPECT_EQ(end.message, "playreader: not enough memory");
    EXPECT_EQ(RowText(last, 1, 1, 20), "Insufficient Memory ");
    EXPECT_EQ(RowText(last, 2, 1, 80), std::string(80, ' '));
  }
}

// The buffer a search of the play reads topics into comes from the memory
// service: one byte short of it, the search ends the program as a shortage
// does; with room for it, the search runs and the reading goes on.
TEST_F(ProgramTest, TheSearchBufferComesFromTheMemoryService) {
  WriteKestrel();
  const std::uint32_t bufferSize =
      playfile::OpenPlayFile(files, (dir.path() / "KESTREL.SCR").string())
          .playFile->header.bufferSize;
  const std::vector<KeyWord> play = {kKeyDown, kKeyEnter};  // reads 0 and 1
  const std::vector<KeyWord> search = {'/', 'w', 'o', 'r', 'd', kKeyEnter};
  const std::vector<KeyWord> leave = {kKeyEsc, kKeyEsc, kKeyEsc, kKeyEsc};
  struct Case {
    const char* what;
    std::vector<KeyWord> before;  // keys before the search
    std::size_t room;             // bytes the service may give from the search's Enter on
    int exitCode;
  };
  const Case cases[] = {
      {"the viewer's search, short", {kKeyEnter}, bufferSize - 1, 1},
      {"the viewer's search, with room", {kKeyEnter}, bufferSize, 0},
      {"the topic list's search, short", {}, bufferSize - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KeyWord> keys = play;
    keys.insert(keys.end(), c.before.begin(), c.before.end());
    const int enter = static_cast<int>(keys.size() + search.size()) - 1;
    keys.insert(keys.end(), search.begin(), search.end());
    keys.insert(keys.end(), leave.begin(), leave.end());
    platform::ScreenBuffer last;
    const ProgramEnded end = RunWith(
        keys,
        [&](int read) {
          if (read == enter) platform::SetMemoryLimit(platform::MemoryInUse() + c.room);
        },
        last);
    EXPECT_EQ(end.exitCode, c.exitCode);
    if (c.exitCode == 1) {
      EXPECT_EQ(end.message, "playreader: not enough memory");
      EXPECT_EQ(RowText(last, 1, 1, 20), "Insufficient Memory ");
    }
  }
}

}  // namespace
