/*
 * Answers questions about a play file held in memory. The constructor reads the header once and
 * keeps the status. Each lookup then tests that status and its own argument, takes an offset from
 * the header functions, and has CursorAt confirm that the bytes lie in the file. DecodeBlock
 * stands apart and needs only a block and the character table.
 */
#include "format/play_file_view.h"

#include "format/byte_cursor.h"
#include "format/topic_text_decoder.h"

namespace format {

PlayFileView::PlayFileView(std::span<const std::uint8_t> file) : file_(file) {
  status_ = ReadPlayFileHeader(file, header_);
}

namespace {

// A cursor at `offset` when `size` bytes from there lie in the file.
std::optional<ByteCursor> CursorAt(std::span<const std::uint8_t> file, std::uint64_t offset,
                                   std::uint64_t size) {
  // The first test keeps the subtraction from wrapping. In a file of 100 bytes, 2 bytes at offset
  // 98 pass and 3 do not.
  if (offset > file.size() || file.size() - offset < size) return std::nullopt;
  ByteCursor at(file);
  at.Seek(static_cast<std::size_t>(offset));
  return at;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> PlayFileView::NameSlot(std::uint16_t n) const {
  if (!status_.Ok() || !InTopicRange(header_, n) || header_.nameSize == 0) return std::nullopt;
  auto at = CursorAt(file_, NameSlotOffset(header_, n), header_.nameSize);
  if (!at) return std::nullopt;
  return at->Bytes(header_.nameSize);
}

std::optional<TopicIndexEntry> PlayFileView::IndexEntry(std::uint16_t n) const {
  if (!status_.Ok() || !InTopicRange(header_, n)) return std::nullopt;
  auto at = CursorAt(file_, IndexEntryOffset(header_, n), kIndexEntrySize);
  if (!at) return std::nullopt;
  TopicIndexEntry entry;
  // The result needs no check, since the span has the full six bytes of an entry.
  ReadTopicIndexEntry(*at->Bytes(kIndexEntrySize), entry);
  return entry;
}

std::optional<std::uint16_t> PlayFileView::ListEntry(std::uint16_t k) const {
  if (!status_.Ok() || !InTopicRange(header_, k)) return std::nullopt;
  auto at = CursorAt(file_, ListEntryOffset(header_, k), kListEntrySize);
  if (!at) return std::nullopt;
  return at->U16Le();
}

std::optional<std::span<const std::uint8_t>> PlayFileView::Block(
    const TopicIndexEntry& entry) const {
  if (!status_.Ok() || !entry.HasText()) return std::nullopt;
  auto at = CursorAt(file_, entry.offset, entry.length);
  if (!at) return std::nullopt;
  return at->Bytes(entry.length);
}

std::vector<std::uint8_t> DecodeBlock(std::span<const std::uint8_t> block,
                                      const std::array<std::uint8_t, kCharTableSize>& charTable) {
  // A block of 3 bytes has 6 nibbles and gets 7 bytes of room. The block's size must fit in 16
  // bits for the cast below, which holds for one found through an index entry.
  std::vector<std::uint8_t> text(block.size() * 2 + 1);
  const DecodeResult result =
      DecodeTopicText(charTable.data(), static_cast<std::uint16_t>(block.size()), block.data(),
                      text.data(), text.size());
  text.resize(result.written);
  return text;
}

}  // namespace format
