/*
 * Folds errno values into the file-layer codes and pairs each failure with the system's text.
 */
#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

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
    // EIO is 5 on Linux: passed through, it would read as kAccessDenied.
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

Status ErrnoStatus(int errnoValue) {
  // strerror gives a text for 0 too, but a success must keep its reason empty.
  if (errnoValue == 0) return {};
  return {FileErrorCode(errnoValue), std::strerror(errnoValue)};
}

}  // namespace platform
