#include "app/colour_settings.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file_service.h"
#include "test_support.h"

namespace {

using app::ColourSet;
using platform::kKeyF1;
using platform::ProgramEnded;
using platform::RowText;

class ColourSettingsTest : public testsupport::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    ColourSet = {1, 2, 3, 4, 5, 6};  // anything but the defaults
    platform::FileFaultsForTesting() = {};
  }
  void TearDown() override { platform::FileFaultsForTesting() = {}; }
  std::string Config() const { return testsupport::ReadFileBytes(dir.path() / "Config.qlm"); }
  testsupport::TempDir dir;
};

TEST_F(ColourSettingsTest, MissingFileGivesTheDefaultsSilently) {
  app::LoadColourSettings();
  EXPECT_EQ(ColourSet.textColour, 0x03);
  EXPECT_EQ(ColourSet.frameColour, 0x0E);
  EXPECT_EQ(ColourSet.headingColour, 0x2E);
  EXPECT_EQ(ColourSet.selectedWordColour, 0x1E);
  EXPECT_EQ(ColourSet.unselectedWordColour, 0x0B);
  EXPECT_EQ(ColourSet.emphasisColour, 0x0B);
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(ColourSettingsTest, LoadsTheFirstFiveBytesUnchecked) {
  struct Case {
    std::string file;
    std::uint8_t text, unselected;
  };
  const Case cases[] = {
      {"\x03\x0E\x2E\x1E\x0B", 0x03, 0x0B},
      {"\x9E\x0E\x2E\x1E\x4C"
       "extra",
       0x9E, 0x4C},  // bit 7 kept; bytes after five ignored
  };
  for (const auto& c : cases) {
    testsupport::WriteFile(dir.path() / "Config.qlm", c.file);
    app::LoadColourSettings();
    EXPECT_EQ(ColourSet.textColour, c.text);
    EXPECT_EQ(ColourSet.unselectedWordColour, c.unselected);
    EXPECT_EQ(ColourSet.emphasisColour, c.unselected);
    EXPECT_EQ(RowText(platform::Screen(), 1, 1, 19), "                   ");  // cleared again
  }
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(ColourSettingsTest, FileNamedInAnotherCaseIsFound) {
  testsupport::WriteFile(dir.path() / "CONFIG.QLM", "\x13\x0E\x2E\x1E\x0B");
  app::LoadColourSettings();
  EXPECT_EQ(ColourSet.textColour, 0x13);
}

TEST_F(ColourSettingsTest, UnreadableFileIsReportedAndGivesAllDefaults) {
  for (int kind = 0; kind < 3; ++kind) {
    std::filesystem::remove_all(dir.path() / "Config.qlm");
    if (kind == 0) testsupport::WriteFile(dir.path() / "Config.qlm", "\x10\x20\x30\x40");
    if (kind == 1) testsupport::WriteFile(dir.path() / "Config.qlm", "");
    if (kind == 2) std::filesystem::create_directory(dir.path() / "Config.qlm");
    ColourSet = {1, 2, 3, 4, 5, 6};
    const int readsBefore = console.KeysRead();
    console.AddKeys({kKeyF1});  // an extended key, read whole
    app::LoadColourSettings();
    EXPECT_EQ(console.KeysRead(), readsBefore + 1) << kind;
    const auto& shown = console.Presented().back();
    EXPECT_EQ(RowText(shown, 1, 1, 44), "The CONFIG.QLM file is an incorrect format. ") << kind;
    EXPECT_EQ(RowText(shown, 2, 1, 44), "You should use the Change Colour Option to  ");
    EXPECT_EQ(RowText(shown, 4, 1, 28), "in the Change Colour Option.");
    EXPECT_EQ(RowText(shown, 6, 1, 35), "        PRESS ANY KEY TO CONTINUE. ");
    EXPECT_EQ(ColourSet.textColour, 0x03) << kind;  // not the bytes read
    EXPECT_EQ(ColourSet.frameColour, 0x0E);
    EXPECT_EQ(ColourSet.emphasisColour, 0x0B);
  }
}

TEST_F(ColourSettingsTest, SaveWritesTheFiveBytes) {
  ColourSet = app::kDefaultColours;
  app::SaveColourSettings();
  EXPECT_EQ(Config(), std::string("\x03\x0E\x2E\x1E\x0B"));
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(ColourSettingsTest, SaveReplacesTheFileFoundInAnotherCase) {
  testsupport::WriteFile(dir.path() / "config.QLM", "old!!");
  ColourSet = app::kDefaultColours;
  app::SaveColourSettings();
  EXPECT_EQ(testsupport::ReadFileBytes(dir.path() / "config.QLM"),
            std::string("\x03\x0E\x2E\x1E\x0B"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Config.qlm") &&
               !std::filesystem::equivalent(dir.path() / "Config.qlm", dir.path() / "config.QLM"));
}

TEST_F(ColourSettingsTest, TooLittleFreeSpaceLeavesTheFileAlone) {
  testsupport::WriteFile(dir.path() / "Config.qlm", "old!!");
  platform::FileFaultsForTesting().freeSpace = std::optional<std::uint32_t>(10);
  console.AddKeys({'x'});
  app::SaveColourSettings();
  const auto& shown = console.Presented().back();
  EXPECT_EQ(RowText(shown, 1, 1, 42), "Error -- Can not write CONFIG file !!!! --");
  EXPECT_EQ(RowText(shown, 3, 1, 46), "Insufficient Disk Space or Drive NOT Ready....");
  EXPECT_EQ(RowText(shown, 5, 1, 26), "             PRESS ANY KEY");
  EXPECT_EQ(Config(), "old!!");

  platform::FileFaultsForTesting().freeSpace = std::optional<std::uint32_t>(11);
  ColourSet = app::kDefaultColours;
  app::SaveColourSettings();
  EXPECT_EQ(Config(), std::string("\x03\x0E\x2E\x1E\x0B"));

  platform::FileFaultsForTesting().freeSpace = std::optional<std::uint32_t>();  // query fails: 0
  testsupport::WriteFile(dir.path() / "Config.qlm", "old!!");
  console.AddKeys({'x'});
  app::SaveColourSettings();
  EXPECT_EQ(Config(), "old!!");
}

TEST_F(ColourSettingsTest, CreationFailuresAreReportedByCause) {
  struct Case {
    int err;
    int row;
    std::string line;
  };
  const Case cases[] = {
      {EROFS, 3, "The Disk is Write-protected....."},
      {EIO, 3, "The Drive is NOT Ready....."},
      {EACCES, 4, "             PRESS ANY KEY"},  // any other cause: the first line only
  };
  testsupport::WriteFile(dir.path() / "Config.qlm", "old!!");
  for (const auto& c : cases) {
    platform::FileFaultsForTesting().beginReplaceErrno = c.err;
    console.AddKeys({'x'});
    app::SaveColourSettings();
    const auto& shown = console.Presented().back();
    EXPECT_EQ(RowText(shown, 1, 1, 42), "Error -- Can not write CONFIG file !!!! --");
    EXPECT_EQ(RowText(shown, c.row, 1, static_cast<int>(c.line.size())), c.line) << c.err;
    EXPECT_EQ(Config(), "old!!");
  }
}

TEST_F(ColourSettingsTest, WriteErrorAfterCreationEndsWithTheCodeAndKeepsTheOldFile) {
  testsupport::WriteFile(dir.path() / "Config.qlm", "old!!");
  for (bool atCommit : {false, true}) {
    platform::FileFaultsForTesting() = {};
    if (atCommit) {
      platform::FileFaultsForTesting().commitErrno = EIO;
    } else {
      platform::FileFaultsForTesting().writeErrno = ENOSPC;
    }
    try {
      app::SaveColourSettings();
      ADD_FAILURE() << "the program should have ended";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.exitCode, atCommit ? 152 : ENOSPC);
      EXPECT_FALSE(end.keepScreenText);
    }
    EXPECT_EQ(Config(), "old!!");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file left behind";
  }
}

}  // namespace
