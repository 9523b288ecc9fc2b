#include "platform/file_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <variant>

namespace platform {

// A descriptor of a file on disk, or the bytes of a file in memory.
struct ReadFile {
  std::variant<int, std::span<const std::uint8_t>> source;
};

struct ReplacementFile {
  int fd = -1;
  std::string tempName;
  std::string targetName;
  std::uint16_t failure = 0;  // the first write error; Commit then refuses
};

namespace {

FileFaults faults;

// The code of the errno now in force; a failure that left errno 0 counts as
// an I/O error rather than as success.
std::uint16_t LastErrorCode() { return FileErrorCode(errno != 0 ? errno : EIO); }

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

std::optional<std::string> ResolveNameCase(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string asWritten(name);
  struct stat st;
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
    if (StatName(candidate, st)) best = std::move(candidate);
  }
  ::closedir(dir);
  return best;
}

bool FileAttributesExist(std::string_view name) { return ResolveNameCase(name).has_value(); }

std::uint16_t OpenReadFile(std::string_view name, ReadFile*& out) {
  out = nullptr;
  // A name that exists in no spelling is opened as written, so that the
  // operating system's own reason (no such file, no such directory) comes back.
  const std::string path = ResolveNameCase(name).value_or(std::string(name));
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastErrorCode();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const std::uint16_t code = LastErrorCode();
    ::close(fd);
    return code;
  }
  // Opening a directory for reading succeeds here, where DOS refused it.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  out = new (std::nothrow) ReadFile{fd};
  if (out == nullptr) {
    ::close(fd);
    return FileErrorCode(ENOMEM);
  }
  return 0;
}

std::uint16_t ReadFileAt(ReadFile* file, std::uint32_t offset, void* buffer, std::uint32_t size,
                         std::uint32_t& got) {
  got = 0;
  if (file == nullptr) return FileErrorCode(EBADF);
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
  return out == nullptr ? FileErrorCode(ENOMEM) : 0;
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

std::uint16_t BeginReplaceFile(std::string_view name, ReplacementFile*& out) {
  out = nullptr;
  if (faults.beginReplaceErrno != 0) return FileErrorCode(faults.beginReplaceErrno);
  if (name.empty()) return kFileNotFound;
  std::string target = ResolveNameCase(name).value_or(std::string(name));
  const std::string_view prefix = DirectoryPrefix(target);
  std::string temp = std::string(prefix) + "." + target.substr(prefix.size()) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return LastErrorCode();
  // mkstemp makes the file private; the replacement keeps the old file's
  // permissions, or gets those of a newly created file.
  struct stat st;
  mode_t mode;
  if (StatName(target, st)) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  out = new (std::nothrow) ReplacementFile{fd, temp, std::move(target), 0};
  if (out == nullptr) {
    ::close(fd);
    ::unlink(temp.c_str());
    return FileErrorCode(ENOMEM);
  }
  return 0;
}

std::uint16_t WriteReplacementByte(ReplacementFile* file, std::uint8_t byte) {
  if (file == nullptr) return FileErrorCode(EBADF);
  if (file->failure != 0) return file->failure;
  if (faults.writeErrno != 0) return file->failure = FileErrorCode(faults.writeErrno);
  for (;;) {
    const ssize_t n = ::write(file->fd, &byte, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    return file->failure = (n < 0 ? LastErrorCode() : FileErrorCode(ENOSPC));
  }
}

std::uint16_t CommitReplaceFile(ReplacementFile*& file) {
  if (file == nullptr) return FileErrorCode(EBADF);
  std::uint16_t code = file->failure;
  if (code == 0 && faults.commitErrno != 0) code = FileErrorCode(faults.commitErrno);
  if (code == 0 && ::fsync(file->fd) != 0) code = LastErrorCode();
  if (::close(file->fd) != 0 && code == 0) code = LastErrorCode();
  if (code == 0 && ::rename(file->tempName.c_str(), file->targetName.c_str()) != 0)
    code = LastErrorCode();
  if (code != 0) ::unlink(file->tempName.c_str());
  delete file;
  file = nullptr;
  return code;
}

void AbandonReplaceFile(ReplacementFile*& file) {
  if (file == nullptr) return;
  ::close(file->fd);
  ::unlink(file->tempName.c_str());
  delete file;
  file = nullptr;
}

FileFaults& FileFaultsForTesting() { return faults; }

}  // namespace platform
