// Where the bytes of a play come from: an open file (the reader's), or the
// whole file's bytes in memory (scrtool's, the tests'). The reader of a play
// (play_reader.h) reads every table entry and block through one of these,
// so that both read by the same rules.
#pragma once

#include <cstdint>
#include <span>

#include "platform/file_system.h"
#include "platform/status.h"

namespace format {

class BlockSource {
 public:
  // No bytes: every read ends early.
  BlockSource() = default;
  // The bytes must outlive the source.
  explicit BlockSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The file must outlive the source; null: no bytes.
  explicit BlockSource(const platform::ReadableFile* file) : file_(file) {}

  // Fills `into` from `offset`: Ok when every byte came, the file layer's
  // status of a read that failed, kFileEndsEarly (read_status.h) when the
  // bytes end first (`into` then partly filled).
  platform::Status Read(std::uint32_t offset, std::span<std::uint8_t> into) const;

 private:
  std::span<const std::uint8_t> bytes_;
  const platform::ReadableFile* file_ = nullptr;
};

}  // namespace format
