#include "app/read_play.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/colour_settings.h"
#include "app/play_catalogue.h"
#include "app/program_end.h"
#include "format/play_file_view.h"
#include "platform/memory_file_system.h"
#include "platform/memory_service.h"
#include "platform/posix_file_system.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/viewer_keys.h"
#include "test_support.h"
#include "tools/source/play_file_builder.h"
#include "tui/command_keys.h"
#include "tui/menu.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"

namespace {

using platform::KeyWord;
using platform::kKeyAltF1;
using platform::kKeyDown;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyRight;
using platform::ProgramEnded;
using platform::RowText;

// A play laid out as a catalogue play: topics 1 to 12 the scenes ("Scene n",
// one page each saying which scene it is, with a cross-reference to the
// glossary in scene 3), 13 a glossary entry, 14 a topic without text, the
// list offering the 12 scenes, the next-scene entry, the glossary entry and
// the textless topic.
std::string LanternLikeSource() {
  std::string s = "@width 80\n@list 1 2 3 4 5 6 7 8 9 10 11 12 400 13 14\n";
  for (int i = 1; i <= 12; ++i) {
    s += "@topic " + std::to_string(i) + " Scene " + std::to_string(i) + "\n";
    s += "This is scene " + std::to_string(i) + ".\n";
    if (i == 3) s += "A [[lamp|Lamp]] burns.\n";
  }
  s += "@topic 13 Lamp\nA lamp of the town.\n@name 14 Nothing\n@name 400 Next Act/Scene\n";
  return s;
}

class ReadPlayTest : public testsupport::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    app::CurrentPlay = app::PlayCatalogue[0];  // LANTERN.SCR, 12 scenes
  }
  void TearDown() override { platform::SetMemoryLimit(SIZE_MAX); }

  static std::string PlayBytes(const std::string& source) {
    std::vector<std::uint8_t> bytes;
    std::vector<scrtool::Diagnostic> errors;
    EXPECT_TRUE(scrtool::BuildPlayFile(source, "fixture", bytes, errors))
        << scrtool::FormatDiagnostic(errors.front());
    return std::string(bytes.begin(), bytes.end());
  }
  void WritePlay(const std::string& source) { files.WriteFile("LANTERN.SCR", PlayBytes(source)); }

  // Keys that choose item k (1-based) of the 15-item list in 4 columns
  // (4 rows a column), starting on item 1.
  static std::vector<KeyWord> Choose(int k) {
    std::vector<KeyWord> keys;
    const int column = (k - 1) / 4, row = (k - 1) % 4;
    for (int i = 0; i < column; ++i) keys.push_back(kKeyRight);
    for (int i = 0; i < row; ++i) keys.push_back(kKeyDown);
    keys.push_back(kKeyEnter);
    return keys;
  }
  void ChooseAndLeave(int item) {
    console.AddKeys(Choose(item));
    console.AddKeys({kKeyEsc});
  }
  // The viewer headers seen, in order: the title in the top frame line of
  // every screen presented while a viewer window was up.
  std::vector<std::string> ScenesShown() const {
    std::vector<std::string> shown;
    for (const auto& s : console.Presented()) {
      const std::string top = RowText(s, 1, 1, 80);
      const auto at = top.find(" Scene ");
      if (at == std::string::npos || top.find("Quillmoor") != std::string::npos) continue;
      std::string name = top.substr(at + 1, top.find(' ', at + 7) - at - 1);
      if (shown.empty() || shown.back() != name) shown.push_back(name);
    }
    return shown;
  }
  // True when a row of the screen holds `text`.
  bool ScreenShows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (RowText(screen.Buffer(), r).find(text) != std::string::npos) return true;
    return false;
  }
  platform::MemoryFileSystem files;
  // What reading a play changes for the rest of the run, put back at the end.
  tui::ScopedSetting<decltype(playfile::ViewerKeyTable)> viewerKeys{playfile::ViewerKeyTable};
  tui::ScopedSetting<std::string> topicListHeader{playfile::TopicListHeader};
  tui::ScopedSetting<app::PlayEntry> currentPlay{app::CurrentPlay};
};

TEST_F(ReadPlayTest, NextSceneFollowsTheLastSceneChosen) {
  WritePlay(LanternLikeSource());
  ChooseAndLeave(13);  // Next Act/Scene first: scene 1
  ChooseAndLeave(5);   // scene 5
  ChooseAndLeave(13);
  ChooseAndLeave(13);
  ChooseAndLeave(13);  // 6, 7, 8
  ChooseAndLeave(14);  // the glossary entry: shown, but not a place in the reading
  ChooseAndLeave(13);  // 9
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(ScenesShown(), (std::vector<std::string>{"Scene 1", "Scene 5", "Scene 6", "Scene 7",
                                                     "Scene 8", "Scene 9"}));
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(ReadPlayTest, NextSceneStaysOnTheLastScene) {
  WritePlay(LanternLikeSource());
  ChooseAndLeave(12);
  ChooseAndLeave(13);
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(ScenesShown(), (std::vector<std::string>{"Scene 12"}));
  // Reopening starts from nothing again.
  ChooseAndLeave(13);
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(ScenesShown(), (std::vector<std::string>{"Scene 12", "Scene 1"}));
}

TEST_F(ReadPlayTest, TopicListShowsThePlayTitleAsHeader) {
  WritePlay(LanternLikeSource());
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(playfile::TopicListHeader, " THE SILVER LANTERN-Quillmoor ");
  EXPECT_NE(RowText(AtRead(0), 1, 1, 80).find(" THE SILVER LANTERN-Quillmoor "), std::string::npos);
  EXPECT_EQ(RowText(AtRead(0), 2, 2, 18), " Scene 1         ");

  app::CurrentPlay = {"LANTERN.SCR", "A TITLE OF EXACTLY THIRTY CHARS.", 12};
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(playfile::TopicListHeader.size(), 39u);
  EXPECT_EQ(playfile::TopicListHeader, " A TITLE OF EXACTLY THIRTY CHARS.-Quill");

  // A title the file records leaves a catalogue play's header as it is.
  app::CurrentPlay = app::PlayCatalogue[0];
  WritePlay("@title The Lamplighter\n" + LanternLikeSource());
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(playfile::TopicListHeader, " THE SILVER LANTERN-Quillmoor ");
}

TEST_F(ReadPlayTest, FollowingAGlossaryWordAndF1BringsTheSceneBack) {
  WritePlay(LanternLikeSource());
  console.AddKeys(Choose(3));
  console.AddKeys({kKeyEnter, kKeyF1, kKeyEsc, kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_NE(RowText(AtRead(4), 1, 1, 80).find(" Lamp "), std::string::npos);
  EXPECT_NE(RowText(AtRead(5), 1, 1, 80).find(" Scene 3 "), std::string::npos);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(ReadPlayTest, ATopicThatCannotBeShownIsReported) {
  WritePlay(LanternLikeSource());
  console.AddKeys(Choose(15));  // topic 14 has no text
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_TRUE(ScreenShows("Unable to display 14"));
}

// A scene whose text cannot be read (an I/O error on its block): its number
// on the screen, and the reason kept for standard error at the end.
TEST_F(ReadPlayTest, ASceneThatCannotBeReadGivesItsReasonAtTheEnd) {
  const std::string play = PlayBytes(LanternLikeSource());
  files.WriteFile("LANTERN.SCR", play);
  const std::vector<std::uint8_t> bytes(play.begin(), play.end());
  const std::optional<format::TopicIndexEntry> entry = format::PlayFileView(bytes).IndexEntry(5);
  ASSERT_TRUE(entry && entry->HasText());
  files.FailReadsFrom(entry->offset, EIO);
  console.AddKeys(Choose(5));
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_TRUE(ScreenShows("Unable to display 5"));
  EXPECT_EQ(
      console.LinesForTheEnd(),
      std::vector<std::string>{"playreader: LANTERN.SCR: the text of topic 5 cannot be read: " +
                               std::string(std::strerror(EIO))});
}

// A failure, with exit code 1: the message on the screen, and the reason in
// words for stderr.
TEST_F(ReadPlayTest, OpenFailuresEndTheProgramWithTheirMessage) {
  struct Case {
    const char* what;
    std::string expected;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", "!!!! ERROR - LANTERN.SCR file not found", "file not found (error 2)"},
      {"not a play", "!!!! Error - 106", "not a play file (error 106)"},
      {"short", "!!!! Error - 100", "too short for a play file (error 100)"},
      {"memory", "!!!! ERROR - Insufficient heap space.",
       "not enough memory to open it (error 203)"},
      {"fifo", "!!!! Error - 5", "is a FIFO, not a regular file (error 5)"},
      {"directory", "!!!! Error - 5", "is a directory, not a regular file (error 5)"},
  };
  // On disk, for what only the system's file system has.
  testsupport::TempDir dir;
  platform::PosixFileSystem disk;
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.path() / "LANTERN.SCR");
    const std::string what = c.what;
    if (what == "not a play")
      testsupport::WriteFile(dir.path() / "LANTERN.SCR", std::string(40, 'x'));
    if (what == "short") testsupport::WriteFile(dir.path() / "LANTERN.SCR", "TPH2");
    if (what == "memory") {
      testsupport::WriteFile(dir.path() / "LANTERN.SCR", PlayBytes(LanternLikeSource()));
      platform::SetMemoryLimit(platform::MemoryInUse());
    }
    if (what == "fifo" && ::mkfifo((dir.path() / "LANTERN.SCR").c_str(), 0644) != 0) {
      std::cout << "note: no FIFO on this file system, that case is not tried\n";
      continue;
    }
    if (what == "directory") std::filesystem::create_directory(dir.path() / "LANTERN.SCR");
    try {
      const app::ReadingEnd read =
          app::ReadPlay(screen, disk, app::CataloguePlay(app::CurrentPlay));
      EXPECT_TRUE(read.programEnd) << c.what;
      if (read.programEnd) app::EndProgram(screen, *read.programEnd);
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.exitCode, 1) << c.what;
      EXPECT_TRUE(end.keepScreenText);
      EXPECT_EQ(end.message, "playreader: LANTERN.SCR: " + c.reason);
    }
    platform::SetMemoryLimit(SIZE_MAX);
    EXPECT_EQ(RowText(screen.Buffer(), 1, 1, static_cast<int>(c.expected.size()) + 1),
              c.expected + " ")
        << c.what;
  }
}

TEST_F(ReadPlayTest, ViewerKeysAreRebound) {
  WritePlay(LanternLikeSource());
  console.AddKeys({kKeyEsc});
  app::ReadPlay(screen, files, app::CataloguePlay(app::CurrentPlay));
  EXPECT_EQ(testsupport::MatchKeys(playfile::ViewerKeyTable.data(), {kKeyF1}).command,
            playfile::kGoBack);
  EXPECT_EQ(testsupport::MatchKeys(playfile::ViewerKeyTable.data(), {kKeyAltF1}).command,
            playfile::kNoCommand);
}

}  // namespace
