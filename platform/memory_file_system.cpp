/*
 * Keeps every name in one sorted map of nodes and serves lookups, reads and replacements from it.
 * Opening, identity queries and replacements first settle the letter case of the name, then walk
 * its links, and work on the node at the end. File contents are immutable shared vectors: new
 * contents mean a new vector, so a file already open keeps reading the old one. A replacement
 * gathers its bytes privately and touches the map only in a successful commit. The errno fields
 * set by fault injection are consulted at the step they concern.
 */
#include "platform/memory_file_system.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace platform {
namespace {

// An open file of the memory file system: the bytes as they were when it was
// opened, kept while it is open.
class SharedBytesFile final : public ReadableFile {
 public:
  // Reads that reach `faultOffset` or beyond fail with `faultErrno` (0: none).
  SharedBytesFile(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::uint32_t faultOffset,
                  int faultErrno)
      : bytes_(std::move(bytes)),
        view_(*bytes_),
        faultOffset_(faultOffset),
        faultErrno_(faultErrno) {}
  Status ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size,
                std::uint32_t& got) const override {
    // The sum is taken in 64 bits so that a large offset plus size can't wrap and slip under the
    // limit. With a fault at 100, reading 10 bytes at 90 still succeeds, while 11 bytes fail
    // whole, with nothing delivered.
    if (faultErrno_ != 0 && std::uint64_t{offset} + size > faultOffset_) {
      got = 0;
      return ErrnoStatus(faultErrno_);
    }
    return view_.ReadAt(offset, buffer, size, got);
  }
  std::uint64_t Size() const override { return view_.Size(); }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  // Must stay declared after bytes_: members are initialized in declaration order, and the view is
  // built from *bytes_.
  MemoryReadFile view_;
  std::uint32_t faultOffset_;
  int faultErrno_;
};

}  // namespace

class MemoryFileSystem::Replacement final : public ReplacementFile {
 public:
  Replacement(MemoryFileSystem& files, std::string target)
      : files_(files), target_(std::move(target)) {}

  Status Write(std::span<const std::uint8_t> bytes) override {
    if (over_ || finished_) return ErrnoStatus(EBADF);
    // The first failure sticks: later writes return it and add nothing, and Finish and Commit
    // report it too.
    if (!failure_.Ok() || bytes.empty()) return failure_;
    if (files_.writeErrno_ != 0) return failure_ = ErrnoStatus(files_.writeErrno_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return {};
  }

  Status Finish() override {
    if (over_) return ErrnoStatus(EBADF);
    // A repeated Finish gives the first result again, which lets Commit call it whether or not the
    // caller already did.
    if (finished_) return failure_;
    finished_ = true;
    if (failure_.Ok() && files_.finishErrno_ != 0) failure_ = ErrnoStatus(files_.finishErrno_);
    return failure_;
  }

  Status Commit() override {
    if (over_) return ErrnoStatus(EBADF);
    Status status = Finish();
    if (status.Ok() && files_.commitErrno_ != 0) status = ErrnoStatus(files_.commitErrno_);
    // Set on failure as well, so a failed commit can't be retried and the target keeps its old
    // node.
    over_ = true;
    if (!status.Ok()) return status;
    Node& node = files_.NewNode(target_);
    node.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes_));
    return {};
  }

 private:
  MemoryFileSystem& files_;
  std::string target_;
  std::vector<std::uint8_t> bytes_;
  Status failure_;
  bool finished_ = false;
  bool over_ = false;
};

MemoryFileSystem::Node& MemoryFileSystem::NewNode(const std::string& name) {
  Node& node = nodes_[name];
  // Clears whatever the name held before, be it link, directory or read-only flag. The number must
  // be given after this, since the reset zeroes it.
  node = Node{};
  node.number = ++lastNumber_;
  return node;
}

void MemoryFileSystem::WriteFile(const std::string& name, std::string_view bytes, bool readOnly) {
  auto contents = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  const auto it = nodes_.find(name);
  if (it == nodes_.end() || it->second.directory || it->second.linkTarget) {
    Node& node = NewNode(name);
    node.readOnly = readOnly;
    node.bytes = std::move(contents);
    return;
  }
  // Written in place: every name of the file shows the new bytes.
  const std::uint64_t number = it->second.number;
  for (auto& [entry, node] : nodes_) {
    if (node.number != number) continue;
    node.readOnly = readOnly;
    // Copied, not moved, because several entries may need the same pointer.
    node.bytes = contents;
  }
}

void MemoryFileSystem::MakeHardLink(const std::string& name, const std::string& existing) {
  const auto it = nodes_.find(existing);
  if (it == nodes_.end() || it->second.directory || it->second.linkTarget) return;
  // The copy carries the number and the bytes pointer. The number is what WriteFile later uses to
  // find both names.
  const Node file = it->second;
  nodes_[name] = file;
}

void MemoryFileSystem::MakeDirectory(const std::string& name) { NewNode(name).directory = true; }

void MemoryFileSystem::MakeLink(const std::string& name, const std::string& target) {
  NewNode(name).linkTarget = target;
}

void MemoryFileSystem::SetLinkOwner(const std::string& name, std::uint32_t uid,
                                    const std::string& userName) {
  const auto it = nodes_.find(name);
  if (it == nodes_.end() || !it->second.linkTarget) return;
  it->second.linkOwner = uid;
  it->second.linkOwnerName = userName;
}

Status MemoryFileSystem::Follow(const std::string& name, bool checkOwners, std::string& end) const {
  end = name;
  // A chain of 40 links still resolves, the last round finding its end; a 41st link, or a cycle,
  // runs out of rounds and gives ELOOP.
  for (int links = 0; links <= 40; ++links) {
    const auto it = nodes_.find(end);
    if (it == nodes_.end() || !it->second.linkTarget) return {};
    const Node& link = it->second;
    if (checkOwners && !LinkIsFollowed(link.linkOwner, kRunningUser))
      return UntrustedLinkStatus(links == 0, end, link.linkOwner, link.linkOwnerName);
    const std::string& target = *link.linkTarget;
    // Plain text joining: a link "sub/A" to "B" leads to "sub/B", and a ".." in a target is not
    // collapsed.
    end = target.starts_with('/') ? target : std::string(DirectoryPrefix(end)) + target;
  }
  return ErrnoStatus(ELOOP);
}

void MemoryFileSystem::Remove(const std::string& name) { nodes_.erase(name); }

std::optional<std::string> MemoryFileSystem::FileBytes(const std::string& name) const {
  const auto it = nodes_.find(name);
  if (it == nodes_.end() || it->second.directory || it->second.linkTarget) return std::nullopt;
  return std::string(it->second.bytes->begin(), it->second.bytes->end());
}

std::optional<std::string> MemoryFileSystem::ResolveNameCase(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  // A name exists when what it leads to exists, whoever the links belong to.
  const auto leadsSomewhere = [this](const std::string& entry) {
    std::string end;
    // Follow also succeeds when the end is missing, so the lookup is needed to rule out a dangling
    // link.
    return Follow(entry, false, end).Ok() && nodes_.contains(end);
  };
  // The exact name goes first, so that "A" and "a" can exist side by side and each be reached.
  if (leadsSomewhere(std::string(name))) return std::string(name);
  const std::string_view prefix = DirectoryPrefix(name);
  const std::string_view base = name.substr(prefix.size());
  if (base.empty()) return std::nullopt;
  // In byte order, as the map keeps its names: the first that matches.
  for (const auto& [entry, node] : nodes_) {
    const std::string_view entryName(entry);
    // The directory part must match exactly; letter case is ignored only in the last part.
    if (!entryName.starts_with(prefix)) continue;
    const std::string_view entryBase = entryName.substr(prefix.size());
    if (entryBase.find('/') == std::string_view::npos && SameNameIgnoringCase(entryBase, base) &&
        leadsSomewhere(entry))
      return entry;
  }
  return std::nullopt;
}

Status MemoryFileSystem::OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file,
                                  LinkRule links) const {
  file.reset();
  std::string end;
  // When nothing resolves, the name is used as given, so a dangling link is still walked and ends
  // in ENOENT, or in a refusal for its owner.
  if (Status status = Follow(ResolveNameCase(name).value_or(std::string(name)),
                             links == LinkRule::kOwnLinksOnly, end);
      !status.Ok())
    return status;
  const auto it = nodes_.find(end);
  if (it == nodes_.end()) return ErrnoStatus(ENOENT);
  const Node& node = it->second;
  if (node.directory) return {kAccessDenied, "is a directory, not a regular file"};
  // The fault is copied into the file here, so changing it later leaves files already open as they
  // are.
  file.reset(new (std::nothrow)
                 SharedBytesFile(node.bytes, readFault_.offset, readFault_.errnoValue));
  return file == nullptr ? ErrnoStatus(ENOMEM) : Status{};
}

std::optional<FileIdentity> MemoryFileSystem::IdentityOf(std::string_view name) const {
  std::string end;
  if (!Follow(ResolveNameCase(name).value_or(std::string(name)), false, end).Ok())
    return std::nullopt;
  const auto it = nodes_.find(end);
  if (it == nodes_.end()) return std::nullopt;
  return FileIdentity{0, it->second.number};
}

Status MemoryFileSystem::BeginReplace(std::string_view name,
                                      std::unique_ptr<ReplacementFile>& file) {
  file.reset();
  if (beginReplaceErrno_ != 0) return ErrnoStatus(beginReplaceErrno_);
  if (name.empty()) return ErrnoStatus(ENOENT);
  std::string target;
  if (Status status = Follow(ResolveNameCase(name).value_or(std::string(name)), true, target);
      !status.Ok())
    return status;
  // A missing target is no error: the commit then creates it.
  if (const auto it = nodes_.find(target); it != nodes_.end()) {
    if (it->second.directory) return {kAccessDenied, "is a directory, not a regular file"};
    if (it->second.readOnly) return {kAccessDenied, "is read-only"};
  }
  // Given the name at the end of the links, so the commit replaces that file and leaves the links
  // alone.
  file.reset(new (std::nothrow) Replacement(*this, target));
  return file == nullptr ? ErrnoStatus(ENOMEM) : Status{};
}

}  // namespace platform
