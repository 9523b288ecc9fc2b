#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>
#include <utility>
#include <vector>

#include "platform/pending_replacement.h"

namespace platform {
namespace {

// The errno now in force, and its status; a failure that left errno 0 counts
// as an I/O error rather than as success.
int ErrnoNow() { return errno != 0 ? errno : EIO; }
Status LastErrorStatus() { return ErrnoStatus(ErrnoNow()); }

bool StatName(const std::string& name, struct stat& st) { return ::stat(name.c_str(), &st) == 0; }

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

// A descriptor, closed when it goes. AT_FDCWD (and -1) is never closed.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// How a name on the way is looked at without following it, and how a
// directory on the way is held. With O_PATH the descriptor is of the very
// entry that was looked at: its owner, its type and (for a link) its text all
// come from that one inode, whatever is renamed over the name meanwhile.
#ifdef O_PATH
constexpr int kHoldFlags = O_PATH | O_CLOEXEC;
#else
constexpr int kHoldFlags = O_RDONLY | O_CLOEXEC;
#endif

// The attributes of `part` in `directory`, not followed; `held` keeps it open
// where the system can hold an entry without opening what it is. 0 or an errno.
int LookAt(int directory, const std::string& part, Descriptor& held, struct stat& st) {
#ifdef O_PATH
  held = Descriptor(::openat(directory, part.c_str(), kHoldFlags | O_NOFOLLOW));
  if (held.Get() < 0) return ErrnoNow();
  return ::fstat(held.Get(), &st) == 0 ? 0 : ErrnoNow();
#else
  (void)held;
  return ::fstatat(directory, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : ErrnoNow();
#endif
}

// The text of the link `part` in `directory`, looked at as `st`.
Status ReadLinkText(int directory, const std::string& part, const Descriptor& held,
                    const struct stat& st, std::string& text) {
  char link[PATH_MAX];
#ifdef O_PATH
  (void)directory;
  (void)part;
  (void)st;
  const ssize_t n = ::readlinkat(held.Get(), "", link, sizeof link);
#else
  (void)held;
  const ssize_t n = ::readlinkat(directory, part.c_str(), link, sizeof link);
  // Without a descriptor of the link itself, the text counts only if the name
  // is still the link that was looked at (and whose owner was checked).
  struct stat again;
  if (n >= 0 && (::fstatat(directory, part.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
                 !S_ISLNK(again.st_mode) || again.st_dev != st.st_dev ||
                 again.st_ino != st.st_ino || again.st_uid != st.st_uid))
    return ErrnoStatus(EAGAIN);
#endif
  if (n < 0) return LastErrorStatus();
  if (static_cast<std::size_t>(n) == sizeof link) return ErrnoStatus(ENAMETOOLONG);
  text.assign(link, static_cast<std::size_t>(n));
  return {};
}

// The directory `part` of `directory`, looked at as a directory, held for the
// next step; never through a link (those are followed by the walk itself).
Descriptor EnterDirectory(int directory, const std::string& part, Descriptor held) {
#ifdef O_PATH
  (void)directory;
  (void)part;
  return held;
#else
  (void)held;
  return Descriptor(::openat(directory, part.c_str(), kHoldFlags | O_DIRECTORY | O_NOFOLLOW));
#endif
}

// The name of the user, or "" where the system has none.
std::string UserName(uid_t uid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 1024);
  for (;;) {
    passwd entry;
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr && found->pw_name != nullptr ? found->pw_name : "";
  }
}

// Pushes the parts of a path, last first, onto `parts` (a stack: the next
// part to walk is at its back). Empty parts, as of "a//b" or "a/", are none.
void PushParts(std::string_view path, std::vector<std::string>& parts) {
  std::vector<std::string> forward;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) forward.emplace_back(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  for (auto it = forward.rbegin(); it != forward.rend(); ++it) parts.push_back(std::move(*it));
}

// Where a name leads: the directory of its last part, held open, and that
// part's name in it, which is not a link (or, when it does not exist, the
// name a new file would take).
struct Destination {
  Descriptor directory{AT_FDCWD};
  std::string base;
  bool exists = false;
  struct stat st {};  // when it exists
};

// Walks `name` part by part from the current directory (or the root), the
// way the system resolves it, but following each symbolic link itself (with
// `ownLinksOnly`, only a link of the running user or of the superuser). Every part is looked
// at without following it and entered through a descriptor, so no link is
// followed that was not looked at; what is met after the walk is opened or
// renamed relative to the directory held, never by its name from the top.
Status Walk(std::string_view name, bool ownLinksOnly, Destination& out) {
  std::vector<std::string> parts;
  Descriptor directory(AT_FDCWD);
  std::string where;  // the directory walked so far, as text for a reason
  // The parts of `path` are walked next, from the root when it begins there.
  auto walkNext = [&](std::string_view path) -> Status {
    PushParts(path, parts);
    if (parts.empty()) parts.emplace_back(".");
    if (path.starts_with('/')) {
      directory = Descriptor(::open("/", kHoldFlags | O_DIRECTORY));
      if (directory.Get() < 0) return LastErrorStatus();
      where = "/";
    }
    return {};
  };
  if (Status status = walkNext(name); !status.Ok()) return status;
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.back());
    parts.pop_back();
    const bool last = parts.empty();
    Descriptor held;
    struct stat st;
    if (const int error = LookAt(directory.Get(), part, held, st); error != 0) {
      if (error != ENOENT || !last) return ErrnoStatus(error);
      out.directory = std::move(directory);
      out.base = part;
      out.exists = false;
      return {};
    }
    if (S_ISLNK(st.st_mode)) {
      if (ownLinksOnly && !LinkIsFollowed(st.st_uid, ::geteuid()))
        return UntrustedLinkStatus(links == 0 && last, where + part, st.st_uid,
                                   UserName(st.st_uid));
      if (++links > kMostLinksFollowed) return ErrnoStatus(ELOOP);
      std::string text;
      if (Status status = ReadLinkText(directory.Get(), part, held, st, text); !status.Ok())
        return status;
      if (text.empty()) return ErrnoStatus(ENOENT);
      if (Status status = walkNext(text); !status.Ok()) return status;
      continue;
    }
    if (last) {
      // "name/" asks for a directory, as it does of the system.
      if (name.ends_with('/') && !S_ISDIR(st.st_mode)) return ErrnoStatus(ENOTDIR);
      out.directory = std::move(directory);
      out.base = part;
      out.exists = true;
      out.st = st;
      return {};
    }
    if (!S_ISDIR(st.st_mode)) return ErrnoStatus(ENOTDIR);
    Descriptor next = EnterDirectory(directory.Get(), part, std::move(held));
    if (next.Get() < 0) return LastErrorStatus();
    directory = std::move(next);
    where += part + "/";
  }
  return ErrnoStatus(ENOENT);  // not reached: the last part always ends the walk
}

bool IsMkstempSuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes the regular files `.BASE.XXXXXX` (BASE in any letter case) in
// `directory`: new files of replacements whose process was killed outright.
void RemoveLeftoverReplacements(int directory, const std::string& base) {
  Descriptor listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.Get() < 0) return;
  DIR* dir = ::fdopendir(listing.Get());
  if (dir == nullptr) return;
  listing.Release();  // closedir closes it
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (entryName.size() != base.size() + 8 || entryName[0] != '.' ||
        entryName[base.size() + 1] != '.' ||
        !SameNameIgnoringCase(entryName.substr(1, base.size()), base) ||
        !IsMkstempSuffix(entryName.substr(base.size() + 2)))
      continue;
    leftovers.emplace_back(entryName);
  }
  ::closedir(dir);
  // A new file whose lock can be taken has no living writer: another save
  // beside this one, in this process or another, keeps its own.
  for (const std::string& leftover : leftovers) {
    const Descriptor fd(
        ::openat(directory, leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) continue;
    struct stat st;
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(directory, leftover.c_str(), 0);
  }
}

// Makes the new file `name` in `directory`, its last six characters replaced
// by letters and digits until the name is one no entry has (as mkstemp does,
// but in a directory that is held, not named): private, and never through a
// link. The descriptor, or -1 with errno set.
int MakeNewFile(int directory, std::string& name) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x =
        static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
      name[i] = kDigits[x % 62];
      x /= 62;
    }
    const int fd =
        ::openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

class PosixReplacementFile final : public ReplacementFile {
 public:
  // The new file `tempName` and the old one `targetName` are both names in
  // `directory`, which the replacement holds until it is over.
  PosixReplacementFile(int fd, Descriptor&& directory, std::string tempName, std::string targetName,
                       int lockFd)
      : fd_(fd),
        directory_(std::move(directory)),
        tempName_(std::move(tempName)),
        targetName_(std::move(targetName)),
        lockFd_(lockFd) {}
  PosixReplacementFile(const PosixReplacementFile&) = delete;
  PosixReplacementFile& operator=(const PosixReplacementFile&) = delete;

  // Abandons: the new file is removed, the old one untouched.
  ~PosixReplacementFile() override {
    if (over_) return;
    if (fd_ >= 0) ::close(fd_);
    ::unlinkat(directory_.Get(), tempName_.c_str(), 0);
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

  // The rename puts the new file under the old one's name in the directory
  // held: it replaces that entry and follows nothing.
  Status Commit() override {
    if (over_) return ErrnoStatus(EBADF);
    Status status = Finish();
    if (status.Ok() &&
        ::renameat(directory_.Get(), tempName_.c_str(), directory_.Get(), targetName_.c_str()) != 0)
      status = LastErrorStatus();
    if (!status.Ok()) ::unlinkat(directory_.Get(), tempName_.c_str(), 0);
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
  Descriptor directory_;
  std::string tempName_;
  std::string targetName_;
  int lockFd_;         // holds the new file's lock until it is renamed or removed
  Status failure_;     // the first write or finish failure; Commit then refuses
  bool over_ = false;  // committed or abandoned
};

}  // namespace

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

Status OpenRegularFile(int directory, const char* name, int flags, unsigned mode, int& fd,
                       struct stat& st) {
  do {
    fd = ::openat(directory, name, flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastErrorStatus();
  Status status;
  if (::fstat(fd, &st) != 0) status = LastErrorStatus();
  if (status.Ok()) status = RefuseUnlessRegular(st);
  if (status.Ok() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == -1)
    status = LastErrorStatus();
  if (!status.Ok()) {
    ::close(fd);
    fd = -1;
  }
  return status;
}

std::optional<std::string> PosixFileSystem::ResolveNameCase(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  struct stat st;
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
    if (StatName(candidate, st)) best = std::move(candidate);
  }
  ::closedir(dir);
  return best;
}

Status PosixFileSystem::OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file,
                                 LinkRule links) const {
  file.reset();
  // A name that exists in no spelling is walked as written, so that the
  // operating system's own reason (no such file, no such directory) comes back.
  // Looked at before it is opened: opening a device may have effects of its own.
  const std::string path = ResolveNameCase(name).value_or(std::string(name));
  if (path.empty()) return ErrnoStatus(ENOENT);
  Destination destination;
  if (Status status = Walk(path, links == LinkRule::kOwnLinksOnly, destination); !status.Ok())
    return status;
  if (!destination.exists) return ErrnoStatus(ENOENT);
  if (Status status = RefuseUnlessRegular(destination.st); !status.Ok()) return status;
  // Without blocking, in the directory the walk reached, not through a link
  // (one put there since the walk fails the open), and checked again on what
  // was opened, in case the name was replaced in between.
  int fd;
  struct stat st;
  if (Status status = OpenRegularFile(destination.directory.Get(), destination.base.c_str(),
                                      O_RDONLY | O_NOCTTY | O_NOFOLLOW, 0, fd, st);
      !status.Ok())
    return status;
  file.reset(new (std::nothrow) PosixReadFile(fd, static_cast<std::uint64_t>(st.st_size)));
  if (file != nullptr) return {};
  ::close(fd);
  return ErrnoStatus(ENOMEM);
}

// The walk of a read and of a replacement, which look up the name so too.
std::optional<FileIdentity> PosixFileSystem::IdentityOf(std::string_view name) const {
  const std::string path = ResolveNameCase(name).value_or(std::string(name));
  if (path.empty()) return std::nullopt;
  Destination destination;
  if (!Walk(path, false, destination).Ok() || !destination.exists) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(destination.st.st_dev),
                      static_cast<std::uint64_t>(destination.st.st_ino)};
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
  Destination destination;
  if (Status status = Walk(ResolveNameCase(name).value_or(std::string(name)), true, destination);
      !status.Ok())
    return status;
  const struct stat& st = destination.st;
  if (destination.exists) {
    if (Status status = RefuseUnlessRegular(st); !status.Ok()) return status;
    // A file without any write permission is not replaced, whoever asks.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return {kAccessDenied, "is read-only"};
  }
  const int directory = destination.directory.Get();
  RemoveLeftoverReplacements(directory, destination.base);

  std::string temp = "." + destination.base + ".XXXXXX";
  if (temp.size() > NAME_MAX) return ErrnoStatus(ENAMETOOLONG);
  // No signal between creating the file and noting its name for the handlers.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const int fd = MakeNewFile(directory, temp);
  const int savedErrno = errno;
  if (fd >= 0) NotePendingReplacement(directory, temp);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) return ErrnoStatus(savedErrno);
  // The lock lives in a second descriptor, which stays open after the file
  // is closed for the rename.
  ::flock(fd, LOCK_EX | LOCK_NB);
  const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // The new file is private; the replacement keeps the old file's
  // permissions, or gets those of a newly created file.
  mode_t mode;
  if (destination.exists) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  file.reset(new (std::nothrow) PosixReplacementFile(fd, std::move(destination.directory), temp,
                                                     destination.base, lockFd));
  if (file == nullptr) {
    ::close(fd);
    if (lockFd >= 0) ::close(lockFd);
    ::unlinkat(directory, temp.c_str(), 0);
    ForgetPendingReplacement();
    return ErrnoStatus(ENOMEM);
  }
  return {};
}

}  // namespace platform
