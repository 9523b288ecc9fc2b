// Shared helpers for the tests: a temporary working directory and a headless
// screen with the services set up as at start-up.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "tools/source/play_file_builder.h"
#include "tui/command_keys.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace testsupport {

// One MatchCommand on the table, reading the keys from a screen of its own:
// the command, the last key read and how many of the keys stayed unread.
struct MatchResult {
  std::uint8_t command;
  platform::KeyWord lastKey;
  std::size_t keysLeft;
};
inline MatchResult MatchKeys(const std::uint8_t* table, std::vector<platform::KeyWord> keys) {
  platform::HeadlessConsole console(std::move(keys));
  tui::Screen screen(console);
  platform::KeyWord last = 0xBEEF;
  const std::uint8_t command = tui::MatchCommand(table, screen, last);
  return {command, last, console.KeysLeft()};
}

// Makes a fresh directory and makes it the current one for the test's life.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "playreader-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    path_ = buffer.data();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The user id of "nobody", or 65534 where the system has no such user.
inline uid_t OtherUserId() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : 65534;
}

// Makes the symbolic link `link` to `target` as another user (OtherUserId),
// in a child process that takes that user's ids, so that the link belongs to
// that user. Only the superuser can: false for anyone else, or when the link
// could not be made (the user must be able to write to its directory).
inline bool MakeLinkAsAnotherUser(const std::string& target, const std::string& link) {
  if (::geteuid() != 0) return false;
  const uid_t uid = OtherUserId();
  const passwd* entry = ::getpwuid(uid);
  const gid_t gid = entry != nullptr ? entry->pw_gid : uid;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    ::_exit(::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The play file `source` builds, for a fixture; a source that does not
// build fails the test with its errors.
inline std::vector<std::uint8_t> MustBuild(std::string_view source) {
  std::vector<std::uint8_t> file;
  std::vector<scrtool::Diagnostic> errors;
  std::string said;
  const bool built = scrtool::BuildPlayFile(source, "fixture", file, errors);
  for (const scrtool::Diagnostic& e : errors) said += scrtool::FormatDiagnostic(e) + "\n";
  EXPECT_TRUE(built) << said;
  return file;
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new screen on a headless console, with the frame characters as at start
// for the test's life.
class HeadlessScreenTest : public ::testing::Test {
 protected:
  // The screen as it was presented at key read i.
  const platform::ScreenBuffer& AtRead(std::size_t i) const { return console.Presented().at(i); }

  tui::ScopedSetting<tui::FrameCharSet> frameChars{tui::FrameChars, tui::kDefaultFrameChars};
  platform::HeadlessConsole console;
  tui::Screen screen{console};
};

// Something for a box to cover, so that giving it back shows: screen row r
// filled with the letter `base + r` in attribute 0x02.
inline void FillRowsWithLetters(tui::Screen& screen, char base) {
  for (int r = 1; r <= platform::ScreenRows; ++r)
    screen.WriteAt(std::string(platform::ScreenColumns, static_cast<char>(base + r)), r, 1, 0x02);
}

}  // namespace testsupport
