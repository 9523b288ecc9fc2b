#include "platform/file_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/memory_file_system.h"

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
