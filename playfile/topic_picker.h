// The topic picker: the play's topic list in a framed window of its own,
// several names to a row, from which the reader chooses a topic. Also the
// topic-list tables that the picker and the viewer's topic index read.
#pragma once

#include <cstdint>

#include "platform/memory_service.h"
#include "platform/status.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tui/pick_list.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace playfile {

// Shows the first listCount entries of the play file's topic list, each as a
// blank and the topic's name, `columns` names to a row, in a window from
// (left, top) whose right column is left + columns * (nameSize + 1) + 1
// (at most the screen's last column) and whose bottom is at most `bottom`,
// under TopicListHeader, in the session's frame characters and colours. The highlight
// starts on the first entry at every call.
//
// Returns the topic number that the chosen entry of the topic list holds,
// whatever it is (the next-scene entry 400 included); 0 when the reader left
// the list without choosing, when the list cannot be read or shown (no
// entries among them), or when the play file is not open. tui::FrameChars
// are as before on return, and the tables read for the list are released.
std::uint16_t ChooseTopic(tui::Screen& screen, const PlayFile& playFile,
                          const ViewerSession& session, std::uint8_t left, std::uint8_t top,
                          std::uint8_t bottom, std::uint8_t columns);
// ChooseTopic with the play's search: '/' in the list runs
// SearchFromTopicList (hit_list.h) on the list's bottom frame line, with
// the searches of `history`; then the list is back as it was, its highlight
// where it stood.
std::uint16_t ChooseTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                          std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                          std::uint8_t columns, tui::SearchHistory& history);

// How a showing of the topic list ended: the topic number the chosen entry
// holds (0: none was chosen), and why the list could not be shown at all.
// notShown is Ok whenever the list was shown, however the reader left it.
struct TopicChoice {
  std::uint16_t topic = 0;
  platform::Status notShown;
};

// The code of a topic list that the play file's header rules out: no entry
// offered, or a table too large to be read as one block.
inline constexpr std::uint16_t kNoTopicList = 120;

// ChooseTopic with the play's search, saying why when the list cannot be
// shown, in words that follow the file's name: "the play offers no topic
// list" (listCount 0), or "its topic list cannot be shown: " and the reason
// of ReadTopicListBlocks, or "not enough memory for its window"; the code
// is kNoTopicList, kPlayFileNoMemory, kNotAPlayFile (a record that is not
// an open play file) or that of the failed read.
TopicChoice PickTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                      std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                      std::uint8_t columns, tui::SearchHistory& history);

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
