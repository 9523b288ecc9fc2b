#include "platform/file_service.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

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

// A Unix socket bound at the name; false where none can be made.
bool MakeSocket(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);  // the name stays
  return bound;
}

// None of these may block or be read: each is refused with a reason, a link
// to a regular file is followed, and a link that leads nowhere is not found.
TEST_F(FileServiceTest, OnlyRegularFilesAreOpened) {
  Write("real.scr", "TPH2");
  fs::create_symlink("real.scr", "link.scr");
  fs::create_symlink("gone.scr", "dangling.scr");
  fs::create_symlink("loop2.scr", "loop1.scr");
  fs::create_symlink("loop1.scr", "loop2.scr");
  fs::create_directory("dir.scr");
  struct Case {
    std::string name;
    std::uint16_t code;
    std::string reason;  // what LastFileFailureReason says, for a failure
  };
  std::vector<Case> cases = {
      {"link.scr", 0, ""},
      {"dangling.scr", platform::kFileNotFound, std::strerror(ENOENT)},
      {"loop1.scr", platform::FileErrorCode(ELOOP), std::strerror(ELOOP)},
      {"dir.scr", platform::kAccessDenied, "is a directory, not a regular file"},
  };
  if (::mkfifo("fifo.scr", 0644) == 0)
    cases.push_back({"fifo.scr", platform::kAccessDenied, "is a FIFO, not a regular file"});
  else
    std::cout << "note: no FIFO on this file system, that case is not tried\n";
  if (MakeSocket("socket.scr"))
    cases.push_back({"socket.scr", platform::kAccessDenied, "is a socket, not a regular file"});
  else
    std::cout << "note: no socket on this file system, that case is not tried\n";
  for (const char* device : {"/dev/zero", "/dev/null", "/dev/tty"}) {
    if (!fs::exists(fs::symlink_status(device))) {
      std::cout << "note: " << device << " is not there, that case is not tried\n";
      continue;
    }
    const std::string link = fs::path(device).filename().string() + ".scr";
    fs::create_symlink(device, link);
    cases.push_back({link, platform::kAccessDenied, "is a character device, not a regular file"});
    cases.push_back({device, platform::kAccessDenied, "is a character device, not a regular file"});
  }
  for (const auto& c : cases) {
    EXPECT_EQ(OpenCode(c.name), c.code) << c.name;
    if (c.code != 0) {
      EXPECT_EQ(platform::LastFileFailureReason(), c.reason) << c.name;
    }
  }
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
    int beginErrno, writeErrno, finishErrno, commitErrno;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"create refused", EROFS, 0, 0, 0, 150},
      {"write fails", 0, EIO, 0, 0, 152},
      {"disk full while writing", 0, ENOSPC, 0, 0, ENOSPC},
      {"over the file size limit", 0, EFBIG, 0, 0, EFBIG},
      {"flush or close fails", 0, 0, EIO, 0, 152},
      {"rename fails", 0, 0, 0, EPERM, 5},
  };
  for (const auto& c : cases) {
    Write("Config.qlm", "old!!");
    auto& faults = FileFaultsForTesting();
    faults.beginReplaceErrno = c.beginErrno;
    faults.writeErrno = c.writeErrno;
    faults.finishErrno = c.finishErrno;
    faults.commitErrno = c.commitErrno;
    EXPECT_EQ(Replace("Config.qlm", "NEW!!"), c.code) << c.what;
    FileFaultsForTesting() = {};
    EXPECT_EQ(Read("Config.qlm"), "old!!") << c.what;
    EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"})
        << c.what << ": the new file is removed";
  }
}

// Refused before anything is written: the old file is kept as it is.
TEST_F(FileServiceTest, ReplacementRefusesWhatCannotBeReplaced) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  };
  const Case cases[] = {
      {"a directory", [] { fs::create_directory("Config.qlm"); },
       "is a directory, not a regular file"},
      {"read-only",
       [] {
         Write("Config.qlm", "old!!");
         fs::permissions("Config.qlm", fs::perms::owner_read | fs::perms::group_read);
       },
       "is read-only"},
      {"read-only through a link",
       [] {
         Write("target.qlm", "old!!");
         fs::permissions("target.qlm", fs::perms::owner_read);
         fs::create_symlink("target.qlm", "Config.qlm");
       },
       "is read-only"},
      {"a link to a device", [] { fs::create_symlink("/dev/null", "Config.qlm"); },
       "is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    c.make();
    const std::set<std::string> before = Names();
    const auto contents = [] {
      return fs::is_regular_file("Config.qlm") ? Read("Config.qlm") : std::string("(none)");
    };
    const std::string oldBytes = contents();
    platform::ReplacementFile* file = nullptr;
    EXPECT_EQ(platform::BeginReplaceFile("Config.qlm", file), platform::kAccessDenied) << c.what;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(platform::LastFileFailureReason(), c.reason) << c.what;
    EXPECT_EQ(Names(), before) << c.what;
    EXPECT_EQ(contents(), oldBytes) << c.what;
  }
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The file a link leads to is replaced in its own directory; the link stays.
TEST_F(FileServiceTest, ReplacementThroughASymbolicLink) {
  fs::create_directory("store");
  Write("store/colours", "old!!");
  fs::permissions("store/colours", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("store/colours", "step");
  fs::create_symlink("step", "Config.qlm");  // a link to a link
  EXPECT_EQ(Replace("Config.qlm", "NEW!!"), 0);
  EXPECT_TRUE(fs::is_symlink("Config.qlm"));
  EXPECT_EQ(fs::read_symlink("Config.qlm"), "step");
  EXPECT_EQ(Read("store/colours"), "NEW!!");
  EXPECT_EQ(fs::status("store/colours").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(), (std::set<std::string>{"Config.qlm", "step", "store"}));
  EXPECT_EQ(std::distance(fs::directory_iterator("store"), fs::directory_iterator()), 1);

  // A link that leads nowhere yet: the file it names is made.
  fs::remove("store/colours");
  EXPECT_EQ(Replace("Config.qlm", "made!"), 0);
  EXPECT_TRUE(fs::is_symlink("Config.qlm"));
  EXPECT_EQ(Read("store/colours"), "made!");

  // Links that lead round in a loop are a failure, and nothing is made.
  fs::remove("Config.qlm");
  fs::create_symlink("Config.qlm", "Config.qlm");
  EXPECT_EQ(Replace("Config.qlm", "loop!"), platform::FileErrorCode(ELOOP));
  EXPECT_EQ(Names(), (std::set<std::string>{"Config.qlm", "step", "store"}));
}

// Only regular files of the replacement's own name form, beside the target,
// are taken for leftovers of a killed process.
TEST_F(FileServiceTest, ReplacementRemovesLeftoversOfItsOwnNameForm) {
  Write("Config.qlm", "old!!");
  for (const char* leftover : {".Config.qlm.a1B2c3", ".CONFIG.QLM.zzzzzz"}) Write(leftover, "x");
  const std::set<std::string> others = {
      ".Config.qlm.abc12", ".Config.qlm.abc1234", ".Config.qlm.ab-123", "Config.qlm.abc123",
      ".Other.qlm.abc123", ".Config.qlmXabc123",  ".Config.qlm.dir123",
  };
  for (const std::string& name : others) {
    if (name == ".Config.qlm.dir123")
      fs::create_directory(name);
    else
      Write(name, "keep");
  }
  EXPECT_EQ(Replace("Config.qlm", "NEW!!"), 0);
  std::set<std::string> expected = others;
  expected.insert("Config.qlm");
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Read("Config.qlm"), "NEW!!");
}

// A save that is still writing is not a leftover: a second save beside it
// (here in the same process, as from another) leaves its new file alone.
TEST_F(FileServiceTest, ReplacementLeavesTheNewFileOfASaveInProgress) {
  Write("Config.qlm", "old!!");
  platform::ReplacementFile* first = nullptr;
  ASSERT_EQ(platform::BeginReplaceFile("Config.qlm", first), 0);
  ASSERT_EQ(
      platform::WriteReplacementBytes(
          first, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("one!!"), 5)),
      0);
  EXPECT_EQ(Replace("Config.qlm", "two!!"), 0);
  EXPECT_EQ(Names().size(), 2u);  // Config.qlm and the first save's new file
  EXPECT_EQ(platform::CommitReplaceFile(first), 0);
  EXPECT_EQ(Read("Config.qlm"), "one!!");
  EXPECT_EQ(Names(), (std::set<std::string>{"Config.qlm"}));
}

// A real file size limit, with SIGXFSZ ignored as the terminal console does:
// the write fails with its own code and reason, and the old file stays.
TEST_F(FileServiceTest, ReplacementUnderAFileSizeLimit) {
  Write("Config.qlm", "old!!");
  struct sigaction ignore = {}, previousAction = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  rlimit previousLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  rlimit none = previousLimit;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  const std::uint16_t code = Replace("Config.qlm", "NEW!!");
  const std::string reason = platform::LastFileFailureReason();
  ::setrlimit(RLIMIT_FSIZE, &previousLimit);
  ::sigaction(SIGXFSZ, &previousAction, nullptr);
  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(Read("Config.qlm"), "old!!");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

TEST_F(FileServiceTest, BulkWritesKeepTheRulesOfSingleBytes) {
  // Every byte value, more than a pipe or a page holds, so that the bulk write
  // may take several system calls.
  std::string big;
  for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(big.data()),
                                            big.size());
  Write("Config.qlm", "old");
  platform::ReplacementFile* file = nullptr;
  ASSERT_EQ(platform::BeginReplaceFile("Config.qlm", file), 0);
  EXPECT_EQ(platform::WriteReplacementBytes(file, bytes), 0);
  EXPECT_EQ(platform::WriteReplacementBytes(file, {}), 0);
  EXPECT_EQ(platform::WriteReplacementByte(file, '!'), 0);
  ASSERT_EQ(platform::CommitReplaceFile(file), 0);
  EXPECT_EQ(Read("Config.qlm"), big + "!");

  // A failed bulk write fails every later write and the commit.
  ASSERT_EQ(platform::BeginReplaceFile("Config.qlm", file), 0);
  FileFaultsForTesting().writeErrno = ENOSPC;
  EXPECT_EQ(platform::WriteReplacementBytes(file, bytes), ENOSPC);
  FileFaultsForTesting() = {};
  EXPECT_EQ(platform::WriteReplacementBytes(file, bytes), ENOSPC);
  EXPECT_EQ(platform::WriteReplacementBytes(file, {}), ENOSPC);
  EXPECT_EQ(platform::WriteReplacementByte(file, 'x'), ENOSPC);
  EXPECT_EQ(platform::CommitReplaceFile(file), ENOSPC);
  EXPECT_EQ(Read("Config.qlm"), big + "!");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

// What a signal handler calls: the new file of the replacement under way goes.
TEST_F(FileServiceTest, PendingReplacementIsRemovedForASignal) {
  Write("Config.qlm", "old!!");
  platform::RemovePendingReplacementFile();  // none under way: nothing happens
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
  platform::ReplacementFile* file = nullptr;
  ASSERT_EQ(platform::BeginReplaceFile("Config.qlm", file), 0);
  EXPECT_EQ(platform::WriteReplacementByte(file, 'x'), 0);
  EXPECT_EQ(Names().size(), 2u);
  platform::RemovePendingReplacementFile();
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
  platform::AbandonReplaceFile(file);

  // After a commit nothing is pending any more: the new file stays in place.
  EXPECT_EQ(Replace("Config.qlm", "NEW!!"), 0);
  platform::RemovePendingReplacementFile();
  EXPECT_EQ(Read("Config.qlm"), "NEW!!");
}

// Runs `body` in a child process as an ordinary user (nobody, when the tests
// run as the superuser) and gives its exit code, or -1.
int AsOrdinaryUser(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      const gid_t nobodyGroup = 65534;
      if (::setgroups(1, &nobodyGroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(200);
    }
    ::_exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What an ordinary user meets: the read-only rule holds in a directory the
// user may write to, and a directory the user may not write to refuses the
// new file. The superuser is let through the second; not the first.
TEST_F(FileServiceTest, ReplacementPermissionsForAnOrdinaryUser) {
  fs::permissions(dir_, fs::perms::all);
  fs::create_directory("open");
  fs::create_directory("shut");
  Write("open/Config.qlm", "old!!");
  Write("shut/Config.qlm", "old!!");
  fs::permissions("open", fs::perms::all);
  fs::permissions("open/Config.qlm", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions("shut", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions("shut/Config.qlm", fs::perms::all);
  const auto begin = [](const char* name) {
    platform::ReplacementFile* file = nullptr;
    const std::uint16_t code = platform::BeginReplaceFile(name, file);
    platform::AbandonReplaceFile(file);
    return code;
  };
  EXPECT_EQ(AsOrdinaryUser([&] { return begin("open/Config.qlm"); }), platform::kAccessDenied);
  EXPECT_EQ(AsOrdinaryUser([&] { return begin("shut/Config.qlm"); }), platform::kAccessDenied);
  EXPECT_EQ(begin("open/Config.qlm"), platform::kAccessDenied);
  if (::geteuid() == 0) {
    EXPECT_EQ(Replace("shut/Config.qlm", "NEW!!"), 0);
  } else {
    std::cout << "note: not the superuser, so its case is not tried\n";
  }
  EXPECT_EQ(Read("open/Config.qlm"), "old!!");
  EXPECT_EQ(std::distance(fs::directory_iterator("open"), fs::directory_iterator()), 1);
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
