#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "app/colour_settings.h"
#include "app/installed_plays.h"
#include "app/play_catalogue.h"
#include "app/program_end.h"
#include "platform/glyph_encoding.h"
#include "platform/memory_file_system.h"
#include "platform/memory_service.h"
#include "test_support.h"
#include "tui/menu.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"

namespace {

using platform::KeyWord;
using platform::kKeyAltF2;
using platform::kKeyDown;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyUp;
using platform::ProgramEnded;
using platform::RowText;

class MainMenuTest : public testsupport::HeadlessScreenTest {
 protected:
  void AddPlay(const char* name) { files.WriteFile(name, "TPH2"); }
  // Runs the main menu, and the end it gives as the program carries it out;
  // the exit code when the program ended, -1 when a play was chosen.
  int Run() {
    try {
      if (const app::EndOrGoOn end = app::RunMainMenu(screen, files)) app::EndProgram(screen, *end);
      return -1;
    } catch (const ProgramEnded& end) {
      ended = end;
      return end.exitCode;
    }
  }
  platform::MemoryFileSystem files;
  ProgramEnded ended{};
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, app::kDefaultColours};
  tui::ScopedSetting<app::PlayEntry> currentPlay{app::CurrentPlay};
};

TEST_F(MainMenuTest, ListsThePlaysFoundInCatalogueOrder) {
  AddPlay("FROST.SCR");
  AddPlay("lantern.scr");  // any letter case
  AddPlay("NOTINCAT.SCR");
  console.AddKeys({kKeyDown, kKeyDown, kKeyEnter});
  ASSERT_EQ(Run(), -1);
  const auto& menu = AtRead(0);
  EXPECT_EQ(RowText(menu, 1, 1, 80), std::string(app::MainMenuHelpLine) +
                                         std::string(80 - sizeof app::MainMenuHelpLine + 1, ' '));
  EXPECT_EQ(RowText(menu, 3, 27, 52), "╔═══ Plays Available ════╗");
  EXPECT_EQ(RowText(menu, 4, 27, 52), "║ Exit To DOS            ║");
  EXPECT_EQ(RowText(menu, 5, 27, 52), "║ THE SILVER LANTERN     ║");
  EXPECT_EQ(RowText(menu, 6, 27, 52), "║ FIRST FROST            ║");
  EXPECT_EQ(RowText(menu, 7, 27, 52), "║ How To Use The Program ║");
  EXPECT_EQ(RowText(menu, 8, 27, 52), "║ Change Colour          ║");
  EXPECT_EQ(RowText(menu, 9, 27, 52), "╚════════════════════════╝");
  EXPECT_EQ(menu.At(28, 4).attr, 0x1E);  // highlight starts on "Exit To DOS"
  EXPECT_EQ(menu.At(28, 5).attr, 0x03);
  EXPECT_EQ(menu.At(27, 3).attr, 0x0E);
  EXPECT_EQ(menu.At(1, 1).attr, 0x2E);
  EXPECT_STREQ(app::CurrentPlay.fileName, "FROST.SCR");
  EXPECT_EQ(app::CurrentPlay.lastSceneTopic, 19);
  // The menu is gone: the screen beneath (cleared at start) is back.
  EXPECT_EQ(RowText(screen.Buffer(), 4, 27, 52), std::string(26, ' '));
}

TEST_F(MainMenuTest, TheScanFindsTheCataloguesFilesInCatalogueOrder) {
  AddPlay("FROST.SCR");
  AddPlay("lantern.scr");  // any letter case
  AddPlay("NOTINCAT.SCR");
  files.WriteFile("sub/KESTREL.SCR", "TPH2");  // elsewhere: not found
  const app::FoundPlays found = app::ScanPlayCatalogue(files);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(found[0].fileName, "LANTERN.SCR");
  EXPECT_STREQ(found[1].fileName, "FROST.SCR");
  EXPECT_EQ(found[1].lastSceneTopic, 19);
}

TEST_F(MainMenuTest, EscAtOnceExitsAndEscOnAPlayOpensIt) {
  AddPlay("KESTREL.SCR");
  console.AddKeys({kKeyDown, kKeyEsc});
  ASSERT_EQ(Run(), -1);
  EXPECT_STREQ(app::CurrentPlay.title, "THE KESTREL AND THE CROWN");

  console.AddKeys({kKeyEsc});
  screen.SetTextColour(14);
  screen.HideCursor();
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(ended.keepScreenText);
  EXPECT_EQ(ended.message, "");  // an orderly end says nothing on stderr
  const auto& s = screen.Buffer();
  EXPECT_EQ(RowText(s, 4, 1, 80), std::string(80, ' '));
  EXPECT_EQ(s.At(1, 1).attr, 0x07);
  EXPECT_EQ(s.cursorShape, platform::CursorShape::Underline);
  EXPECT_TRUE(s.blinkOn);
}

TEST_F(MainMenuTest, NoPlayFileEndsWithTheMessage) {
  files.WriteFile("sub/FROST.SCR", "TPH2");  // elsewhere: not listed
  // On stderr: the folder, and the installed sample plays where there are any.
  const std::string line =
      "playreader: no play file of the catalogue in " + std::filesystem::current_path().string() +
      " (its names: CATALOGUE in playreader(1); playreader FILE.SCR opens any play file)";
  // This copy's sample plays (the build's, for the test program), where
  // the file system has them.
  const std::string plays = app::ThisCopysFolders().plays;
  ASSERT_FALSE(plays.empty());
  const std::string hint = "; the sample plays are in " + plays;
  for (const bool installed : {false, true}) {
    if (installed) files.MakeDirectory(plays);
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(ended.keepScreenText);
    const auto& s = screen.Buffer();
    EXPECT_EQ(RowText(s, 1, 1, 41), "!!!! No .SCR (Play) files were found ....");
    EXPECT_EQ(RowText(s, 2, 1, 5), "     ");
    EXPECT_EQ(RowText(s, 3, 1, 65),
              "The program file and the .SCR files must be in the same directory");
    EXPECT_EQ(console.KeysRead(), 0);
    EXPECT_EQ(ended.message, installed ? line + hint : line);
  }
}

// The folder's name is written as text: in a folder whose name would clear
// the screen, set the window's title or forge a line, the reason shows each
// control character, and each byte that is not UTF-8 in a UTF-8 locale, as
// \xHH.
TEST_F(MainMenuTest, TheFolderOfTheNoPlayFileMessageIsWrittenAsText) {
  const struct {
    std::string name, inUtf8, inOther;  // as a UTF-8 locale shows it, and as another does
  } kHostile[] = {
      {"\x1b[2J", "\\x1B[2J", "\\x1B[2J"},
      {"\x1b]0;TITLE\a", "\\x1B]0;TITLE\\x07", "\\x1B]0;TITLE\\x07"},
      {"\x9b"
       "31m",
       "\\x9B31m", "\\x9B31m"},
      {"lone\xff", "lone\\xFF", "lone\xff"},
      {"two\nlines", "two\\x0Alines", "two\\x0Alines"},
  };
  const testsupport::TempDir dir;
  const std::string parent = std::filesystem::current_path().string();
  for (const auto& h : kHostile) {
    SCOPED_TRACE(testing::PrintToString(h.name));
    const std::filesystem::path folder = std::filesystem::path(parent) / h.name;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::current_path(folder);
    const int exitCode = Run();
    std::filesystem::current_path(parent);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(ended.message, "playreader: no play file of the catalogue in " + parent + "/" +
                                 (platform::LocaleIsUtf8() ? h.inUtf8 : h.inOther) +
                                 " (its names: CATALOGUE in playreader(1); playreader FILE.SCR "
                                 "opens any play file)");
  }
}

TEST(DataFoldersTest, ACopyFindsItsFoldersFromItsOwnPlace) {
  platform::MemoryFileSystem files;
  // Installed under a prefix, wherever it was moved.
  files.MakeDirectory("/moved/prefix/share/playreader/plays");
  files.MakeDirectory("/moved/prefix/share/doc/playreader");
  files.WriteFile("/moved/prefix/share/man/man1/playreader.1", ".TH");
  app::DataFolders found = app::FindDataFolders(files, "/moved/prefix/bin");
  EXPECT_EQ(found.plays, "/moved/prefix/share/playreader/plays");
  EXPECT_EQ(found.docs, "/moved/prefix/share/doc/playreader");
  EXPECT_EQ(found.readerPage, "/moved/prefix/share/man/man1/playreader.1");
  EXPECT_EQ(found.toolPage, "");  // not there: not named
  // Run from a build folder: the build's plays.
  files.WriteFile("/src/build/CMakeCache.txt", "");
  files.MakeDirectory("/src/build/plays");
  EXPECT_EQ(app::FindDataFolders(files, "/src/build/app").plays, "/src/build/plays");
  EXPECT_EQ(app::FindDataFolders(files, "/src/build/tools").plays, "/src/build/plays");
  // Anywhere else: nothing.
  found = app::FindDataFolders(files, "/usr/games");
  EXPECT_EQ(found.plays + found.docs + found.readerPage + found.toolPage, "");
  EXPECT_EQ(app::FindDataFolders(files, "").plays, "");
}

TEST(DataFoldersTest, APlayNamedWithoutAFolderIsLookedForAmongTheSamples) {
  platform::MemoryFileSystem files;
  files.WriteFile("/samples/SALT_ROAD.SCR", "TPH2");
  files.WriteFile("/samples/KESTREL.SCR", "TPH2");
  files.WriteFile("Kestrel.scr", "TPH2");
  files.WriteFile("plays/SALT_ROAD.SCR", "TPH2");
  // Each name given and the file opened, the sample plays being in /samples.
  const std::pair<const char*, const char*> kCases[] = {
      {"SALT_ROAD.SCR", "/samples/SALT_ROAD.SCR"},
      {"salt_road.scr", "/samples/SALT_ROAD.SCR"},  // letter case aside
      {"kestrel.SCR", "kestrel.SCR"},               // the current folder's, found as ever
      {"plays/SALT_ROAD.SCR", "plays/SALT_ROAD.SCR"},
      {"other/SALT_ROAD.SCR", "other/SALT_ROAD.SCR"},  // a folder: not a sample
      {"NONE.SCR", "NONE.SCR"},
  };
  for (const auto& [name, opened] : kCases)
    EXPECT_EQ(app::PlayFileToOpen(files, name, "/samples"), opened) << name;
  // A copy without sample plays.
  EXPECT_EQ(app::PlayFileToOpen(files, "SALT_ROAD.SCR", ""), "SALT_ROAD.SCR");
}

TEST_F(MainMenuTest, MenuComesBackAfterTheOtherScreensInTheCurrentColours) {
  AddPlay("FROST.SCR");
  // Change Colour: F1 then Alt+F2 leaves the colours; then How To Use; then the play.
  console.AddKeys({kKeyUp, kKeyEnter, kKeyF1, kKeyAltF2});
  console.AddKeys({kKeyUp, kKeyUp, kKeyEnter, 'x'});
  console.AddKeys({kKeyDown, kKeyEnter});
  ASSERT_EQ(Run(), -1);
  // Reads: 0 menu, 1 Up, 2 Enter -> editor F1, 3 Alt+F2 -> menu (4th read) ...
  const auto& afterEditor = AtRead(4);
  EXPECT_EQ(afterEditor.At(28, 4).attr, 0x1E);  // highlight on "Exit To DOS" again
  EXPECT_EQ(RowText(afterEditor, 4, 27, 40), "║ Exit To DOS ");
  const auto& afterInstructions = AtRead(8);
  EXPECT_EQ(afterInstructions.At(28, 4).attr, 0x1E);
  EXPECT_EQ(RowText(afterInstructions, 12, 1, 26), std::string(26, ' '));  // on a cleared screen
  EXPECT_STREQ(app::CurrentPlay.fileName, "FROST.SCR");
}

TEST_F(MainMenuTest, NewColoursShowInTheNextMenu) {
  AddPlay("FROST.SCR");
  app::ColourSet.textColour = 0x13;
  console.AddKeys({kKeyDown, kKeyEnter});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(AtRead(0).At(28, 5).attr, 0x13);
}

TEST_F(MainMenuTest, ShowingTheMenuAgainAndAgainHoldsMemoryFlat) {
  AddPlay("FROST.SCR");
  const std::size_t before = platform::MemoryInUse();
  for (int i = 0; i < 300; ++i) console.AddKeys({kKeyUp, kKeyEnter, kKeyAltF2});
  console.AddKeys({kKeyDown, kKeyEnter});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(platform::MemoryInUse(), before);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

// The catalogue is written out for authors in three documents; each row there
// must be the program's own.
TEST(PlayCatalogueDocs, EveryDocumentGivesTheCatalogueAsTheProgramHasIt) {
  const std::filesystem::path docs = std::filesystem::path(PLAYREADER_SOURCE_DIR) / "docs";
  for (const char* name : {"play-source-format.md", "playreader.1", "scrtool.1"}) {
    std::ifstream in(docs / name);
    ASSERT_TRUE(in) << name;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool markdown = std::string_view(name).ends_with(".md");
    for (const app::PlayEntry& row : app::PlayCatalogue) {
      const std::string last = std::to_string(row.lastSceneTopic);
      const std::string line =
          markdown ? "| `" + std::string(row.fileName) + "` | " + row.title + " | " + last + " |\n"
                   : std::string(row.fileName) + "\t" + row.title + "\t" + last + "\n";
      EXPECT_NE(text.find(line), std::string::npos) << name << ": " << line;
    }
  }
}

}  // namespace
