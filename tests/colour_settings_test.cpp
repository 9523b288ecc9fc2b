#include "app/colour_settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_end.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "test_support.h"
#include "tui/scoped_settings.h"

namespace {

using app::ColourSet;
using platform::kKeyF1;
using platform::ProgramEnded;
using platform::RowText;

class ColourSettingsTest : public testsupport::HeadlessScreenTest {
 protected:
  // Anything but the defaults, for the test's life.
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, {1, 2, 3, 4, 5, 6}};
  std::string Config() const { return files.FileBytes("Config.qlm").value_or("(none)"); }
  platform::MemoryFileSystem files;
};

// What only the system's file system has: FIFOs, devices, permissions, new
// files beside the old one.
class ColourSettingsOnDiskTest : public testsupport::HeadlessScreenTest {
 protected:
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, {1, 2, 3, 4, 5, 6}};
  std::string Config() const { return testsupport::ReadFileBytes(dir.path() / "Config.qlm"); }
  int Files() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir.path()),
                                          std::filesystem::directory_iterator()));
  }
  testsupport::TempDir dir;
  platform::PosixFileSystem files;
};

TEST_F(ColourSettingsTest, MissingFileGivesTheDefaultsSilently) {
  app::LoadColourSettings(screen, files);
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
    files.WriteFile("Config.qlm", c.file);
    app::LoadColourSettings(screen, files);
    EXPECT_EQ(ColourSet.textColour, c.text);
    EXPECT_EQ(ColourSet.unselectedWordColour, c.unselected);
    EXPECT_EQ(ColourSet.emphasisColour, c.unselected);
    EXPECT_EQ(RowText(screen.Buffer(), 1, 1, 19), "                   ");  // cleared again
  }
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(ColourSettingsTest, FileNamedInAnotherCaseIsFound) {
  files.WriteFile("CONFIG.QLM", "\x13\x0E\x2E\x1E\x0B");
  app::LoadColourSettings(screen, files);
  EXPECT_EQ(ColourSet.textColour, 0x13);
}

TEST_F(ColourSettingsOnDiskTest, UnreadableFileIsReportedAndGivesAllDefaults) {
  const std::filesystem::path config = dir.path() / "Config.qlm";
  // None of these may block or be read as colours: a FIFO would wait for a
  // writer for good, /dev/zero gives bytes without end.
  const std::function<bool()> kinds[] = {
      [&] { return testsupport::WriteFile(config, "\x10\x20\x30\x40"), true; },
      [&] { return testsupport::WriteFile(config, ""), true; },
      [&] { return std::filesystem::create_directory(config); },
      [&] { return ::mkfifo(config.c_str(), 0644) == 0; },
      [&] {
        std::error_code error;
        std::filesystem::create_symlink("/dev/zero", config, error);
        return !error && std::filesystem::exists(config);
      },
  };
  for (int kind = 0; kind < static_cast<int>(std::size(kinds)); ++kind) {
    std::filesystem::remove_all(config);
    if (!kinds[kind]()) {
      std::cout << "note: case " << kind << " cannot be made here and is not tried\n";
      continue;
    }
    ColourSet = {1, 2, 3, 4, 5, 6};
    const int readsBefore = console.KeysRead();
    console.AddKeys({kKeyF1});  // an extended key, read whole
    app::LoadColourSettings(screen, files);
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
  app::SaveColourSettings(screen, files);
  EXPECT_EQ(Config(), std::string("\x03\x0E\x2E\x1E\x0B"));
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(ColourSettingsTest, SaveReplacesTheFileFoundInAnotherCase) {
  files.WriteFile("config.QLM", "old!!");
  ColourSet = app::kDefaultColours;
  app::SaveColourSettings(screen, files);
  EXPECT_EQ(files.FileBytes("config.QLM"), std::string("\x03\x0E\x2E\x1E\x0B"));
  EXPECT_EQ(files.FileBytes("Config.qlm"), std::nullopt);
}

TEST_F(ColourSettingsTest, TooLittleFreeSpaceLeavesTheFileAlone) {
  files.WriteFile("Config.qlm", "old!!");
  files.SetFreeSpace(10);
  console.AddKeys({'x'});
  app::SaveColourSettings(screen, files);
  const auto& shown = console.Presented().back();
  EXPECT_EQ(RowText(shown, 1, 1, 42), "Error -- Can not write CONFIG file !!!! --");
  EXPECT_EQ(RowText(shown, 3, 1, 46), "Insufficient Disk Space or Drive NOT Ready....");
  EXPECT_EQ(RowText(shown, 5, 1, 26), "             PRESS ANY KEY");
  EXPECT_EQ(Config(), "old!!");

  files.SetFreeSpace(11);
  ColourSet = app::kDefaultColours;
  app::SaveColourSettings(screen, files);
  EXPECT_EQ(Config(), std::string("\x03\x0E\x2E\x1E\x0B"));

  files.SetFreeSpace(std::nullopt);  // the query fails: 0
  files.WriteFile("Config.qlm", "old!!");
  console.AddKeys({'x'});
  app::SaveColourSettings(screen, files);
  EXPECT_EQ(Config(), "old!!");
}

// Not made, or made but not put in place of the old file (the rename): the
// screen, a keystroke, and the program goes on with the old file kept.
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
      {EPERM, 4, "             PRESS ANY KEY"},
  };
  files.WriteFile("Config.qlm", "old!!");
  for (bool atRename : {false, true}) {
    for (const auto& c : cases) {
      files.FailBeginReplace(atRename ? 0 : c.err);
      files.FailCommit(atRename ? c.err : 0);
      const int readsBefore = console.KeysRead();
      console.AddKeys({'x'});
      app::SaveColourSettings(screen, files);  // returns: the program goes on
      EXPECT_EQ(console.KeysRead(), readsBefore + 1);
      const auto& shown = console.Presented().back();
      EXPECT_EQ(RowText(shown, 1, 1, 42), "Error -- Can not write CONFIG file !!!! --");
      EXPECT_EQ(RowText(shown, c.row, 1, static_cast<int>(c.line.size())), c.line)
          << c.err << " at rename " << atRename;
      EXPECT_EQ(Config(), "old!!");
    }
  }
}

// A directory, a file without any write permission and a link to a device
// cannot be replaced: the screen for a file that cannot be made, and the old
// one stays as it was.
TEST_F(ColourSettingsOnDiskTest, WhatCannotBeReplacedIsReportedAndKept) {
  const std::filesystem::path config = dir.path() / "Config.qlm";
  const std::function<void()> kinds[] = {
      [&] { std::filesystem::create_directory(config); },
      [&] {
        testsupport::WriteFile(config, "old!!");
        ::chmod(config.c_str(), 0444);
      },
      [&] { std::filesystem::create_symlink("/dev/null", config); },
  };
  for (int kind = 0; kind < static_cast<int>(std::size(kinds)); ++kind) {
    std::filesystem::remove_all(config);
    kinds[kind]();
    const auto before = std::filesystem::symlink_status(config).type();
    console.AddKeys({'x'});
    ColourSet = app::kDefaultColours;
    app::SaveColourSettings(screen, files);
    const auto& shown = console.Presented().back();
    EXPECT_EQ(RowText(shown, 1, 1, 42), "Error -- Can not write CONFIG file !!!! --") << kind;
    EXPECT_EQ(RowText(shown, 4, 1, 26), "             PRESS ANY KEY") << kind;  // code 5
    EXPECT_EQ(std::filesystem::symlink_status(config).type(), before) << kind;
    if (kind == 1) {
      EXPECT_EQ(Config(), "old!!");
    }
    EXPECT_EQ(Files(), 1) << kind;
  }
}

// The damaged-file message of a load, at the last key read.
void ExpectDamagedFileMessage(const platform::HeadlessConsole& console) {
  ASSERT_FALSE(console.Presented().empty()) << "no key was read";
  const auto& shown = console.Presented().back();
  EXPECT_EQ(RowText(shown, 1, 1, 44), "The CONFIG.QLM file is an incorrect format. ");
  EXPECT_EQ(RowText(shown, 6, 1, 35), "        PRESS ANY KEY TO CONTINUE. ");
}

// The save-error screen of a file that could not be made (code 5), at the
// last key read.
void ExpectSaveErrorScreen(const platform::HeadlessConsole& console) {
  ASSERT_FALSE(console.Presented().empty()) << "no key was read";
  const auto& shown = console.Presented().back();
  EXPECT_EQ(RowText(shown, 1, 1, 42), "Error -- Can not write CONFIG file !!!! --");
  EXPECT_EQ(RowText(shown, 3, 1, 26), std::string(26, ' '));
  EXPECT_EQ(RowText(shown, 4, 1, 26), "             PRESS ANY KEY");
}

bool Kept(const platform::HeadlessConsole& console, const std::string& line) {
  const auto& lines = console.LinesForTheEnd();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Another user's link is not followed: the load gives the damaged-file
// message and the defaults, the save its error screen, the file the link
// leads to stays as it was, and both reasons wait for standard error.
TEST_F(ColourSettingsTest, ALinkOfAnotherUserIsNeitherReadNorReplaced) {
  const std::string theirs = "\x13\x0E\x2E\x1E\x0B" + std::string(91, 'r');
  files.WriteFile("etc/secret", theirs);
  files.MakeLink("Config.qlm", "etc/secret");
  files.SetLinkOwner("Config.qlm", 1001, "mallory");
  console.AddKeys({'x', 'x'});
  app::LoadColourSettings(screen, files);
  ExpectDamagedFileMessage(console);
  EXPECT_EQ(ColourSet.textColour, 0x03);
  EXPECT_EQ(ColourSet.emphasisColour, 0x0B);

  ColourSet.textColour = 0x9F;
  app::SaveColourSettings(screen, files);
  ExpectSaveErrorScreen(console);
  EXPECT_EQ(console.KeysRead(), 2);
  EXPECT_EQ(files.FileBytes("etc/secret"), theirs);
  EXPECT_EQ(files.FileBytes("Config.qlm"), std::nullopt);  // still the link
  const std::string why = "is a symbolic link of user 1001 (mallory), not followed";
  EXPECT_EQ(console.LinesForTheEnd(),
            (std::vector<std::string>{"playreader: Config.qlm: could not be read: " + why,
                                      "playreader: Config.qlm: could not be saved: " + why}));
}

// The running user's own link and the superuser's are followed: the colours
// come from the file they lead to, which the save replaces, the link staying.
TEST_F(ColourSettingsTest, LinksOfTheUserAndOfTheSuperuserAreFollowed) {
  for (const std::uint32_t owner : {platform::MemoryFileSystem::kRunningUser, 0u}) {
    files.WriteFile("store/colours", "\x13\x0E\x2E\x1E\x0B");
    files.MakeLink("Config.qlm", "store/colours");
    files.SetLinkOwner("Config.qlm", owner, "someone");
    app::LoadColourSettings(screen, files);
    EXPECT_EQ(ColourSet.textColour, 0x13) << owner;
    ColourSet = app::kDefaultColours;
    app::SaveColourSettings(screen, files);
    EXPECT_EQ(files.FileBytes("store/colours"), std::string("\x03\x0E\x2E\x1E\x0B")) << owner;
    EXPECT_EQ(files.FileBytes("Config.qlm"), std::nullopt);
  }
  EXPECT_EQ(console.KeysRead(), 0);
  EXPECT_TRUE(console.LinesForTheEnd().empty());
}

// The same with a link that another user really made, in a directory that
// user may write to: one of that user's own and a sticky one open to all.
// The file it leads to is the superuser's and keeps its bytes.
TEST_F(ColourSettingsOnDiskTest, ALinkPlantedByAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "not the superuser: no link of another user can be made";
  namespace fs = std::filesystem;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string theirs = "\x13\x0E\x2E\x1E\x0B" + std::string(91, 'r');
  testsupport::WriteFile(dir.path() / "rootfile", theirs);
  const uid_t other = testsupport::OtherUserId();
  const passwd* entry = ::getpwuid(other);
  const std::string why = "is a symbolic link of user " + std::to_string(other) +
                          (entry != nullptr ? std::string(" (") + entry->pw_name + ")" : "") +
                          ", not followed";
  for (const char* kind : {"theirs", "sticky"}) {
    const fs::path shared = dir.path() / kind;
    fs::create_directory(shared);
    if (std::string(kind) == "theirs")
      ASSERT_EQ(::chown(shared.c_str(), other, static_cast<gid_t>(-1)), 0);
    else
      fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    ASSERT_TRUE(testsupport::MakeLinkAsAnotherUser("../rootfile", (shared / "Config.qlm").string()))
        << kind;
    fs::current_path(shared);
    ColourSet = {1, 2, 3, 4, 5, 6};
    console.AddKeys({'x', 'x'});
    app::LoadColourSettings(screen, files);
    ExpectDamagedFileMessage(console);
    EXPECT_EQ(ColourSet.textColour, 0x03) << kind;
    EXPECT_TRUE(Kept(console, "playreader: Config.qlm: could not be read: " + why)) << kind;
    ColourSet = app::kDefaultColours;
    app::SaveColourSettings(screen, files);
    ExpectSaveErrorScreen(console);
    EXPECT_TRUE(Kept(console, "playreader: Config.qlm: could not be saved: " + why)) << kind;
    fs::current_path(dir.path());
    EXPECT_EQ(testsupport::ReadFileBytes(dir.path() / "rootfile"), theirs) << kind;
    EXPECT_EQ(fs::file_size(dir.path() / "rootfile"), 96u);
    EXPECT_EQ(fs::read_symlink(shared / "Config.qlm"), "../rootfile") << kind;
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << kind;
  }
}

// Writing the bytes out (the writes, the flush, the close) fails: the program
// ends with the code, and its reason in words follows on stderr.
TEST_F(ColourSettingsTest, WriteErrorAfterCreationEndsWithTheCodeAndKeepsTheOldFile) {
  struct Case {
    int writeErrno, finishErrno;
    int exitCode;
  };
  const Case cases[] = {
      {ENOSPC, 0, ENOSPC},
      {EFBIG, 0, EFBIG},  // over the file size limit
      {0, EIO, 152},
  };
  files.WriteFile("Config.qlm", "old!!");
  for (const auto& c : cases) {
    files.FailWrite(c.writeErrno);
    files.FailFinish(c.finishErrno);
    try {
      const app::EndOrGoOn end = app::SaveColourSettings(screen, files);
      EXPECT_TRUE(end) << "the program should end";
      if (end) app::EndProgram(screen, *end);
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.exitCode, c.exitCode);
      EXPECT_FALSE(end.keepScreenText);
      EXPECT_EQ(end.message, std::string("playreader: Config.qlm: could not be written: ") +
                                 std::strerror(c.writeErrno != 0 ? c.writeErrno : c.finishErrno));
    }
    EXPECT_EQ(Config(), "old!!");
  }
}

}  // namespace
