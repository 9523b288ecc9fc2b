#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace platform {
namespace {

// The new file of the replacement under way, for the signal handlers: the
// name is complete before `pendingSet` says so, and is not changed while it does.
char pendingName[PATH_MAX];
volatile std::sig_atomic_t pendingSet = 0;

// The status of the errno now in force; a failure that left errno 0 counts as
// an I/O error rather than as success.
Status LastErrorStatus() { return ErrnoStatus(errno != 0 ? errno : EIO); }

// Anything but a regular file is refused: reading it could block for good (a
// FIFO) or never end (/dev/zero), and it cannot be replaced by a renamed file.
Status RefuseUnlessRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                                            : "something else";
  return {kAccessDenied, std::string("is ") + kind + ", not a regular file"};
}

bool StatName(const std::string& name, struct stat& st) { return ::stat(name.c_str(), &st) == 0; }

// ResolveNameCase, with the attributes of the name it finds in `st`.
std::optional<std::string> ResolveNameCaseWithStat(std::string_view name, struct stat& st) {
  if (name.empty()) return std::nullopt;
  std::string asWritten(name);
  if (StatName(asWritten, st)) return asWritten;

  const std::string_view prefix = DirectoryPrefix(name);
  const std::string_view base = name.substr(prefix.size());
  if (base.empty()) return std::nullopt;
  const std::string directory = prefix.empty() ? std::string(".") : std::string(prefix);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  // Of several entries that differ from the name only in case, the first in
  // byte order is taken, so the answer does not depend on the directory's order.
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (!SameNameIgnoringCase(entryName, base)) continue;
    if (best && entryName >= std::string_view(*best).substr(prefix.size())) continue;
    std::string candidate = std::string(prefix) + std::string(entryName);
    struct stat candidateStat;
    if (StatName(candidate, candidateStat)) {
      best = std::move(candidate);
      st = candidateStat;
    }
  }
  ::closedir(dir);
  return best;
}

class PosixReadFile final : public ReadableFile {
 public:
  PosixReadFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixReadFile() override { ::close(fd_); }  // an error from closing is of no interest here
  PosixReadFile(const PosixReadFile&) = delete;
  PosixReadFile& operator=(const PosixReadFile&) = delete;

  Status ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size,
                std::uint32_t& got) const override {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < size) {
      const ssize_t n = ::pread(fd_, bytes + got, size - got, static_cast<off_t>(offset) + got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastErrorStatus();
      }
      if (n == 0) break;  // end of file
      got += static_cast<std::uint32_t>(n);
    }
    return {};
  }

  std::uint64_t Size() const override { return size_; }

 private:
  int fd_;
  std::uint64_t size_;  // as fstat gave it at the opening
};

constexpr int kMostLinksFollowed = 40;

// Where a replacement of `name` goes: the name after the letter-case rule,
// with symbolic links followed (a dangling one to the name it leads to).
// Sets `exists` and `st` when a file is there.
Status ReplacementTarget(const PosixFileSystem& files, std::string_view name, std::string& target,
                         bool& exists, struct stat& st) {
  target = files.ResolveNameCase(name).value_or(std::string(name));
  for (int links = 0; links <= kMostLinksFollowed; ++links) {
    if (::lstat(target.c_str(), &st) != 0) {
      exists = false;
      return errno == ENOENT ? Status{} : LastErrorStatus();
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return {};
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n < 0) return LastErrorStatus();
    if (static_cast<std::size_t>(n) == sizeof link) return ErrnoStatus(ENAMETOOLONG);
    const std::string_view leadsTo(link, static_cast<std::size_t>(n));
    target = leadsTo.starts_with('/') ? std::string(leadsTo)
                                      : std::string(DirectoryPrefix(target)) + std::string(leadsTo);
  }
  return ErrnoStatus(ELOOP);
}

bool IsMkstempSuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes the regular files `.BASE.XXXXXX` (BASE in any letter case) beside
// the target: new files of replacements whose process was killed outright.
void RemoveLeftoverReplacements(const std::string& target) {
  const std::string_view prefix = DirectoryPrefix(target);
  const std::string_view base = std::string_view(target).substr(prefix.size());
  const std::string directory = prefix.empty() ? std::string(".") : std::string(prefix);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (entryName.size() != base.size() + 8 || entryName[0] != '.' ||
        entryName[base.size() + 1] != '.' ||
        !SameNameIgnoringCase(entryName.substr(1, base.size()), base) ||
        !IsMkstempSuffix(entryName.substr(base.size() + 2)))
      continue;
    leftovers.push_back(std::string(prefix) + std::string(entryName));
  }
  ::closedir(dir);
  // A new file whose lock can be taken has no living writer: another save
  // beside this one, in this process or another, keeps its own.
  for (const std::string& leftover : leftovers) {
    const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(leftover.c_str());
    ::close(fd);
  }
}

void ForgetPendingReplacement() { pendingSet = 0; }

class PosixReplacementFile final : public ReplacementFile {
 public:
  PosixReplacementFile(int fd, std::string tempName, std::string targetName, int lockFd)
      : fd_(fd),
        tempName_(std::move(tempName)),
        targetName_(std::move(targetName)),
        lockFd_(lockFd) {}
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;

  // Abandons: the new file is removed, the old one untouched.
  ~PosixReplacementFile() override {
    if (over_) return;
    if (fd_ >= 0) ::close(fd_);
    ::unlink(tempName_.c_str());
    End();
  }

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (over_ || fd_ < 0) return ErrnoStatus(EBADF);
    if (!failure_.Ok() || bytes.empty()) return failure_;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      // A write that takes nothing means a full disk.
      if (n <= 0) return failure_ = (n < 0 ? LastErrorStatus() : ErrnoStatus(ENOSPC));
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
  }

  Status Finish() override {
    if (over_) return ErrnoStatus(EBADF);
    if (fd_ < 0) return failure_;
    Status status = failure_;
    if (status.Ok() && ::fsync(fd_) != 0) status = LastErrorStatus();
    if (::close(fd_) != 0 && status.Ok()) status = LastErrorStatus();
    fd_ = -1;
    return failure_ = status;
  }

  Status Commit() override {
    if (over_) return ErrnoStatus(EBADF);
    Status status = Finish();
    if (status.Ok() && ::rename(tempName_.c_str(), targetName_.c_str()) != 0)
      status = LastErrorStatus();
    if (!status.Ok()) ::unlink(tempName_.c_str());
    End();
    return status;
  }

 private:
  // Lets other saves take the new file for a leftover once it is gone.
  void End() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    ForgetPendingReplacement();
    over_ = true;
  }

  int fd_;  // -1 once finished
  std::string tempName_;
  std::string targetName_;
  int lockFd_;         // holds the new file's lock until it is renamed or removed
  Status failure_;     // the first write or finish failure; Commit then refuses
  bool over_ = false;  // committed or abandoned
};

}  // namespace

std::optional<std::string> PosixFileSystem::ResolveNameCase(std::string_view name) const {
  struct stat st;
  return ResolveNameCaseWithStat(name, st);
}

Status PosixFileSystem::OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file) const {
  file.reset();
  // A name that exists in no spelling is opened as written, so that the
  // operating system's own reason (no such file, no such directory) comes back.
  // Looked at before it is opened: opening a device may have effects of its own.
  struct stat st;
  const std::optional<std::string> found = ResolveNameCaseWithStat(name, st);
  const std::string path = found.value_or(std::string(name));
  if (!found && ::stat(path.c_str(), &st) != 0) return LastErrorStatus();
  if (Status status = RefuseUnlessRegular(st); !status.Ok()) return status;
  // Without blocking, and checked again on what was opened, in case the name
  // was replaced in between.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastErrorStatus();
  Status status;
  if (::fstat(fd, &st) != 0) status = LastErrorStatus();
  if (status.Ok()) status = RefuseUnlessRegular(st);
  if (status.Ok() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == -1)
    status = LastErrorStatus();
  if (status.Ok()) {
    file.reset(new (std::nothrow) PosixReadFile(fd, static_cast<std::uint64_t>(st.st_size)));
    if (file == nullptr) status = ErrnoStatus(ENOMEM);
  }
  if (!status.Ok()) ::close(fd);
  return status;
}

std::optional<std::uint32_t> PosixFileSystem::FreeSpaceOfCurrentDirectory() const {
  struct statvfs vfs;
  if (::statvfs(".", &vfs) != 0) return std::nullopt;
  const unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  return bytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(bytes);
}

Status PosixFileSystem::BeginReplace(std::string_view name,
                                     std::unique_ptr<ReplacementFile>& file) {
  file.reset();
  if (name.empty()) return ErrnoStatus(ENOENT);
  std::string target;
  bool exists = false;
  struct stat st;
  if (Status status = ReplacementTarget(*this, name, target, exists, st); !status.Ok())
    return status;
  if (exists) {
    if (Status status = RefuseUnlessRegular(st); !status.Ok()) return status;
    // A file without any write permission is not replaced, whoever asks.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return {kAccessDenied, "is read-only"};
  }
  RemoveLeftoverReplacements(target);

  const std::string_view prefix = DirectoryPrefix(target);
  std::string temp = std::string(prefix) + "." + target.substr(prefix.size()) + ".XXXXXX";
  if (temp.size() >= sizeof pendingName) return ErrnoStatus(ENAMETOOLONG);
  // No signal between creating the file and noting its name for the handlers.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const int fd = ::mkstemp(temp.data());
  const int savedErrno = errno;
  if (fd >= 0) {
    std::memcpy(pendingName, temp.c_str(), temp.size() + 1);
    pendingSet = 1;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) return ErrnoStatus(savedErrno);
  // The lock lives in a second descriptor, which stays open after the file
  // is closed for the rename.
  ::flock(fd, LOCK_EX | LOCK_NB);
  const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // mkstemp makes the file private; the replacement keeps the old file's
  // permissions, or gets those of a newly created file.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  file.reset(new (std::nothrow) PosixReplacementFile(fd, temp, std::move(target), lockFd));
  if (file == nullptr) {
    ::close(fd);
    if (lockFd >= 0) ::close(lockFd);
    ::unlink(temp.c_str());
    ForgetPendingReplacement();
    return ErrnoStatus(ENOMEM);
  }
  return {};
}

void RemovePendingReplacementFile() {
  if (pendingSet == 0) return;
  const int savedErrno = errno;
  ::unlink(pendingName);
  errno = savedErrno;
}

}  // namespace platform
