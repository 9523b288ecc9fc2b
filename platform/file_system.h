// The file system as this program uses it: attributes of a name, reading a
// file at explicit offsets, the free space of the current directory's file
// system, and replacing a small file safely. PosixFileSystem is the system's
// own (posix_file_system.h); MemoryFileSystem keeps its files in memory
// (memory_file_system.h). Every failure is a Status (status.h).
//
// Letter case: a name is looked for as written first, then as a name in the
// same directory that differs only in letter case (the program's file names
// have fixed spellings; a file may be named in any case). Of several such
// names the first in byte order is taken.
//
// Symbolic links: a replacement, and a read that asks for it
// (LinkRule::kOwnLinksOnly), follow a link only when it belongs to the user
// the program runs as (its effective user) or to the superuser. Any other
// user's link, wherever it is met on the way to the file, is not followed:
// the open or the replacement is refused with kAccessDenied and a reason that
// names the link and its owner (UntrustedLinkStatus), and what the link leads
// to is neither read nor touched. So another user who can write to a
// directory cannot steer a save in it, or the read of a file the program
// keeps its own settings in, to a file of their choosing. Other reads (a
// play, a source) follow every link: reading one harms no file, and links
// between the folders of users who share their plays are common.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// A file opened for reading; closed when destroyed.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to `size` bytes at `offset`; `got` says how many came. A read
  // that ends early is not a failure here: compare `got`.
  virtual Status ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size,
                        std::uint32_t& got) const = 0;
  // Its size in bytes when it was opened.
  virtual std::uint64_t Size() const = 0;
};

// A read-only file whose contents are `bytes`, with no descriptor and no
// name. The bytes stay the caller's and must outlive the file.
class MemoryReadFile final : public ReadableFile {
 public:
  explicit MemoryReadFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Status ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size,
                std::uint32_t& got) const override;
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Replacing a file safely: the bytes go to a new file, which takes the old
// one's place only after the write and the flush succeeded. On any failure
// the old file stays whole and the new one is removed. Destroyed before
// Commit, the replacement is abandoned: the new file goes, the old one is
// untouched.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;
  // Writes all of `bytes`. After a failed write every later write and the
  // finish fail with the same status, so that a partly written file can never
  // replace the old one; no bytes write nothing and give the earlier failure,
  // if any.
  virtual Status Write(std::span<const std::uint8_t> bytes) = 0;
  Status WriteByte(std::uint8_t byte) { return Write(std::span(&byte, 1)); }
  // Flushes the bytes to the disk and closes the new file: success or the
  // failure of writing them out (the first failed write's, if any). A second
  // call only gives that result again.
  virtual Status Finish() = 0;
  // Puts the new file in place of the old one (finishing it first, if that
  // was not done). Either way the replacement is over afterwards: every
  // later call fails and destroying it does nothing more.
  virtual Status Commit() = 0;
};

// Whose symbolic links a read follows (see above).
enum class LinkRule { kAnyLinks, kOwnLinksOnly };

// What makes a file one and the same under each of its names: the device it
// is on and its number there (the inode; in a memory file system, the number
// it gives each file).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The name under which `name` exists: as written, or else the entry of its
  // directory whose name differs only in letter case (of several, the first
  // in byte order). Nothing when neither exists or the name is empty.
  virtual std::optional<std::string> ResolveNameCase(std::string_view name) const = 0;

  // True when the name exists after the letter-case rule (a directory
  // counts). An empty name does not exist. Opens nothing.
  bool Exists(std::string_view name) const { return ResolveNameCase(name).has_value(); }

  // Opens an existing regular file for reading (letter-case rule applied,
  // symbolic links followed under `links`); `file` holds it on success and
  // is null on failure. Nothing else is opened and nothing blocks: a FIFO,
  // socket, device or directory gives kAccessDenied.
  virtual Status OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file,
                          LinkRule links = LinkRule::kAnyLinks) const = 0;

  // The identity of the file that `name` leads to, found as a read or a
  // replacement finds it: the letter-case rule, then every symbolic link on
  // the way followed, whoever it belongs to. Nothing when there is no such
  // file or it cannot be looked at. Opens nothing.
  virtual std::optional<FileIdentity> IdentityOf(std::string_view name) const = 0;

  // Free bytes for an unprivileged writer on the file system of the current
  // directory, capped at 32 bits. Nothing when the query fails.
  virtual std::optional<std::uint32_t> FreeSpaceOfCurrentDirectory() const = 0;

  // Begins replacing the file found by the letter-case rule (or, when there is
  // none, making it). Refused with kAccessDenied, before anything is written,
  // when the old file is not a regular file or is read-only ("is read-only":
  // it is not replaced, whoever asks), or when the way to it leads through a
  // symbolic link that is not followed. `file` holds the replacement on
  // success and is null on failure.
  virtual Status BeginReplace(std::string_view name, std::unique_ptr<ReplacementFile>& file) = 0;
};

// Whether a symbolic link of user `owner` is followed by a program running
// as user `runningUser`: only for the same user or the superuser (0).
bool LinkIsFollowed(std::uint32_t owner, std::uint32_t runningUser);

// The refusal of a link that is not followed: kAccessDenied, with "is a
// symbolic link of user 1001 (ann), not followed" when the link is the name
// itself, and "leads through LINK, a symbolic link of user 1001 (ann), not
// followed" for a link further on. Without an owner's name: "user 1001".
// The link and the owner's name are shown as text (shown_name.h).
Status UntrustedLinkStatus(bool isTheName, std::string_view link, std::uint32_t owner,
                           std::string_view ownerName);

// Whether `a` and `b` lead to one and the same existing file (IdentityOf):
// two spellings of a name, a link and what it leads to, two hard links.
// So a command can refuse to replace the very file it read.
bool SameFile(const FileSystem& files, std::string_view a, std::string_view b);

// The letter-case rule's comparison: equal but for the case of ASCII letters.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The directory part of a name, its separator included ("" for a bare name),
// and the rest: the name in its directory.
std::string_view DirectoryPrefix(std::string_view name);
std::string_view BaseName(std::string_view name);

}  // namespace platform
