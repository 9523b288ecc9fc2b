#include "platform/file_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <variant>
#include <vector>

namespace platform {

// A descriptor of a file on disk, or the bytes of a file in memory.
struct ReadFile {
  std::variant<int, std::span<const std::uint8_t>> source;
};

struct ReplacementFile {
  int fd = -1;  // -1 once finished
  std::string tempName;
  std::string targetName;
  std::uint16_t failure = 0;  // the first write or finish error; Commit then refuses
  int lockFd = -1;            // holds the new file's lock until it is renamed or removed
};

namespace {

FileFaults faults;
std::string lastFailureReason;

// The new file of the replacement under way, for the signal handlers: the
// name is complete before `pendingSet` says so, and is not changed while it does.
char pendingName[PATH_MAX];
volatile std::sig_atomic_t pendingSet = 0;

// Records the reason of a failure and gives back its code.
std::uint16_t Fail(std::uint16_t code, std::string reason) {
  lastFailureReason = std::move(reason);
  return code;
}

std::uint16_t FailWithErrno(int errnoValue) {
  return Fail(FileErrorCode(errnoValue), std::strerror(errnoValue));
}

// The code of the errno now in force; a failure that left errno 0 counts as
// an I/O error rather than as success.
std::uint16_t LastErrorCode() { return FailWithErrno(errno != 0 ? errno : EIO); }

// Anything but a regular file is refused, as DOS refused a directory or a
// device: reading it could block for good (a FIFO) or never end (/dev/zero).
std::uint16_t RefuseUnlessRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                                            : "something else";
  return Fail(kAccessDenied, std::string("is ") + kind + ", not a regular file");
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool StatName(const std::string& name, struct stat& st) { return ::stat(name.c_str(), &st) == 0; }

// The directory part of a name, its separator included ("" for a bare name).
std::string_view DirectoryPrefix(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

}  // namespace

std::uint16_t FileErrorCode(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return 0;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    case EIO:
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return kDriveNotReady;
    default:
      return static_cast<std::uint16_t>(errnoValue);
  }
}

namespace {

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
    if (!SameIgnoringAsciiCase(entryName, base)) continue;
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

}  // namespace

std::optional<std::string> ResolveNameCase(std::string_view name) {
  struct stat st;
  return ResolveNameCaseWithStat(name, st);
}

bool FileAttributesExist(std::string_view name) { return ResolveNameCase(name).has_value(); }

std::uint16_t OpenReadFile(std::string_view name, ReadFile*& out) {
  out = nullptr;
  // A name that exists in no spelling is opened as written, so that the
  // operating system's own reason (no such file, no such directory) comes back.
  // Looked at before it is opened: opening a device may have effects of its own.
  struct stat st;
  const std::optional<std::string> found = ResolveNameCaseWithStat(name, st);
  const std::string path = found.value_or(std::string(name));
  if (!found && ::stat(path.c_str(), &st) != 0) return LastErrorCode();
  if (const std::uint16_t code = RefuseUnlessRegular(st); code != 0) return code;
  // Without blocking, and checked again on what was opened, in case the name
  // was replaced in between.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastErrorCode();
  std::uint16_t code = 0;
  if (::fstat(fd, &st) != 0) code = LastErrorCode();
  if (code == 0) code = RefuseUnlessRegular(st);
  if (code == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == -1)
    code = LastErrorCode();
  if (code == 0) {
    out = new (std::nothrow) ReadFile{fd};
    if (out == nullptr) code = FailWithErrno(ENOMEM);
  }
  if (code != 0) ::close(fd);
  return code;
}

std::uint16_t ReadFileAt(ReadFile* file, std::uint32_t offset, void* buffer, std::uint32_t size,
                         std::uint32_t& got) {
  got = 0;
  if (file == nullptr) return FailWithErrno(EBADF);
  auto* bytes = static_cast<unsigned char*>(buffer);
  if (const auto* memory = std::get_if<std::span<const std::uint8_t>>(&file->source)) {
    const std::span<const std::uint8_t> contents = *memory;
    if (offset >= contents.size()) return 0;  // at or past the end
    got = static_cast<std::uint32_t>(std::min<std::size_t>(size, contents.size() - offset));
    if (got > 0) std::memcpy(bytes, contents.data() + offset, got);
    return 0;
  }
  const int fd = std::get<int>(file->source);
  while (got < size) {
    const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(offset) + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastErrorCode();
    }
    if (n == 0) break;  // end of file
    got += static_cast<std::uint32_t>(n);
  }
  return 0;
}

std::uint16_t OpenMemoryReadFile(std::span<const std::uint8_t> bytes, ReadFile*& out) {
  out = new (std::nothrow) ReadFile{bytes};
  return out == nullptr ? FailWithErrno(ENOMEM) : 0;
}

std::uint16_t CloseReadFile(ReadFile*& file) {
  if (file == nullptr) return 0;
  const int* fd = std::get_if<int>(&file->source);
  const int result = fd != nullptr ? ::close(*fd) : 0;
  const std::uint16_t code = result == 0 ? 0 : LastErrorCode();
  delete file;
  file = nullptr;
  return code;
}

std::optional<std::uint32_t> FreeSpaceOfCurrentDirectory() {
  if (faults.freeSpace) return *faults.freeSpace;
  struct statvfs vfs;
  if (::statvfs(".", &vfs) != 0) return std::nullopt;
  const unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  return bytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(bytes);
}

namespace {

constexpr int kMostLinksFollowed = 40;

// Where a replacement of `name` goes: the name after the letter-case rule,
// with symbolic links followed (a dangling one to the name it leads to).
// Sets `exists` and `st` when a file is there. 0 or an error code.
std::uint16_t ReplacementTarget(std::string_view name, std::string& target, bool& exists,
                                struct stat& st) {
  target = ResolveNameCase(name).value_or(std::string(name));
  for (int links = 0; links <= kMostLinksFollowed; ++links) {
    if (::lstat(target.c_str(), &st) != 0) {
      exists = false;
      return errno == ENOENT ? 0 : LastErrorCode();
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n < 0) return LastErrorCode();
    if (static_cast<std::size_t>(n) == sizeof link) return FailWithErrno(ENAMETOOLONG);
    const std::string_view leadsTo(link, static_cast<std::size_t>(n));
    target = leadsTo.starts_with('/') ? std::string(leadsTo)
                                      : std::string(DirectoryPrefix(target)) + std::string(leadsTo);
  }
  return FailWithErrno(ELOOP);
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
        !SameIgnoringAsciiCase(entryName.substr(1, base.size()), base) ||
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

// Lets other saves take the new file for a leftover once it is gone.
void ReleaseReplacementLock(ReplacementFile* file) {
  if (file->lockFd >= 0) ::close(file->lockFd);
  file->lockFd = -1;
}

void ForgetPendingReplacement() { pendingSet = 0; }

}  // namespace

std::uint16_t BeginReplaceFile(std::string_view name, ReplacementFile*& out) {
  out = nullptr;
  if (faults.beginReplaceErrno != 0) return FailWithErrno(faults.beginReplaceErrno);
  if (name.empty()) return FailWithErrno(ENOENT);
  std::string target;
  bool exists = false;
  struct stat st;
  if (const std::uint16_t code = ReplacementTarget(name, target, exists, st); code != 0)
    return code;
  if (exists) {
    if (const std::uint16_t code = RefuseUnlessRegular(st); code != 0) return code;
    // As on DOS, a file marked read-only is not replaced, whoever asks.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      return Fail(kAccessDenied, "is read-only");
  }
  RemoveLeftoverReplacements(target);

  const std::string_view prefix = DirectoryPrefix(target);
  std::string temp = std::string(prefix) + "." + target.substr(prefix.size()) + ".XXXXXX";
  if (temp.size() >= sizeof pendingName) return FailWithErrno(ENAMETOOLONG);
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
  if (fd < 0) return FailWithErrno(savedErrno);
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
  out = new (std::nothrow) ReplacementFile{fd, temp, std::move(target), 0, lockFd};
  if (out == nullptr) {
    ::close(fd);
    if (lockFd >= 0) ::close(lockFd);
    ::unlink(temp.c_str());
    ForgetPendingReplacement();
    return FailWithErrno(ENOMEM);
  }
  return 0;
}

std::uint16_t WriteReplacementByte(ReplacementFile* file, std::uint8_t byte) {
  return WriteReplacementBytes(file, std::span(&byte, 1));
}

std::uint16_t WriteReplacementBytes(ReplacementFile* file, std::span<const std::uint8_t> bytes) {
  if (file == nullptr || file->fd < 0) return FailWithErrno(EBADF);
  if (file->failure != 0 || bytes.empty()) return file->failure;
  if (faults.writeErrno != 0) return file->failure = FailWithErrno(faults.writeErrno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(file->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing means a full disk.
    if (n <= 0) return file->failure = (n < 0 ? LastErrorCode() : FailWithErrno(ENOSPC));
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

std::uint16_t FinishReplacementFile(ReplacementFile* file) {
  if (file == nullptr) return FailWithErrno(EBADF);
  if (file->fd < 0) return file->failure;
  std::uint16_t code = file->failure;
  if (code == 0 && faults.finishErrno != 0) code = FailWithErrno(faults.finishErrno);
  if (code == 0 && ::fsync(file->fd) != 0) code = LastErrorCode();
  if (::close(file->fd) != 0 && code == 0) code = LastErrorCode();
  file->fd = -1;
  return file->failure = code;
}

std::uint16_t CommitReplaceFile(ReplacementFile*& file) {
  if (file == nullptr) return FailWithErrno(EBADF);
  std::uint16_t code = FinishReplacementFile(file);
  if (code == 0 && faults.commitErrno != 0) code = FailWithErrno(faults.commitErrno);
  if (code == 0 && ::rename(file->tempName.c_str(), file->targetName.c_str()) != 0)
    code = LastErrorCode();
  if (code != 0) ::unlink(file->tempName.c_str());
  ReleaseReplacementLock(file);
  ForgetPendingReplacement();
  delete file;
  file = nullptr;
  return code;
}

void AbandonReplaceFile(ReplacementFile*& file) {
  if (file == nullptr) return;
  if (file->fd >= 0) ::close(file->fd);
  ::unlink(file->tempName.c_str());
  ReleaseReplacementLock(file);
  ForgetPendingReplacement();
  delete file;
  file = nullptr;
}

void RemovePendingReplacementFile() {
  if (pendingSet == 0) return;
  const int savedErrno = errno;
  ::unlink(pendingName);
  errno = savedErrno;
}

const std::string& LastFileFailureReason() { return lastFailureReason; }

FileFaults& FileFaultsForTesting() { return faults; }

}  // namespace platform
