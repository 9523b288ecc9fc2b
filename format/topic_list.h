// Names and the topic list over loaded tables: a name slot's characters, an
// entry of the topic list block, and the text of a topic-list item. Pure
// functions over the bytes given; nothing is read outside them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace format {

// The characters of a name slot: as many as its length byte says, cut to what
// the slot holds after that byte; empty for an empty slot.
std::span<const std::uint8_t> SlotName(std::span<const std::uint8_t> slot);

// Entry k (from 1) of a topic list block; 0 when it lies outside the block.
std::uint16_t TopicListEntry(std::span<const std::uint8_t> topicList, std::uint16_t k);

// Item k (from 1): a blank followed by the name of the topic that entry k of
// the topic list names, its slot taken from the name table. Every item
// begins with the blank: an entry outside the list, a topic number of 0 or
// past the name table, a nameSize of 0, or a slot not wholly inside the
// table give the item " " (an empty name). A length byte above nameSize - 1
// is cut to the slot.
std::string TopicListItemText(std::span<const std::uint8_t> nameTable,
                              std::span<const std::uint8_t> topicList, std::uint8_t nameSize,
                              std::uint16_t k);

}  // namespace format
