// The result of a file operation: a code and its reason in plain words,
// returned together.
//
// The codes are this program's file-layer codes: 0 success, 2 not found,
// 3 path not found, 4 too many open files, 5 access denied (also anything but
// a regular file: a directory, FIFO, socket or device), 150 a read-only file
// system (write-protected), 152 a device that is not ready or an I/O error;
// any other cause by its errno value. A read that ended early has a code of
// the layers above (format/read_status.h): a read here reports how many bytes
// came instead.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kWriteProtected = 150;
inline constexpr std::uint16_t kDriveNotReady = 152;

struct Status {
  std::uint16_t code = 0;
  // Empty on success; else what failed and why: "is a FIFO, not a regular
  // file", "is read-only", or the system's text for the errno ("File too large").
  std::string reason;

  bool Ok() const { return code == 0; }
};

// Maps an errno value onto the codes above.
std::uint16_t FileErrorCode(int errnoValue);

// The failure of an errno value: its code and the system's text for it.
Status ErrnoStatus(int errnoValue);

}  // namespace platform
