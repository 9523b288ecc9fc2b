// An open play file: its header, the decoded text of one topic at a time,
// topic names and raw blocks for the topic list. What the viewer and the
// picker keep between their calls is the ViewerSession's (viewer_session.h).
// The bytes and where they lie are format's (format/play_file_header.h);
// this reads the file there.
//
// Play files come from outside. Whatever their bytes, these operations read
// only inside the file's tables, a loaded block or a name slot, and write only
// inside their own buffers. Where a damaged file leaves a result open, the
// choice is stated at the operation.
//
// Memory: the PlayFile record's share and its topicText come from the memory
// service; a failed OpenPlayFile holds neither, nor an open file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/play_file_header.h"
#include "format/play_reader.h"
#include "format/read_status.h"
#include "platform/file_system.h"
#include "platform/memory_service.h"
#include "platform/status.h"

namespace playfile {

// An open play file. A record that OpenPlayFile did not make (a test's, say)
// may hold no file and a topicText of its own size; the operations below then
// read no file and no byte past topicText.
struct PlayFile {
  // bufferSize bytes from the memory service; zeros until the first LoadTopic.
  platform::MemoryBlock topicText;
  format::PlayFileHeader header{};
  std::unique_ptr<platform::ReadableFile> file;
  // The record's own share of the memory service: a shortage refuses the open
  // before the file is opened.
  platform::MemoryBlock record;
};

// The bytes of topicText: bufferSize of them, or fewer when the block is
// smaller (a record not made by OpenPlayFile).
std::span<std::uint8_t> TopicText(PlayFile& playFile);
std::span<const std::uint8_t> TopicText(const PlayFile& playFile);

// Status codes of OpenPlayFile besides those of the file layer.
inline constexpr std::uint16_t kPlayFileOpened = 0;
inline constexpr std::uint16_t kPlayFileNotFound = platform::kFileNotFound;
inline constexpr std::uint16_t kNotAPlayFile = format::kNotAPlayFile;
inline constexpr std::uint16_t kPlayFileNoMemory = 203;

// What OpenPlayFile gives: on success status 0 and the open play file, which
// closes the file and releases its memory when it goes; on failure the code
// and its reason, and no play file (nothing is held, no file either).
struct OpenedPlayFile {
  platform::Status status;
  std::unique_ptr<PlayFile> playFile;
};

// Finds the file in `files` and opens it: the name as given (a name longer
// than 255 characters is cut to 255), searched by platform::LocateFile. The
// codes: 2 not found, 100 fewer than 28 bytes, 106 not "TPH2", 203 not enough
// memory for the record or its topicText, or the file layer's status from
// opening or reading the header.
OpenedPlayFile OpenPlayFile(const platform::FileSystem& files, std::string_view name);

// OpenPlayFile for a file that is already open (a platform::MemoryReadFile,
// say): the same steps and results without finding or opening a file. The
// play file holds `file` on success; on failure it is closed.
OpenedPlayFile OpenPlayFileFrom(std::unique_ptr<platform::ReadableFile> file);

// True for a record whose header begins with "TPH2".
bool IsOpenPlayFile(const PlayFile& playFile);

// The name in the topic's slot; empty for a topic outside 1..topicCount, a
// nameSize of 0, or a failed read. A length byte above nameSize - 1 is cut to
// the slot: the name is the rest of the slot.
std::string TopicName(const PlayFile& playFile, std::uint16_t topic);
// The name with a blank on each side; empty when the name is empty.
std::string TopicTitle(const PlayFile& playFile, std::uint16_t topic);

// Topic n's entry of the topic index, read from the file; nothing for a topic
// outside 1..topicCount or an entry that cannot be read whole.
std::optional<format::TopicIndexEntry> ReadIndexEntry(const PlayFile& playFile,
                                                      std::uint16_t topic);
// Entry k (from 1) of the topic list, read from the file: a topic number; 0
// for k outside 1..topicCount or an entry that cannot be read whole.
std::uint16_t ReadListEntry(const PlayFile& playFile, std::uint16_t k);

// The reader of the play (format/play_reader.h) over its file; valid while
// the record holds the file.
format::PlayReader ReaderOf(const PlayFile& playFile);

// Reads and decodes the topic's block into topicText, as
// format::PlayReader::LoadTopic does, and with its failures: topicText is
// unchanged for a topic outside 1..topicCount, one without text, an index
// entry that cannot be read, or a block length of 0 or above bufferSize; it
// is partly overwritten when the block cannot be read whole or its decoded
// text would pass the buffer's end.
platform::Status LoadTopic(PlayFile& playFile, std::uint16_t topic);

// `size` bytes read at `offset` into a new block from the memory service;
// an empty block (not Held) when memory is short, the record holds no file,
// or the bytes cannot be read whole (the block taken for them is released).
platform::MemoryBlock LoadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                        std::uint16_t size);
// LoadPlayFileBlock into `block`, with the reason of a failure: code
// kPlayFileNoMemory when memory is short, the file layer's status of a read
// that failed, the file ends before the block does
// (format::kFileEndsEarly; also when the record holds no file). `block` is Held only on success.
platform::Status ReadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                   std::uint16_t size, platform::MemoryBlock& block);

}  // namespace playfile
