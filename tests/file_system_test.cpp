#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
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

#include "platform/memory_file_system.h"
#include "platform/pending_replacement.h"
#include "platform/posix_file_system.h"
#include "platform/whole_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::Status;

std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each test of the system's file system runs in a fresh temporary directory
// of its own, as the current directory: relative names are the system's.
class PosixFileSystemTest : public testing::Test {
 protected:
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

  // Opens the name and gives the status; the file is held exactly on success.
  Status OpenStatus(const std::string& name,
                    platform::LinkRule links = platform::LinkRule::kAnyLinks) const {
    std::unique_ptr<platform::ReadableFile> file;
    const Status status = files_.OpenRead(name, file, links);
    EXPECT_EQ(status.Ok(), file != nullptr) << name;
    return status;
  }

  testsupport::TempDir tempDir_;
  const fs::path& dir_ = tempDir_.path();
  platform::PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, OpenErrorCodes) {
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
  for (const auto& c : cases) EXPECT_EQ(OpenStatus(c.name).code, c.code) << c.name;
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
TEST_F(PosixFileSystemTest, OnlyRegularFilesAreOpened) {
  Write("real.scr", "TPH2");
  fs::create_symlink("real.scr", "link.scr");
  fs::create_symlink("gone.scr", "dangling.scr");
  fs::create_symlink("loop2.scr", "loop1.scr");
  fs::create_symlink("loop1.scr", "loop2.scr");
  fs::create_directory("dir.scr");
  struct Case {
    std::string name;
    std::uint16_t code;
    std::string reason;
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
    const Status status = OpenStatus(c.name);
    EXPECT_EQ(status.code, c.code) << c.name;
    EXPECT_EQ(status.reason, c.reason) << c.name;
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
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FileErrorCode(c.err), c.code) << c.err;
    const Status status = platform::ErrnoStatus(c.err);
    EXPECT_EQ(status.code, c.code) << c.err;
    EXPECT_EQ(status.reason, std::strerror(c.err)) << c.err;
  }
  EXPECT_TRUE(platform::ErrnoStatus(0).Ok());
  EXPECT_EQ(platform::ErrnoStatus(0).reason, "");
}

// The same names on disk and in memory: both file systems follow one rule.
TEST_F(PosixFileSystemTest, LetterCaseOnDiskAndInMemory) {
  platform::MemoryFileSystem memory;
  const char* const names[] = {"Config.QLM", "Sub/Hamlet.SCR", "exact.txt",
                               "EXACT.TXT",  "B.txt",          "b.TXT"};
  fs::create_directory("Sub");
  memory.MakeDirectory("Sub");
  for (const char* name : names) {
    Write(name, "x");
    memory.WriteFile(name, "x");
  }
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
  for (const platform::FileSystem* files : {static_cast<const platform::FileSystem*>(&files_),
                                            static_cast<const platform::FileSystem*>(&memory)}) {
    SCOPED_TRACE(files == &files_ ? "on disk" : "in memory");
    for (const auto& c : cases) EXPECT_EQ(files->ResolveNameCase(c.asked), c.found) << c.asked;
    EXPECT_TRUE(files->Exists("sub"));  // a directory exists too
    EXPECT_FALSE(files->Exists(""));
  }
}

// A file on disk, one of the memory file system and one over bytes, with the
// same bytes, answer every read alike.
TEST_F(PosixFileSystemTest, ReadsAtOffsetsAndReportsShortReads) {
  const std::string contents = "0123456789";
  Write("data.bin", contents);
  platform::MemoryFileSystem memory;
  memory.WriteFile("data.bin", contents);
  struct Read {
    std::uint32_t offset, size;
    std::string got;
  };
  const Read reads[] = {
      {3, 4, "3456"}, {0, 10, "0123456789"}, {8, 8, "89"}, {10, 1, ""}, {100, 8, ""}, {5, 0, ""},
  };
  for (int source = 0; source < 3; ++source) {
    SCOPED_TRACE(source == 0 ? "on disk" : source == 1 ? "in memory" : "over bytes");
    std::unique_ptr<platform::ReadableFile> file;
    if (source == 2) {
      file = std::make_unique<platform::MemoryReadFile>(AsBytes(contents));
    } else {
      const platform::FileSystem& files =
          source == 0 ? static_cast<const platform::FileSystem&>(files_) : memory;
      ASSERT_TRUE(files.OpenRead("DATA.BIN", file).Ok());
    }
    for (const Read& r : reads) {
      char buffer[16] = {};
      std::uint32_t got = 99;
      EXPECT_TRUE(file->ReadAt(r.offset, buffer, r.size, got).Ok()) << r.offset;
      EXPECT_EQ(std::string(buffer, got), r.got) << r.offset;
    }
  }
}

// An empty span is an empty file, and every read gives nothing.
TEST(MemoryReadFile, EmptyBytes) {
  const platform::MemoryReadFile file({});
  char buffer[4] = {};
  std::uint32_t got = 99;
  EXPECT_TRUE(file.ReadAt(0, buffer, 4, got).Ok());
  EXPECT_EQ(got, 0u);
}

// A whole file up to the limit, in any letter case; above it, nothing is
// read and the reason gives both sizes. A failure to open is the opening's
// status. On every failure the bytes are empty.
TEST(ReadWholeFile, ReadsUpToItsLimitAndRefusesWhatIsAboveIt) {
  platform::MemoryFileSystem files;
  files.WriteFile("FOUR.SCR", "ABCD");
  files.WriteFile("FIVE.SCR", "ABCDE");
  files.WriteFile("NONE.SCR", "");
  files.MakeDirectory("plays");
  const platform::SizeLimit limit = {4, "the test's limit"};
  const struct {
    const char* name;
    std::uint16_t code;
    std::string reason, bytes;
  } kCases[] = {
      {"four.scr", 0, "", "ABCD"},
      {"NONE.SCR", 0, "", ""},
      {"FIVE.SCR", platform::kFileTooLarge,
       "is 5 bytes long, longer than the test's limit (4 bytes)", ""},
      {"MISSING.SCR", platform::kFileNotFound, std::strerror(ENOENT), ""},
      {"plays", platform::kAccessDenied, "is a directory, not a regular file", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "left from before";
    const Status status = platform::ReadWholeFile(files, c.name, limit, bytes);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.reason, c.reason);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST_F(PosixFileSystemTest, FreeSpace) {
  EXPECT_TRUE(files_.FreeSpaceOfCurrentDirectory().has_value());
}

// Writes the bytes through a replacement file, a byte at a time; the status
// of the first failing step.
Status Replace(platform::FileSystem& files, const std::string& name, const std::string& bytes) {
  std::unique_ptr<platform::ReplacementFile> file;
  if (Status status = files.BeginReplace(name, file); !status.Ok()) {
    EXPECT_EQ(file, nullptr);
    return status;
  }
  Status first;
  for (char c : bytes) {
    const Status status = file->WriteByte(static_cast<std::uint8_t>(c));
    if (first.Ok()) first = status;
  }
  const Status commit = file->Commit();
  if (!first.Ok()) {
    EXPECT_EQ(commit.code, first.code) << "a failed write must fail the commit";
    EXPECT_EQ(commit.reason, first.reason);
  }
  return first.Ok() ? commit : first;
}

TEST_F(PosixFileSystemTest, ReplacementReplacesOnSuccess) {
  Write("Config.qlm", "old!!");
  EXPECT_TRUE(Replace(files_, "Config.qlm", "\x03\x0E\x2E\x1E\x0B").Ok());
  EXPECT_EQ(Read("Config.qlm"), "\x03\x0E\x2E\x1E\x0B");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});

  // A new file, and one found by the letter-case rule, which keeps its spelling.
  fs::remove("Config.qlm");
  EXPECT_TRUE(Replace(files_, "Config.qlm", "new").Ok());
  EXPECT_EQ(Read("Config.qlm"), "new");
  fs::rename("Config.qlm", "CONFIG.QLM");
  EXPECT_TRUE(Replace(files_, "Config.qlm", "case").Ok());
  EXPECT_EQ(Names(), std::set<std::string>{"CONFIG.QLM"});
  EXPECT_EQ(Read("CONFIG.QLM"), "case");
}

// One file under several names, on disk and in memory: two spellings, a
// link, a hard link. Another file with the same bytes is another file, a name
// that leads nowhere is none, and a replacement through a hard link makes a
// new file there and leaves the other name the old one.
TEST_F(PosixFileSystemTest, SameFileOnDiskAndInMemory) {
  platform::MemoryFileSystem memory;
  for (const char* name : {"script.fountain", "Draft.scr", "twin.fountain"}) {
    Write(name, "INT. A - DAY\n");
    memory.WriteFile(name, "INT. A - DAY\n");
  }
  fs::create_symlink("script.fountain", "link.SCR");
  memory.MakeLink("link.SCR", "script.fountain");
  fs::create_hard_link("script.fountain", "hard.SCR");
  memory.MakeHardLink("hard.SCR", "script.fountain");
  struct Case {
    const char *a, *b;
    bool same;
  };
  const Case cases[] = {
      {"script.fountain", "script.fountain", true},
      {"SCRIPT.Fountain", "script.fountain", true},
      {"draft.SCR", "Draft.scr", true},
      {"link.SCR", "script.fountain", true},
      {"LINK.scr", "script.fountain", true},
      {"hard.SCR", "script.fountain", true},
      {"hard.SCR", "link.SCR", true},
      {"twin.fountain", "script.fountain", false},
      {"new.SCR", "script.fountain", false},
      {"new.SCR", "new.SCR", false},
      {"", "", false},
  };
  for (platform::FileSystem* files :
       {static_cast<platform::FileSystem*>(&files_), static_cast<platform::FileSystem*>(&memory)}) {
    SCOPED_TRACE(files == &files_ ? "on disk" : "in memory");
    for (const Case& c : cases)
      EXPECT_EQ(platform::SameFile(*files, c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_TRUE(Replace(*files, "hard.SCR", "new").Ok());
    EXPECT_FALSE(platform::SameFile(*files, "hard.SCR", "script.fountain"));
  }
  EXPECT_EQ(Read("script.fountain"), "INT. A - DAY\n");
  EXPECT_EQ(memory.FileBytes("script.fountain"), "INT. A - DAY\n");
  EXPECT_EQ(memory.FileBytes("hard.SCR"), "new");
  // Written in place, a file shows its new bytes under each of its names.
  memory.MakeHardLink("second", "twin.fountain");
  memory.WriteFile("twin.fountain", "changed");
  EXPECT_EQ(memory.FileBytes("second"), "changed");
}

// The memory file system's faults fail their step as the system's failures
// do: the old file stays whole, and a failed write fails the commit too.
TEST(MemoryFileSystem, FaultsKeepTheOldFile) {
  struct Case {
    const char* what;
    int beginErrno, writeErrno, finishErrno, commitErrno;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"create refused", EROFS, 0, 0, 0, 150},
      {"write fails", 0, EIO, 0, 0, 152},
      {"disk full while writing", 0, ENOSPC, 0, 0, ENOSPC},
      {"flush or close fails", 0, 0, EIO, 0, 152},
      {"rename fails", 0, 0, 0, EPERM, 5},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem files;
    files.WriteFile("Config.qlm", "old!!");
    files.FailBeginReplace(c.beginErrno);
    files.FailWrite(c.writeErrno);
    files.FailFinish(c.finishErrno);
    files.FailCommit(c.commitErrno);
    const Status status = Replace(files, "Config.qlm", "NEW!!");
    EXPECT_EQ(status.code, c.code) << c.what;
    const int fault = c.beginErrno + c.writeErrno + c.finishErrno + c.commitErrno;  // the one set
    EXPECT_EQ(status.reason, std::strerror(fault)) << c.what;
    EXPECT_EQ(files.FileBytes("Config.qlm"), "old!!") << c.what;
  }
}

// What the memory file system refuses, and what it replaces: the letter-case
// rule finds the old file, and nothing shows before the commit.
TEST(MemoryFileSystem, Replacement) {
  platform::MemoryFileSystem files;
  files.WriteFile("CONFIG.QLM", "old!!");
  std::unique_ptr<platform::ReplacementFile> file;
  ASSERT_TRUE(files.BeginReplace("Config.qlm", file).Ok());
  EXPECT_TRUE(file->Write(AsBytes("NEW")).Ok());
  EXPECT_EQ(files.FileBytes("CONFIG.QLM"), "old!!");
  file.reset();  // abandoned
  EXPECT_EQ(files.FileBytes("CONFIG.QLM"), "old!!");
  EXPECT_TRUE(Replace(files, "Config.qlm", "NEW!!").Ok());
  EXPECT_EQ(files.FileBytes("CONFIG.QLM"), "NEW!!");
  EXPECT_EQ(files.FileBytes("Config.qlm"), std::nullopt);

  files.WriteFile("locked", "old", true);
  files.MakeDirectory("dir");
  EXPECT_EQ(Replace(files, "locked", "x").reason, "is read-only");
  EXPECT_EQ(Replace(files, "dir", "x").reason, "is a directory, not a regular file");
  EXPECT_EQ(files.FileBytes("locked"), "old");

  EXPECT_EQ(files.FreeSpaceOfCurrentDirectory(), UINT32_MAX);
  files.SetFreeSpace(10);
  EXPECT_EQ(files.FreeSpaceOfCurrentDirectory(), 10u);
  files.SetFreeSpace(std::nullopt);
  EXPECT_EQ(files.FreeSpaceOfCurrentDirectory(), std::nullopt);
}

// Refused before anything is written: the old file is kept as it is.
TEST_F(PosixFileSystemTest, ReplacementRefusesWhatCannotBeReplaced) {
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
    std::unique_ptr<platform::ReplacementFile> file;
    const Status status = files_.BeginReplace("Config.qlm", file);
    EXPECT_EQ(status.code, platform::kAccessDenied) << c.what;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(status.reason, c.reason) << c.what;
    EXPECT_EQ(Names(), before) << c.what;
    EXPECT_EQ(contents(), oldBytes) << c.what;
  }
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The file a link leads to is replaced in its own directory; the link stays.
TEST_F(PosixFileSystemTest, ReplacementThroughASymbolicLink) {
  fs::create_directory("store");
  Write("store/colours", "old!!");
  fs::permissions("store/colours", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("store/colours", "step");
  fs::create_symlink("step", "Config.qlm");  // a link to a link
  EXPECT_TRUE(Replace(files_, "Config.qlm", "NEW!!").Ok());
  EXPECT_TRUE(fs::is_symlink("Config.qlm"));
  EXPECT_EQ(fs::read_symlink("Config.qlm"), "step");
  EXPECT_EQ(Read("store/colours"), "NEW!!");
  EXPECT_EQ(fs::status("store/colours").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(), (std::set<std::string>{"Config.qlm", "step", "store"}));
  EXPECT_EQ(std::distance(fs::directory_iterator("store"), fs::directory_iterator()), 1);

  // A link that leads nowhere yet: the file it names is made.
  fs::remove("store/colours");
  EXPECT_TRUE(Replace(files_, "Config.qlm", "made!").Ok());
  EXPECT_TRUE(fs::is_symlink("Config.qlm"));
  EXPECT_EQ(Read("store/colours"), "made!");

  // Links that lead round in a loop are a failure, and nothing is made.
  fs::remove("Config.qlm");
  fs::create_symlink("Config.qlm", "Config.qlm");
  EXPECT_EQ(Replace(files_, "Config.qlm", "loop!").code, platform::FileErrorCode(ELOOP));
  EXPECT_EQ(Names(), (std::set<std::string>{"Config.qlm", "step", "store"}));
}

// A link of another user anywhere on the way is not followed by a
// replacement, or by a read that asks for the user's own links only: the name
// itself, a link further on, a directory's link. What the links lead to stays
// as it was, and nothing is made beside it. Any other read follows them.
TEST_F(PosixFileSystemTest, ALinkOfAnotherUserOnTheWayIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "not the superuser: no link of another user can be made";
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const uid_t other = testsupport::OtherUserId();
  fs::create_directory("shared");
  fs::create_directory("store");
  ASSERT_EQ(::chown("shared", other, static_cast<gid_t>(-1)), 0);
  Write("rootfile", "old!!");
  Write("store/colours", "old!!");
  ASSERT_TRUE(testsupport::MakeLinkAsAnotherUser("../rootfile", "shared/step"));
  ASSERT_TRUE(testsupport::MakeLinkAsAnotherUser("../store", "shared/dir"));
  fs::create_symlink("shared/step", "Config.qlm");  // the superuser's own, to theirs
  const passwd* entry = ::getpwuid(other);
  const std::string owner = " of user " + std::to_string(other) +
                            (entry != nullptr ? std::string(" (") + entry->pw_name + ")" : "") +
                            ", not followed";
  struct Case {
    const char* name;
    std::string reason;
  };
  const Case cases[] = {
      {"shared/step", "is a symbolic link" + owner},
      {"Config.qlm", "leads through shared/step, a symbolic link" + owner},
      {"shared/dir/colours", "leads through shared/dir, a symbolic link" + owner},
  };
  const std::set<std::string> before = Names();
  for (const auto& c : cases) {
    EXPECT_TRUE(OpenStatus(c.name).Ok()) << c.name;
    const Status opened = OpenStatus(c.name, platform::LinkRule::kOwnLinksOnly);
    EXPECT_EQ(opened.code, platform::kAccessDenied) << c.name;
    EXPECT_EQ(opened.reason, c.reason) << c.name;
    const Status replaced = Replace(files_, c.name, "NEW!!");
    EXPECT_EQ(replaced.code, platform::kAccessDenied) << c.name;
    EXPECT_EQ(replaced.reason, c.reason) << c.name;
  }
  EXPECT_EQ(Read("rootfile"), "old!!");
  EXPECT_EQ(Read("store/colours"), "old!!");
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator("store"), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 2);

  // The memory file system's links follow the same rule.
  platform::MemoryFileSystem memory;
  memory.MakeLink("shared/step", "/rootfile");
  memory.WriteFile("/rootfile", "old!!");
  memory.SetLinkOwner("shared/step", 1001);
  memory.MakeLink("Config.qlm", "shared/step");
  std::unique_ptr<platform::ReadableFile> file;
  EXPECT_TRUE(memory.OpenRead("Config.qlm", file).Ok());
  EXPECT_EQ(memory.OpenRead("Config.qlm", file, platform::LinkRule::kOwnLinksOnly).code,
            platform::kAccessDenied);
  const Status replaced = Replace(memory, "Config.qlm", "NEW!!");
  EXPECT_EQ(replaced.reason,
            "leads through shared/step, a symbolic link of user 1001, not followed");
  EXPECT_EQ(memory.FileBytes("/rootfile"), "old!!");
}

// The refusal names the link and its owner as text: their control
// characters as \xHH.
TEST(MemoryFileSystem, ARefusedLinkIsNamedAsText) {
  platform::MemoryFileSystem memory;
  const std::string link = "sh\x1b[2J/st\nep";
  memory.WriteFile("/rootfile", "old!!");
  memory.MakeLink(link, "/rootfile");
  memory.SetLinkOwner(link, 1001, "ev\x1b]0;T\a");
  memory.MakeLink("Config.qlm", link);
  std::unique_ptr<platform::ReadableFile> file;
  EXPECT_EQ(memory.OpenRead("Config.qlm", file, platform::LinkRule::kOwnLinksOnly).reason,
            "leads through sh\\x1B[2J/st\\x0Aep, a symbolic link of user 1001 "
            "(ev\\x1B]0;T\\x07), not followed");
}

// Only regular files of the replacement's own name form, beside the target,
// are taken for leftovers of a killed process.
TEST_F(PosixFileSystemTest, ReplacementRemovesLeftoversOfItsOwnNameForm) {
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
  EXPECT_TRUE(Replace(files_, "Config.qlm", "NEW!!").Ok());
  std::set<std::string> expected = others;
  expected.insert("Config.qlm");
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Read("Config.qlm"), "NEW!!");
}

// A save that is still writing is not a leftover: a second save beside it
// (here in the same process, as from another) leaves its new file alone.
TEST_F(PosixFileSystemTest, ReplacementLeavesTheNewFileOfASaveInProgress) {
  Write("Config.qlm", "old!!");
  std::unique_ptr<platform::ReplacementFile> first;
  ASSERT_TRUE(files_.BeginReplace("Config.qlm", first).Ok());
  ASSERT_TRUE(first->Write(AsBytes("one!!")).Ok());
  EXPECT_TRUE(Replace(files_, "Config.qlm", "two!!").Ok());
  EXPECT_EQ(Names().size(), 2u);  // Config.qlm and the first save's new file
  EXPECT_TRUE(first->Commit().Ok());
  EXPECT_EQ(Read("Config.qlm"), "one!!");
  EXPECT_EQ(Names(), (std::set<std::string>{"Config.qlm"}));
}

// A real file size limit, with SIGXFSZ ignored as the terminal console does:
// the write fails with its own code and reason, every later write and the
// commit fail alike once the limit is lifted, and the old file stays.
TEST_F(PosixFileSystemTest, ReplacementUnderAFileSizeLimit) {
  Write("Config.qlm", "old!!");
  struct sigaction ignore = {}, previousAction = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  rlimit previousLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  std::unique_ptr<platform::ReplacementFile> file;
  ASSERT_TRUE(files_.BeginReplace("Config.qlm", file).Ok());
  rlimit none = previousLimit;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  const Status failed = file->Write(AsBytes("NEW!!"));
  ::setrlimit(RLIMIT_FSIZE, &previousLimit);
  ::sigaction(SIGXFSZ, &previousAction, nullptr);
  EXPECT_EQ(failed.code, EFBIG);
  EXPECT_EQ(failed.reason, std::strerror(EFBIG));
  for (const Status& later : {file->Write(AsBytes("NEW!!")), file->Write({}), file->WriteByte('x'),
                              file->Finish(), file->Commit()}) {
    EXPECT_EQ(later.code, EFBIG);
    EXPECT_EQ(later.reason, failed.reason);
  }
  EXPECT_EQ(Read("Config.qlm"), "old!!");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

TEST_F(PosixFileSystemTest, BulkWritesKeepTheRulesOfSingleBytes) {
  // Every byte value, more than a pipe or a page holds, so that the bulk write
  // may take several system calls.
  std::string big;
  for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7);
  Write("Config.qlm", "old");
  std::unique_ptr<platform::ReplacementFile> file;
  ASSERT_TRUE(files_.BeginReplace("Config.qlm", file).Ok());
  EXPECT_TRUE(file->Write(AsBytes(big)).Ok());
  EXPECT_TRUE(file->Write({}).Ok());
  EXPECT_TRUE(file->WriteByte('!').Ok());
  ASSERT_TRUE(file->Commit().Ok());
  EXPECT_EQ(Read("Config.qlm"), big + "!");
  // Over: every later call fails, and letting it go changes nothing.
  EXPECT_EQ(file->WriteByte('x').code, platform::FileErrorCode(EBADF));
  EXPECT_EQ(file->Commit().code, platform::FileErrorCode(EBADF));
  file.reset();
  EXPECT_EQ(Read("Config.qlm"), big + "!");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

// What a signal handler calls: the new file of the replacement under way goes.
TEST_F(PosixFileSystemTest, PendingReplacementIsRemovedForASignal) {
  Write("Config.qlm", "old!!");
  platform::RemovePendingReplacementFile();  // none under way: nothing happens
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
  std::unique_ptr<platform::ReplacementFile> file;
  ASSERT_TRUE(files_.BeginReplace("Config.qlm", file).Ok());
  EXPECT_TRUE(file->WriteByte('x').Ok());
  EXPECT_EQ(Names().size(), 2u);
  platform::RemovePendingReplacementFile();
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
  file.reset();

  // After a commit nothing is pending any more: the new file stays in place.
  EXPECT_TRUE(Replace(files_, "Config.qlm", "NEW!!").Ok());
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
TEST_F(PosixFileSystemTest, ReplacementPermissionsForAnOrdinaryUser) {
  fs::permissions(dir_, fs::perms::all);
  fs::create_directory("open");
  fs::create_directory("shut");
  Write("open/Config.qlm", "old!!");
  Write("shut/Config.qlm", "old!!");
  fs::permissions("open", fs::perms::all);
  fs::permissions("open/Config.qlm", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions("shut", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions("shut/Config.qlm", fs::perms::all);
  const auto begin = [this](const char* name) -> int {
    std::unique_ptr<platform::ReplacementFile> file;
    return files_.BeginReplace(name, file).code;  // abandoned at once
  };
  EXPECT_EQ(AsOrdinaryUser([&] { return begin("open/Config.qlm"); }), platform::kAccessDenied);
  EXPECT_EQ(AsOrdinaryUser([&] { return begin("shut/Config.qlm"); }), platform::kAccessDenied);
  EXPECT_EQ(begin("open/Config.qlm"), platform::kAccessDenied);
  if (::geteuid() == 0) {
    EXPECT_TRUE(Replace(files_, "shut/Config.qlm", "NEW!!").Ok());
  } else {
    std::cout << "note: not the superuser, so its case is not tried\n";
  }
  EXPECT_EQ(Read("open/Config.qlm"), "old!!");
  EXPECT_EQ(std::distance(fs::directory_iterator("open"), fs::directory_iterator()), 1);
}

TEST_F(PosixFileSystemTest, AbandonRemovesTheNewFile) {
  Write("Config.qlm", "old");
  std::unique_ptr<platform::ReplacementFile> file;
  ASSERT_TRUE(files_.BeginReplace("Config.qlm", file).Ok());
  EXPECT_TRUE(file->WriteByte('x').Ok());
  EXPECT_EQ(Names().size(), 2u);
  file.reset();
  EXPECT_EQ(Read("Config.qlm"), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"Config.qlm"});
}

}  // namespace
