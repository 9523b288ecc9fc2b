// Reading a file whole into memory, for a program that takes a file as one
// piece (scrtool's commands): through FileSystem::OpenRead, so that only a
// regular file is read and nothing blocks (a FIFO, a device or a directory
// is refused at once), and never more than a limit the caller sets, so that
// a file too large is refused by its size before anything is read.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

// The code of a file above the limit: EFBIG's, as status.h gives any errno
// value without a code of its own.
inline constexpr std::uint16_t kFileTooLarge = EFBIG;

// The largest file ReadWholeFile reads, and what that size is, for the
// reason of a refusal: {4295032829, "the longest play file"} says "is N
// bytes long, longer than the longest play file (4295032829 bytes)".
struct SizeLimit {
  std::uint64_t bytes;
  std::string_view what;
};

// Reads the file of `name` (the letter-case rule applied) into `bytes`: the
// bytes it had when it was opened, or fewer if it shrank meanwhile. A file
// above the limit is refused with kFileTooLarge; memory too short for it is
// ENOMEM's status. `bytes` is empty on any failure.
Status ReadWholeFile(const FileSystem& files, std::string_view name, SizeLimit limit,
                     std::string& bytes);

}  // namespace platform
