#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

namespace platform {

Status ReadWholeFile(const FileSystem& files, std::string_view name, SizeLimit limit,
                     std::string& bytes) {
  bytes.clear();
  std::unique_ptr<ReadableFile> file;
  if (Status status = files.OpenRead(name, file); !status.Ok()) return status;
  const std::uint64_t size = file->Size();
  if (size > limit.bytes)
    return {kFileTooLarge, "is " + std::to_string(size) + " bytes long, longer than " +
                               std::string(limit.what) + " (" + std::to_string(limit.bytes) +
                               " bytes)"};
  try {
    bytes.resize(size);
  } catch (const std::exception&) {  // bad_alloc, or length_error past what a string holds
    return ErrnoStatus(ENOMEM);
  }
  // ReadAt's offsets have 32 bits: each read begins at or below 4 GiB - 1
  // and takes up to as many bytes again.
  std::uint64_t at = 0;
  while (at < size) {
    if (at > UINT32_MAX) {
      bytes.clear();
      return ErrnoStatus(EFBIG);
    }
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(size - at, UINT32_MAX));
    std::uint32_t got = 0;
    if (Status status = file->ReadAt(static_cast<std::uint32_t>(at), bytes.data() + at, want, got);
        !status.Ok()) {
      bytes.clear();
      return status;
    }
    at += got;
    if (got < want) break;  // it shrank since it was opened
  }
  bytes.resize(at);
  return {};
}

}  // namespace platform
