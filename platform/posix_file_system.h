// The system's file system, through POSIX calls. Names are the system's:
// relative ones from the current directory.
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
// is removed too (RemovePendingReplacementFile).
#pragma once

#include "platform/file_system.h"

namespace platform {

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<std::string> ResolveNameCase(std::string_view name) const override;
  Status OpenRead(std::string_view name, std::unique_ptr<ReadableFile>& file) const override;
  std::optional<std::uint32_t> FreeSpaceOfCurrentDirectory() const override;
  Status BeginReplace(std::string_view name, std::unique_ptr<ReplacementFile>& file) override;
};

// Async-signal-safe (unlink only): removes the new file of a replacement
// that is under way, for a handler of a signal that ends the process.
void RemovePendingReplacementFile();

}  // namespace platform
