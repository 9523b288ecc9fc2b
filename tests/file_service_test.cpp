#include "platform/file_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::FileFaultsForTesting;

// Each test runs in a fresh temporary directory of its own, as the current directory.
class FileServiceTest : public testing::Test {
 protected:
  void TearDown() override { FileFaultsForTesting() = {}; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the current directory.
  static std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
  }

  testsupport::TempDir tempDir_;
  const fs::path& dir_ = tempDir_.path();
};

std::uint16_t OpenCode(const std::string& name) {
  platform::ReadFile* file = nullptr;
  const std::uint16_t code = platform::OpenReadFile(name, file);
  EXPECT_EQ(code == 0, file != nullptr) << name;
  platform::CloseReadFile(file);
  return code;
}

TEST_F(FileServiceTest, OpenErrorCodes) {
  Write("plain.scr", "abc");
  fs::create_directory("ACT.SCR");
  struct Case {
    const char* name;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"plain.scr", 0},
      {"missing.scr", platform::kFileNotFound},
      {"nodir/missing.scr", platform::kFileNotFound},
      {"plain.scr/inner", platform::kPathNotFound},  // a file used as a directory
      {"ACT.SCR", platform::kAccessDenied},          // a directory opened as a file
      {"act.scr", platform::kAccessDenied},          // the same, found by the letter-case rule
  };
  for (const auto& c : cases) EXPECT_EQ(OpenCode(c.name), c.code) << c.name;
}

TEST(FileErrorCode, MapsErrnoOntoTheProgramsCodes) {
  struct Case {
    int err;
    std::uint16_t code;
  };
  const Case cases[] = {{ENOENT, 2},      {ENOTDIR, 3},  {EMFILE, 4},   {ENFILE, 4},
                        {EACCES, 5},      {EPERM, 5},    {EISDIR, 5},   {EROFS, 150},
                        {EIO, 152},       {ENXIO, 152},  {ENODEV, 152}, {ENOMEDIUM, 152},
                        {ENOSPC, ENOSPC}, {EFBIG, EFBIG}};
  for (const auto& c : cases) EXPECT_EQ(platform::FileErrorCode(c.err), c.code) << c.err;
}

TEST_F(FileServiceTest, LetterCase) {
  Write("Config.QLM", "x");
  fs::create_directory("Sub");
  Write("Sub/Hamlet.SCR", "y");
  Write("exact.txt", "1");
  Write("EXACT.TXT", "2");
  Write("B.txt", "3");
  Write("b.TXT", "4");
  struct Case {
    const char* asked;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"Config.QLM", "Config.QLM"},
      {"config.qlm", "Config.QLM"},
      {"CONFIG.QLM", "Config.QLM"},
      {"Sub/hamlet.scr", "Sub/Hamlet.SCR"},  // the directory part is kept as written
      {"exact.txt", "exact.txt"},            // the name as written comes first
      {"Exact.Txt", "EXACT.TXT"},            // several: the first in byte order
      {"b.txt", "B.txt"},
      {"config.qlmx", std::nullopt},
      {"sub/hamlet.scr", std::nullopt},  // only the last part is matched in any case
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolveNameCase(c.asked), c.found) << c.asked;
  EXPECT_TRUE(platform::FileAttributesExist("sub"));  // a directory exists too
  EXPECT_FALSE(platform::FileAttributesExist(""));
}

// A file on disk and a file in memory with the same bytes answer every read alike.
TEST_F(FileServiceTest, ReadsAtOffsetsAndReportsShortReads) {
  const std::string contents = "0123456789";
  Write("data.bin", contents);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(contents.data()),
                                            contents.size());
  struct Read {
    std::uint32_t offset, size;
    std::string got;
  };
  const Read reads[] = {
      {3, 4, "3456"}, {0, 10, "0123456789"}, {8, 8, "89"}, {10, 1, ""}, {100, 8, ""}, {5, 0, ""},
  };
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "on disk");
    platform::ReadFile* file = nullptr;
    ASSERT_EQ(inMemory ? platform::OpenMemoryReadFile(bytes, file)
                       : platform::OpenReadFile("DATA.BIN", file),
              0);
    for (const Read& r : reads) {
      char buffer[16] = {};
      std::uint32_t got = 99;
      EXPECT_EQ(platform::ReadFileAt(file, r.offset, buffer, r.size, got), 0) << r.offset;
      EXPECT_EQ(std::string(buffer, got), r.got) << r.offset;
    }
    EXPECT_EQ(platform::CloseReadFile(file), 0);
    EXPECT_EQ(file, nullptr);
  }
}

// An empty span is an empty file: it opens, and every read gives nothing.
TEST_F(FileServiceTest, EmptyMemoryFile) {
  platform::ReadFile* file = nullptr;
  ASSERT_EQ(platform::OpenMemoryReadFile({}, file), 0);
  char buffer[4] = {};
  std::uint32_t got = 99;
  EXPECT_EQ(platform::ReadFileAt(file, 0, buffer, 4, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform::CloseReadFile(file), 0);
  EXPECT_EQ(file, nullptr);
}

TEST_F(FileServiceTest, FreeSpace) {
  EXPECT_TRUE(platform::FreeSpaceOfCurrentDirectory().has_value());
  FileFaultsForTesting().freeSpace = std::optional<std::uint32_t>{10};
  EXPECT_EQ(platform::FreeSpaceOfCurrentDirectory(), 10u);
  FileFaultsForTesting().freeSpace = std::optional<std::uint32_t>{};
  EXPECT_EQ(platform::FreeSpaceOfCurrentDirectory(), std::nullopt);
}

// Writes the bytes through a replacement file; the first failing step's code.
std::uint16_t Replace(const std::string& name, const std::string& bytes) {
  platform::ReplacementFile* file = nullptr;
  if (const auto code = platform::BeginReplaceFile(name, file); code != 0) {
    EXPECT_EQ(file, nullptr);
    return code;
  }
  std::uint16_t first = 0;
  for (char c : bytes) {
    const auto code = platform::WriteReplacementByte(file, static_cast<std::uint8_t>(c));
    if (first == 0) first = code;
  }
  const auto commit = platform::CommitReplaceFile(file);
  EXPECT_EQ(file, nullptr);
  if (first != 0) {
    EXPECT_EQ(commit, first) << "a failed write must fail the commit";
  }
  return first != 0 ? first : commit;
}

TEST_F(FileServiceTest, ReplacementReplacesOnSuccess) {
  Write("Config.qlm", "old!!");
  EXPECT_EQ(Replace("Config.qlm", "\x03\x0E\x2E\x1E\x0B"), 0);
  EXPECT_EQ(Read("Config.qlm"), "\x03\x0E\x2E\x1E\x0B");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});

  // A new file, and one found by the letter-case rule, which keeps its spelling.
  fs::remove("Config.qlm");
  EXPECT_EQ(Replace("Config.qlm", "new"), 0);
  EXPECT_EQ(Read("Config.qlm"), "new");
  fs::rename("Config.qlm", "CONFIG.QLM");
  EXPECT_EQ(Replace("Config.qlm", "case"), 0);
  EXPECT_EQ(Names(), std::set<std::string>{"CONFIG.QLM"});
  EXPECT_EQ(Read("CONFIG.QLM"), "case");
}

TEST_F(FileServiceTest, ReplacementKeepsTheOldFileOnFailure) {
  struct Case {
    const char* what;
    int beginErrno, writeErrno, commitErrno;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"create refused", EROFS, 0, 0, 150},
      {"write fails", 0, EIO, 0, 152},
      {"disk full while writing", 0, ENOSPC, 0, ENOSPC},
      {"flush or rename fails", 0, 0, EACCES, 5},
  };
  for (const auto& c : cases) {
    Write("Config.qlm", "old!!");
    FileFaultsForTesting() = {c.beginErrno, c.writeErrno, c.commitErrno, {}};
    EXPECT_EQ(Replace("Config.qlm", "NEW!!"), c.code) << c.what;
    FileFaultsForTesting() = {};
    EXPECT_EQ(Read("Config.qlm"), "old!!") << c.what;
    EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"})
        << c.what << ": the new file is removed";
  }
}

TEST_F(FileServiceTest, ReplacementOverADirectoryFails) {
  fs::create_directory("Config.qlm");
  EXPECT_EQ(Replace("Config.qlm", "abc"), platform::kAccessDenied);
  EXPECT_TRUE(fs::is_directory("Config.qlm"));
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

TEST_F(FileServiceTest, AbandonRemovesTheNewFile) {
  Write("Config.qlm", "old");
  platform::ReplacementFile* file = nullptr;
  ASSERT_EQ(platform::BeginReplaceFile("Config.qlm", file), 0);
  EXPECT_EQ(platform::WriteReplacementByte(file, 'x'), 0);
  EXPECT_EQ(Names().size(), 2u);
  platform::AbandonReplaceFile(file);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Read("Config.qlm"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

}  // namespace
