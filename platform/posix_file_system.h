// The system's file system, through POSIX calls. Names are the system's:
// relative ones from the current directory.
//
// Symbolic links are followed by this code itself, part by part; for a
// replacement and for a read under LinkRule::kOwnLinksOnly, only the running
// user's (effective user id) and the superuser's (file_system.h).
// What it guarantees: every entry on the way is looked at without following
// it, through a descriptor of that entry (O_PATH) where the system has one, so
// the owner checked, the type and a link's text are those of one and the same
// inode even if another name is renamed over it meanwhile; each directory on
// the way is held open and the next part is looked up in it; the file at the
// end is opened (O_NOFOLLOW) or renamed over in the directory held, so a link
// put there after the walk is never followed and a directory swapped for
// another after the walk is not written in. Without O_PATH a link's text is
// read by its name and counts only if the name is still the same link after
// the read, which narrows the window rather than closing it.
//
// A replacement's new file is `.NAME.XXXXXX` beside the old one, renamed over
// it. The old file is the one found by the letter-case rule, with symbolic
// links followed: the file a link leads to is replaced (in its own directory)
// and the link stays; the new file keeps the old one's permissions, or gets
// those of a newly created file. A file without any write permission bit is
// read-only for every user, the superuser too. Beginning a replacement
// removes leftover new files of the same name that no save holds (a save
// under way keeps a lock on its new file; a leftover is from a process killed
// while it saved). When a signal ends the program during a save, its new file
// is removed too (pending_replacement.h).
#pragma once

#include "platform/file_system.h"

struct stat;

namespace platform {

// Nothing for a regular file; for anything else kAccessDenied with what it
// is, as "is a FIFO, not a regular file": reading it could block for good (a
// FIFO) or never end (/dev/zero), and it cannot be replaced by a renamed file.
Status RefuseUnlessRegular(const struct stat& st);

// Opens `name` in `directory` (AT_FDCWD: the current one) with `flags` and,
// for a new file, `mode`; without blocking in the open and close-on-exec, and
// taken only when what was opened is a regular file (RefuseUnlessRegular),
// after which reads and writes on it block as usual. On success `fd` is the
// file and `st` its attributes; else `fd` is -1 and nothing stays open.
Status OpenRegularFile(int directory, const char* name, int flags, unsigned mode, int& fd,
                       struct stat& st);

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<std::string> ResolveNameCase(std::string_view name) const override;
  Status OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file,
                  LinkRule links = LinkRule::kAnyLinks) const override;
  std::optional<FileIdentity> IdentityOf(std::string_view name) const override;
  std::optional<std::uint32_t> FreeSpaceOfCurrentDirectory() const override;
  Status BeginReplace(std::string_view name, std::unique_ptr<ReplacementFile>& file) override;
};

}  // namespace platform
