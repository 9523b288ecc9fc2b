/*
 * Reads a play file's name table and topic list into two memory blocks, then answers item texts
 * and entries from them. ReadTopicListBlocks sends both tables through LoadTable, which checks the
 * size and words a failure, and it has to succeed before the other functions have anything to
 * show. The item function looks into the blocks at each call instead of keeping texts of its own.
 */
#include "playfile/topic_list_blocks.h"

#include <span>

#include "format/play_file_header.h"
#include "format/read_status.h"
#include "format/topic_list.h"

namespace playfile {

std::string TopicListHeader = " Topics ";

namespace {

constexpr std::uint32_t kLargestBlock = 0xFFFF;

// One table as a block, `what` naming it in the reason of a failure.
platform::Status LoadTable(const PlayFile& playFile, std::uint32_t offset, std::uint32_t size,
                           const std::string& what, platform::MemoryBlock& block) {
  // Has to come before the cast to 16 bits below: 76500 would wrap to 10964 and a cut-off table
  // would pass as whole.
  if (size > kLargestBlock)
    return {kNoTopicList, what + " of " + std::to_string(size) + " bytes is larger than " +
                              std::to_string(kLargestBlock)};
  const platform::Status status =
      ReadPlayFileBlock(playFile, offset, static_cast<std::uint16_t>(size), block);
  if (status.Ok()) return status;
  // The code is passed on unchanged in these cases, so callers can still tell them apart; only the
  // wording gains the table's name.
  if (status.code == kPlayFileNoMemory) return {status.code, "not enough memory for " + what};
  if (status.code == format::kFileEndsEarly) return {status.code, "the file ends inside " + what};
  return {status.code, what + " cannot be read: " + status.reason};
}

}  // namespace

platform::Status ReadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks) {
  const format::PlayFileHeader& header = playFile.header;
  platform::Status status =
      LoadTable(playFile, format::kNameTableOffset, format::NameTableSize(header), "the name table",
                blocks.nameTable);
  if (status.Ok())
    status = LoadTable(playFile, format::TopicListOffset(header), format::TopicListSize(header),
                       "the topic list", blocks.topicList);
  // Drops a name table already read when the topic list fails, so the caller is not left with one
  // table of the two.
  if (!status.Ok()) blocks = {};
  return status;
}

bool LoadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks) {
  return ReadTopicListBlocks(playFile, blocks).Ok();
}

tui::PickItemText TopicListItemText(const PlayFile& playFile, const TopicListBlocks& blocks) {
  // nameSize is copied, so the function does not need the PlayFile afterwards, but the blocks are
  // held by reference.
  return [&blocks, nameSize = playFile.header.nameSize](std::uint16_t k) {
    const std::span<const std::uint8_t> names(blocks.nameTable.As<const std::uint8_t>(),
                                              blocks.nameTable.Size());
    const std::span<const std::uint8_t> list(blocks.topicList.As<const std::uint8_t>(),
                                             blocks.topicList.Size());
    return format::TopicListItemText(names, list, nameSize, k);
  };
}

tui::PickColours TopicListColours(const ViewerColours& c) {
  return {c.textAttr, c.frameAttr,           c.headerAttr, c.selectedCrossRefAttr,
          c.textAttr, c.selectedCrossRefAttr};
}

std::uint16_t TopicListEntry(const TopicListBlocks& blocks, std::uint16_t k) {
  // Without a block there are no bytes to make a span of, so this answers before the pointer is
  // taken.
  if (!blocks.topicList.Held()) return 0;
  return format::TopicListEntry(
      std::span(blocks.topicList.As<const std::uint8_t>(), blocks.topicList.Size()), k);
}

}  // namespace playfile
