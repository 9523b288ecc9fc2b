/*
 * Covers the parts of the file layer that make no system call themselves: reading from a span of
 * bytes, comparing and splitting names, and judging and refusing symbolic links. SameFile reaches
 * files only through the FileSystem it is given. BaseName cuts off exactly what DirectoryPrefix
 * returns, so the two pieces join back into the name.
 */
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/shown_name.h"

namespace platform {

Status MemoryReadFile::ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size,
                              std::uint32_t& got) const {
  got = 0;
  if (offset >= bytes_.size()) return {};  // at or past the end
  // The offset is below the size here, so the subtraction cannot wrap, and the minimum never
  // exceeds `size`, so the cast loses nothing. Of 10 bytes, a read of 8 at offset 6 gets 4.
  got = static_cast<std::uint32_t>(std::min<std::size_t>(size, bytes_.size() - offset));
  if (got > 0) std::memcpy(buffer, bytes_.data() + offset, got);
  return {};
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool SameFile(const FileSystem& files, std::string_view a, std::string_view b) {
  const std::optional<FileIdentity> first = files.IdentityOf(a);
  // Without the test of `first`, two missing files would count as the same, since empty optionals
  // compare equal.
  return first && first == files.IdentityOf(b);
}

bool LinkIsFollowed(std::uint32_t owner, std::uint32_t runningUser) {
  return owner == runningUser || owner == 0;
}

Status UntrustedLinkStatus(bool isTheName, std::string_view link, std::uint32_t owner,
                           std::string_view ownerName) {
  // The link's path and its owner's name come from the file system and the
  // user database: shown as text (shown_name.h), as the reason reaches
  // standard error.
  std::string reason =
      isTheName ? "is a symbolic link" : "leads through " + ShownName(link) + ", a symbolic link";
  reason += " of user " + std::to_string(owner);
  if (!ownerName.empty()) reason += " (" + ShownName(ownerName) + ")";
  reason += ", not followed";
  return {kAccessDenied, std::move(reason)};
}

std::string_view DirectoryPrefix(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

std::string_view BaseName(std::string_view name) {
  return name.substr(DirectoryPrefix(name).size());
}

}  // namespace platform
