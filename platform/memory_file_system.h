// A file system held in memory, for tests: regular files (which may be
// read-only), directories and symbolic links under plain names, with the
// letter-case rule of every FileSystem. A name's directory part is only a
// part of its name: a file "sub/A" needs no directory "sub".
//
// A link leads to another name of the file system (a relative one from the
// link's directory part), and is followed on reads and replacements as the
// system's are: the file it leads to is replaced and the link stays. It is the
// running user's (kRunningUser) unless SetLinkOwner says otherwise; where
// the rule asks for it, only the running user's and the superuser's are
// followed (file_system.h).
//
// Each file has a number of its own (its identity, FileSystem::IdentityOf);
// a hard link is a second name of the same file, with its number and its
// bytes. A replacement puts a new file in the old one's place, with a new
// number, as a rename does: another hard link of the old file keeps it.
//
// Reads and replacements behave as those of the system's file system: a
// replacement's bytes take the old file's place on Commit, and nothing of it
// shows before. Its faults make chosen steps fail as the system's would,
// with the code and the system's text of an errno. A replacement must not
// outlive its file system; an open file may.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class MemoryFileSystem final : public FileSystem {
 public:
  // Makes the file, or gives an existing one of that exact name (and so
  // each of its hard links) new bytes.
  void WriteFile(const std::string& name, std::string_view bytes, bool readOnly = false);
  // A second name `name` of the regular file of exactly the name `existing`.
  // Nothing is done when there is no such file.
  void MakeHardLink(const std::string& name, const std::string& existing);
  void MakeDirectory(const std::string& name);
  // A link at `name` to `target`, the running user's.
  void MakeLink(const std::string& name, const std::string& target);
  // Who the link at `name` belongs to: the user id and, where there is one,
  // the user's name. Nothing is done when there is no link of that name.
  void SetLinkOwner(const std::string& name, std::uint32_t uid, const std::string& userName = {});
  static constexpr std::uint32_t kRunningUser = 1000;
  void Remove(const std::string& name);
  // The bytes of the regular file of exactly that name; nothing for none (a
  // link is none).
  std::optional<std::string> FileBytes(const std::string& name) const;

  // Fault injection: each later call of the step fails with the errno given
  // (0 turns the fault off).
  void FailBeginReplace(int errnoValue) { beginReplaceErrno_ = errnoValue; }
  void FailWrite(int errnoValue) { writeErrno_ = errnoValue; }
  // Flushing or closing the new file.
  void FailFinish(int errnoValue) { finishErrno_ = errnoValue; }
  // Putting it in place of the old one.
  void FailCommit(int errnoValue) { commitErrno_ = errnoValue; }
  // Reading an open file: each later read of files opened from then on that
  // reaches byte `offset` or beyond fails with the errno given.
  void FailReadsFrom(std::uint32_t offset, int errnoValue) { readFault_ = {offset, errnoValue}; }
  // What the free-space query answers; nothing for a query that fails.
  // Without a call: 32 bits' worth.
  void SetFreeSpace(std::optional<std::uint32_t> bytes) { freeSpace_ = bytes; }

  std::optional<std::string> ResolveNameCase(std::string_view name) const override;
  Status OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file,
                  LinkRule links = LinkRule::kAnyLinks) const override;
  std::optional<FileIdentity> IdentityOf(std::string_view name) const override;
  std::optional<std::uint32_t> FreeSpaceOfCurrentDirectory() const override { return freeSpace_; }
  Status BeginReplace(std::string_view name, std::unique_ptr<ReplacementFile>& file) override;

 private:
  class Replacement;
  struct Node {
    bool directory = false;
    bool readOnly = false;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // shared with open files
    std::optional<std::string> linkTarget;                   // set for a link
    std::uint32_t linkOwner = kRunningUser;
    std::string linkOwnerName;
    std::uint64_t number = 0;  // shared by the hard links of a file
  };

  // The node of `name`, made anew with a number of its own.
  Node& NewNode(const std::string& name);

  // Where `name` leads after its links: the name at the end, which exists or
  // not. With `checkOwners`, a link of another user is refused.
  Status Follow(const std::string& name, bool checkOwners, std::string& end) const;

  std::map<std::string, Node, std::less<>> nodes_;
  int beginReplaceErrno_ = 0;
  int writeErrno_ = 0;
  int finishErrno_ = 0;
  int commitErrno_ = 0;
  struct ReadFault {
    std::uint32_t offset = 0;
    int errnoValue = 0;  // 0: none
  };
  ReadFault readFault_;
  std::optional<std::uint32_t> freeSpace_ = UINT32_MAX;
  std::uint64_t lastNumber_ = 0;
};

}  // namespace platform
