/*
 * Reads the tables and text blocks of a play file from a byte span it does not own. The
 * constructor parses the header once and keeps its status; each lookup tests that status and the
 * range in the file, and gives nothing when either fails. A text is reached in steps: IndexEntry
 * gives offset and length, Block turns them into bytes, and DecodeBlock unpacks those with a
 * character table the caller passes in.
 */
#include "tools/scrtool/play_file_image.h"

#include "playfile/byte_cursor.h"
#include "playfile/topic_text_decoder.h"

namespace scrtool {

using playfile::kCharTableSize;
using playfile::kIndexEntrySize;
using playfile::kListEntrySize;
using playfile::kNameTableOffset;

PlayFileImage::PlayFileImage(std::span<const std::uint8_t> file) : file_(file) {
  status_ = playfile::ReadPlayFileHeader(file, header_);
}

std::uint64_t PlayFileImage::IndexOffset() const { return playfile::TopicIndexOffset(header_); }

std::uint64_t PlayFileImage::ListOffset() const { return playfile::TopicListOffset(header_); }

std::uint64_t PlayFileImage::TablesEnd() const {
  return ListOffset() + playfile::TopicListSize(header_);
}

namespace {

// A cursor at `offset` when `size` bytes from there lie in the file.
std::optional<playfile::ByteCursor> CursorAt(std::span<const std::uint8_t> file,
                                             std::uint64_t offset, std::uint64_t size) {
  // The offset is tested first so that the unsigned subtraction cannot wrap. In a file of 100
  // bytes, offset 98 leaves 2, so a size of 4 gives nothing.
  if (offset > file.size() || file.size() - offset < size) return std::nullopt;
  playfile::ByteCursor at(file);
  at.Seek(static_cast<std::size_t>(offset));
  return at;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> PlayFileImage::NameSlot(std::uint16_t n) const {
  if (status_ != playfile::kPlayFileOpened || n < 1 || n > header_.topicCount ||
      header_.nameSize == 0)
    return std::nullopt;
  // Topics count from 1 and slots from 0: with slots of 20 bytes, topic 3 starts 40 bytes into the
  // name table.
  std::uint64_t offset = kNameTableOffset + std::uint64_t{n - 1u} * header_.nameSize;
  auto at = CursorAt(file_, offset, header_.nameSize);
  if (!at) return std::nullopt;
  return at->Bytes(header_.nameSize);
}

std::optional<TopicIndexEntry> PlayFileImage::IndexEntry(std::uint16_t n) const {
  if (status_ != playfile::kPlayFileOpened || n < 1 || n > header_.topicCount) return std::nullopt;
  auto at =
      CursorAt(file_, IndexOffset() + std::uint64_t{n - 1u} * kIndexEntrySize, kIndexEntrySize);
  if (!at) return std::nullopt;
  TopicIndexEntry entry;
  // CursorAt has made sure that the whole entry is there, so both reads have a value. They must
  // stay in this order, since the offset is stored before the length.
  entry.offset = *at->U32Le();
  entry.length = *at->U16Le();
  return entry;
}

std::optional<std::uint16_t> PlayFileImage::ListEntry(std::uint16_t k) const {
  if (status_ != playfile::kPlayFileOpened || k < 1 || k > header_.topicCount) return std::nullopt;
  auto at = CursorAt(file_, ListOffset() + std::uint64_t{k - 1u} * kListEntrySize, kListEntrySize);
  if (!at) return std::nullopt;
  return at->U16Le();
}

std::optional<std::span<const std::uint8_t>> PlayFileImage::Block(
    const TopicIndexEntry& entry) const {
  if (status_ != playfile::kPlayFileOpened || !entry.HasText()) return std::nullopt;
  auto at = CursorAt(file_, entry.offset, entry.length);
  if (!at) return std::nullopt;
  return at->Bytes(entry.length);
}

std::vector<std::uint8_t> DecodeBlock(std::span<const std::uint8_t> block,
                                      const std::array<std::uint8_t, kCharTableSize>& charTable) {
  // A byte holds two nibbles and a nibble gives at most one code, so 10 bytes need at most 20; the
  // extra byte keeps the buffer from being empty for an empty block.
  std::vector<std::uint8_t> text(block.size() * 2 + 1);
  // The length is passed in 16 bits. A span from Block() fits, as an index entry's length is 16
  // bits wide.
  playfile::DecodeResult result =
      playfile::DecodeTopicText(charTable.data(), static_cast<std::uint16_t>(block.size()),
                                block.data(), text.data(), text.size());
  text.resize(result.written);
  return text;
}

}  // namespace scrtool
