// An open play file: its header, the decoded text of one topic at a time,
// topic names, raw blocks for the topic list, and what the viewer and the
// picker keep between calls (window place and size, colours, frame
// characters, the history of places). The byte layout is in play_file_format.h.
//
// Play files come from outside. Whatever their bytes, these operations read
// only inside the file's tables, a loaded block or a name slot, and write only
// inside their own buffers. Where a damaged file leaves a result open, the
// choice is stated at the operation.
//
// Memory: the PlayFile record and its topicText come from the memory service;
// a failed OpenPlayFile holds neither, nor an open file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "tui/screen_service.h"

namespace playfile {

// The 28 header bytes as read (numbers already little-endian decoded).
struct PlayFileHeader {
  std::array<char, 4> magic;
  std::uint16_t topicCount;  // N
  std::uint16_t bufferSize;  // B: bytes of topicText
  std::uint16_t listCount;   // M: leading topic-list entries the picker offers
  std::uint8_t nameSize;     // S: bytes per name slot, length byte included
  std::uint8_t windowWidth;  // W: viewer window width, frame included
  std::array<std::uint8_t, 15> charTable;
  std::uint8_t unused;
};

struct ViewerColours {
  std::uint8_t frameAttr;
  std::uint8_t textAttr;
  std::uint8_t headerAttr;
  std::uint8_t selectedCrossRefAttr;
  std::uint8_t crossRefAttr;
  std::uint8_t emphasisAttr1;
  std::uint8_t emphasisAttr2;
  std::uint8_t emphasisAttr3;
  friend bool operator==(const ViewerColours&, const ViewerColours&) = default;
};

// One remembered viewer place.
struct HistoryEntry {
  std::uint16_t topic;
  std::uint8_t page;
  std::uint8_t crossRef;  // 0: none selected
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

inline constexpr int kHistorySlots = 20;

// History ring invariants: historyHead and historyTail lie in 0..19; the ring
// is empty when they are equal; the places in use are the slots from
// historyTail up to, not including, historyHead (wrapping from 19 to 0), the
// newest just before historyHead. It holds at most 19 places. Only
// PushHistory and PopHistory change it (OpenPlayFile empties it).
struct PlayFile {
  std::uint8_t* topicText;  // bufferSize bytes; zeros until the first LoadTopic
  PlayFileHeader header;
  std::uint8_t windowTop;
  std::uint8_t windowLeft;
  std::uint8_t windowHeight;  // rows, frame included
  std::uint8_t listColumns;   // 0: the topic list cannot be shown in the viewer
  ViewerColours colours;
  tui::FrameCharSet frameChars;  // tui::FrameChars as they were at open
  std::array<HistoryEntry, kHistorySlots> history;
  std::uint8_t historyHead;  // the slot the next place goes to
  std::uint8_t historyTail;  // the oldest slot in use
  std::unique_ptr<platform::ReadableFile> file;
};

// Status codes of OpenPlayFile besides those of the file layer.
inline constexpr std::uint16_t kPlayFileOpened = 0;
inline constexpr std::uint16_t kPlayFileNotFound = platform::kFileNotFound;
inline constexpr std::uint16_t kPlayFileShortHeader = 100;
inline constexpr std::uint16_t kNotAPlayFile = 106;
inline constexpr std::uint16_t kPlayFileNoMemory = 203;

// Finds the file in `files` and opens it: the name as given (a name longer
// than 255 characters is cut to 255), searched by platform::LocateFile.
// Success with `out` the new record, or the code and its reason: 2 not found,
// 100 fewer than 28 bytes, 106 not "TPH2", 203 not enough memory, or the file
// layer's status from opening or reading the header. On failure `out` is null
// and nothing is held.
// windowHeight := bottom - top + 1 in 8 bits. listColumns := the smaller of
// maxColumns and (windowWidth - 4) div (nameSize - 1); it is 0 when
// nameSize is below 2 or windowWidth below 4 (no division by zero, no
// wrapped-around column count from a damaged header).
platform::Status OpenPlayFile(const platform::FileSystem& files, std::string_view name,
                              std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                              std::uint8_t maxColumns, const ViewerColours& colours,
                              PlayFile*& out);

// OpenPlayFile for a file that is already open (a platform::MemoryReadFile,
// say): the same steps, results and record, without finding or opening a
// file. The record holds `file` on success; on failure it is closed.
platform::Status OpenPlayFileFrom(std::unique_ptr<platform::ReadableFile> file, std::uint8_t left,
                                  std::uint8_t top, std::uint8_t bottom, std::uint8_t maxColumns,
                                  const ViewerColours& colours, PlayFile*& out);

// OpenPlayFile's window arguments.
struct PlayWindow {
  std::uint8_t left, top, bottom, maxColumns;
};
// The window the reader reads every play in: the whole 80 x 25 screen, and at
// most 80 topic-list columns, as many as the screen is wide.
inline constexpr PlayWindow kReaderPlayWindow{1, 1, 25, 80};

// The header rules OpenPlayFile applies to the bytes it read from the start
// of the file: kPlayFileShortHeader for fewer than 28, kNotAPlayFile when
// they do not begin with "TPH2", else kPlayFileOpened. `header` is filled in
// from the first 28 bytes whenever there are that many.
std::uint16_t ReadPlayFileHeader(std::span<const std::uint8_t> bytes, PlayFileHeader& header);

// Closes the file and releases topicText and the record; the handle is null
// afterwards. Nothing happens for a record that IsOpenPlayFile refuses.
void ClosePlayFile(PlayFile*& playFile);

// True for a record, not null, whose header begins with "TPH2".
bool IsOpenPlayFile(const PlayFile* playFile);

// The characters of a name slot: as many as its length byte says, cut to what
// the slot holds after that byte; empty for an empty slot.
std::span<const std::uint8_t> SlotName(std::span<const std::uint8_t> slot);

// The name in the topic's slot; empty for a topic outside 1..topicCount, a
// nameSize of 0, or a failed read. A length byte above nameSize - 1 is cut to
// the slot: the name is the rest of the slot.
std::string TopicName(const PlayFile& playFile, std::uint16_t topic);
// The name with a blank on each side; empty when the name is empty.
std::string TopicTitle(const PlayFile& playFile, std::uint16_t topic);

// Reads and decodes the topic's block into topicText. False, with topicText
// unchanged, for a topic outside 1..topicCount, one without text, an index
// entry that cannot be read, or a block length of 0 or above bufferSize.
// False after the block was read (topicText then partly overwritten) when the
// block cannot be read whole or its decoded text would pass the buffer's end.
bool LoadTopic(PlayFile& playFile, std::uint16_t topic);

// Reads `size` bytes at `offset` into a new block from the memory service.
// `acquired` is the number of bytes the caller must release with
// platform::ReleaseMemory(block, acquired) whether or not the call succeeds:
// 0 when nothing was acquired (block null), else `size`. True when the block
// was read whole.
bool LoadPlayFileBlock(const PlayFile& playFile, std::uint8_t*& block, std::uint32_t offset,
                       std::uint16_t size, std::uint16_t& acquired);

// Where the tables lie, computed in 32 bits so that no sum or product wraps
// around into another part of the file. A table whose size is above 65,535
// cannot be loaded as one block; callers treat that as a failed read.
std::uint32_t NameTableSize(const PlayFileHeader& header);     // N * S
std::uint32_t TopicIndexOffset(const PlayFileHeader& header);  // 28 + N * S
std::uint32_t TopicListOffset(const PlayFileHeader& header);   // 28 + N * (S + 6)
std::uint32_t TopicListSize(const PlayFileHeader& header);     // 2 * N

// The topic-list context: the name table and topic list blocks that
// TopicListItem reads while a topic list is shown. There is one in the
// program. The blocks stay owned by the caller and must outlive the context
// (clear it before releasing them).
void SetTopicListContext(const std::uint8_t* nameTable, std::uint16_t nameTableSize,
                         const std::uint8_t* topicList, std::uint16_t topicListSize,
                         std::uint8_t nameSize);
void ClearTopicListContext();

// Item k (from 1): a blank followed by the name of the topic that entry k of
// the topic list names. Every item begins with the blank: an entry that is
// missing (k outside the loaded list, no context), a topic number of 0 or
// past the name table, or a slot not wholly inside the loaded table give the
// item " " (an empty name). A length byte above nameSize - 1 is cut to the slot.
std::string TopicListItem(std::uint16_t k);

// The history ring. PushHistory records a place (never one whose topic is 0),
// dropping the oldest when 19 are held. PopHistory takes the place recorded
// last; false, with `entry` untouched, when the ring is empty.
void PushHistory(PlayFile& playFile, HistoryEntry entry);
bool PopHistory(PlayFile& playFile, HistoryEntry& entry);
bool HistoryEmpty(const PlayFile& playFile);

}  // namespace playfile
