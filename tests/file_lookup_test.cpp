#include "platform/file_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/memory_file_system.h"
#include "platform/program_location.h"

namespace {

// PATH as it was, given back after each test.
class FileLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
  }
  void TearDown() override {
    if (savedPath_)
      ::setenv("PATH", savedPath_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }
  std::optional<std::string> savedPath_;
  platform::MemoryFileSystem files_;
};

TEST_F(FileLookupTest, ProgramDirectoryIsThatOfTheRunningProgram) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(platform::ProgramDirectory(), program.parent_path().string() + "/");
}

// Where the system does not tell the program's file: the folder of the name
// it was started by, links resolved, a bare name as the shell found it.
TEST_F(FileLookupTest, TheProgramsFolderFromTheNameItWasStartedBy) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / ("program-folder-" + std::to_string(::getpid()));
  fs::create_directories(root / "tree" / "bin");
  fs::create_directories(root / "links");
  const fs::path bin = fs::canonical(root / "tree" / "bin");
  { std::ofstream(bin / "reader") << "#!/bin/sh\n"; }
  fs::permissions(bin / "reader", fs::perms::owner_all);
  { std::ofstream(bin / "notes") << ""; }  // not executable
  fs::create_symlink(bin / "reader", root / "links" / "reader");
  const std::string links = (root / "links").string();
  struct Case {
    std::string argv0, path, folder;
  };
  const Case kCases[] = {
      {(bin / "reader").string(), "", bin.string()},
      {links + "/reader", "", bin.string()},  // a link: the folder of its file
      {"reader", "/nowhere:" + links + ":" + bin.string(), bin.string()},  // the first on PATH
      {"reader", "/nowhere", ""},
      {"notes", bin.string(), ""},
      {links + "/none", "", ""},
      {"", bin.string(), ""},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(platform::FolderOfProgramNamed(c.argv0, c.path), c.folder)
        << c.argv0 << " " << c.path;
  fs::remove_all(root);
}

TEST_F(FileLookupTest, SearchOrder) {
  const std::string besideProgram = platform::ProgramDirectory() + "play.scr";
  // Only along PATH: the first element that has it, empty elements skipped,
  // joined with '/' unless the element ends with one.
  ::setenv("PATH", "::/a:/b/::", 1);
  files_.WriteFile("/b/play.scr", "1");
  EXPECT_EQ(platform::LocateFile(files_, "play.scr"), "/b/play.scr");
  files_.WriteFile("/a/play.scr", "1");
  EXPECT_EQ(platform::LocateFile(files_, "play.scr"), "/a/play.scr");
  // In any letter case within a PATH directory.
  EXPECT_EQ(platform::LocateFile(files_, "PLAY.SCR"), "/a/play.scr");

  // The program's directory comes before PATH, the current directory before both.
  files_.WriteFile(besideProgram, "2");
  EXPECT_EQ(platform::LocateFile(files_, "play.scr"), besideProgram);
  files_.WriteFile("Play.Scr", "3");
  EXPECT_EQ(platform::LocateFile(files_, "play.scr"), "Play.Scr");

  // Not found anywhere, with PATH or without.
  EXPECT_EQ(platform::LocateFile(files_, "nowhere.scr"), std::nullopt);
  ::unsetenv("PATH");
  EXPECT_EQ(platform::LocateFile(files_, "nowhere.scr"), std::nullopt);
  EXPECT_EQ(platform::LocateFile(files_, ""), std::nullopt);
}

}  // namespace
