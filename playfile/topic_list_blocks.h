// The topic list's tables as the screens read them: the name table and the
// topic list of a play file as two blocks, the items and entries read from
// them, the colours every topic list is drawn in, and its header. The topic
// picker and the viewer's topic index both show a list from these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory_service.h"
#include "platform/status.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tui/pick_list.h"

namespace playfile {

// The header of the topic list, in the topic picker and in the viewer's topic
// index. Program-wide; " Topics " until the play-reading loop sets it from
// the play's title. Its users show at most kTopicListHeaderLength characters.
extern std::string TopicListHeader;
inline constexpr std::size_t kTopicListHeaderLength = 39;

// The code of a topic list that the play file's header rules out: no entry
// offered, or a table too large to be read as one block.
inline constexpr std::uint16_t kNoTopicList = 120;

// The name table and the topic list of a play file, read as two blocks for
// one showing of a topic list. A block is there while it is Held (a table of
// 0 bytes is still a block); both go when the value does.
struct TopicListBlocks {
  platform::MemoryBlock nameTable;
  platform::MemoryBlock topicList;
};

// Reads both tables, the name table first. On failure nothing is held, and
// the status says which table failed and why: "the name table of 76500 bytes
// is larger than 65535" (code kNoTopicList), "not enough memory for the
// topic list" (kPlayFileNoMemory), "the file ends inside the name table"
// (format::kFileEndsEarly), or "the topic list cannot be read: " and the file
// layer's reason (its code).
platform::Status ReadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks);
// ReadTopicListBlocks without the reason: true on success.
bool LoadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks);

// The colours of a topic list, in the picker and in the viewer's topic
// index alike: items in the text colour, the highlight in the selected
// word's colour, inside the viewer's frame and header colours.
tui::PickColours TopicListColours(const ViewerColours& colours);

// The items of the play file's topic list (format::TopicListItemText) as they are read
// from the blocks at each call, for a pick list. The blocks must outlive it.
tui::PickItemText TopicListItemText(const PlayFile& playFile, const TopicListBlocks& blocks);

// Entry k (from 1) of the loaded topic list; 0 when it lies outside the block.
std::uint16_t TopicListEntry(const TopicListBlocks& blocks, std::uint16_t k);

}  // namespace playfile
