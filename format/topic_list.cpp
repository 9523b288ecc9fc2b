/*
 * Builds a topic-list item through two lookups: the list entry gives a topic number, which picks a
 * fixed-size slot in the name table, and the slot's length byte bounds the name.
 */
#include "format/topic_list.h"

#include <algorithm>

#include "format/byte_cursor.h"
#include "format/play_file_format.h"

namespace format {

std::span<const std::uint8_t> SlotName(std::span<const std::uint8_t> slot) {
  ByteCursor in(slot);
  const auto length = in.U8();
  if (!length) return {};
  // A 10-byte slot whose length byte is 12 gives the 9 bytes that remain.
  return *in.Bytes(std::min<std::size_t>(*length, in.Remaining()));
}

std::uint16_t TopicListEntry(std::span<const std::uint8_t> topicList, std::uint16_t k) {
  if (k < 1) return 0;
  ByteCursor list(topicList);
  if (!list.Seek((std::size_t{k} - 1) * kListEntrySize)) return 0;
  return list.U16Le().value_or(0);
}

std::string TopicListItemText(std::span<const std::uint8_t> nameTable,
                              std::span<const std::uint8_t> topicList, std::uint8_t nameSize,
                              std::uint16_t k) {
  std::string item = " ";
  if (nameSize == 0) return item;
  const std::uint16_t topic = TopicListEntry(topicList, k);
  if (topic == 0) return item;
  ByteCursor names(nameTable);
  // Topic 0 has already returned, so the subtraction cannot wrap; topic 3 with nameSize 20 seeks
  // to 40.
  if (!names.Seek(std::size_t{topic - 1u} * nameSize)) return item;
  const auto slot = names.Bytes(nameSize);
  if (!slot) return item;
  const std::span<const std::uint8_t> name = SlotName(*slot);
  return item.append(name.begin(), name.end());
}

}  // namespace format
