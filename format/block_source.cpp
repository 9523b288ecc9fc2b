/*
 * Serves a read from an open file or from bytes in memory, with the same kFileEndsEarly answer
 * when the range runs past the end.
 */
#include "format/block_source.h"

#include <algorithm>

#include "format/read_status.h"

namespace format {

platform::Status BlockSource::Read(std::uint32_t offset, std::span<std::uint8_t> into) const {
  const platform::Status endsEarly{kFileEndsEarly, "the file ends before it"};
  if (file_ != nullptr) {
    std::uint32_t got = 0;
    const auto size = static_cast<std::uint32_t>(into.size());
    if (platform::Status status = file_->ReadAt(offset, into.data(), size, got); !status.Ok())
      return status;
    return got == size ? platform::Status{} : endsEarly;
  }
  // Testing the offset first keeps the unsigned subtraction from wrapping: of 10 bytes, 4 from
  // offset 8 leave only 2, and nothing is copied.
  if (offset > bytes_.size() || bytes_.size() - offset < into.size()) return endsEarly;
  std::copy_n(bytes_.begin() + offset, into.size(), into.begin());
  return {};
}

}  // namespace format
