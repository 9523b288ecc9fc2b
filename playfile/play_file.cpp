#include "playfile/play_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "format/play_file_format.h"
#include "format/topic_list.h"
#include "format/topic_text_decoder.h"
#include "platform/file_lookup.h"
#include "platform/memory_service.h"

namespace playfile {
namespace {

constexpr std::size_t kMaxNameLength = 255;

std::string NameFromSlot(std::span<const std::uint8_t> slot) {
  const std::span<const std::uint8_t> chars = format::SlotName(slot);
  return std::string(chars.begin(), chars.end());
}

// Reads exactly `size` bytes at `offset`; false on any error or a short read.
bool ReadWhole(const platform::ReadableFile* file, std::uint32_t offset, void* buffer,
               std::uint32_t size) {
  if (file == nullptr) return false;
  std::uint32_t got = 0;
  return file->ReadAt(offset, buffer, size, got).Ok() && got == size;
}

bool InTopicRange(const PlayFile& playFile, std::uint16_t topic) {
  return format::InTopicRange(playFile.header, topic);
}

}  // namespace

bool IsOpenPlayFile(const PlayFile* playFile) {
  return playFile != nullptr && format::HasPlayFileMagic(playFile->header);
}

namespace {

// The steps after the file was found: the record is acquired first, then
// `openFile` gives it its file, then the header is read and checked and
// topicText acquired.
template <typename OpenFile>
platform::Status OpenPlayFileRecord(OpenFile&& openFile, std::uint8_t left, std::uint8_t top,
                                    std::uint8_t bottom, std::uint8_t maxColumns,
                                    const ViewerColours& colours, PlayFile*& out) {
  out = nullptr;
  void* memory = platform::AcquireMemory(sizeof(PlayFile));
  if (memory == nullptr) return {kPlayFileNoMemory, "not enough memory to open it"};
  auto* record = new (memory) PlayFile{};
  auto fail = [&](platform::Status status) {
    record->~PlayFile();  // closes the file; an error from closing is of no interest here
    platform::ReleaseMemory(memory, sizeof(PlayFile));
    return status;
  };

  if (platform::Status status = openFile(record->file); !status.Ok()) return fail(status);

  std::array<std::uint8_t, format::kHeaderSize> headerBytes{};
  std::uint32_t got = 0;
  if (platform::Status status =
          record->file->ReadAt(0, headerBytes.data(), format::kHeaderSize, got);
      !status.Ok())
    return fail(status);
  switch (format::ReadPlayFileHeader(std::span(headerBytes).first(got), record->header)) {
    case format::kShortHeader:
      return fail({kPlayFileShortHeader, "too short for a play file"});
    case format::kNotAPlayFile:
      return fail({kNotAPlayFile, "not a play file"});
    default:
      break;
  }

  // Acquired last: every failure before needs no release of it.
  record->topicText =
      static_cast<std::uint8_t*>(platform::AcquireMemory(record->header.bufferSize));
  if (record->topicText == nullptr)
    return fail({kPlayFileNoMemory, "not enough memory to open it"});

  // The column count of a valid file: (W - 4) div (S - 1), at most 251. A
  // nameSize below 2 (slots without room for a character, or a division by
  // zero) or a windowWidth below 4 (a negative quotient that would wrap
  // around to a large count) means the topic list cannot be shown.
  const std::uint8_t width = record->header.windowWidth;
  const std::uint8_t nameSize = record->header.nameSize;
  std::uint8_t fitting = 0;
  if (nameSize >= 2 && width >= 4)
    fitting = static_cast<std::uint8_t>((width - 4) / (nameSize - 1));
  record->listColumns = std::min(maxColumns, fitting);

  record->windowTop = top;
  record->windowLeft = left;
  record->windowHeight = static_cast<std::uint8_t>(bottom - top + 1);
  record->colours = colours;
  record->frameChars = tui::FrameChars;
  record->historyHead = 0;
  record->historyTail = 0;
  out = record;
  return {};
}

}  // namespace

platform::Status OpenPlayFile(const platform::FileSystem& files, std::string_view name,
                              std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                              std::uint8_t maxColumns, const ViewerColours& colours,
                              PlayFile*& out) {
  out = nullptr;
  if (name.size() > kMaxNameLength) name = name.substr(0, kMaxNameLength);
  const std::optional<std::string> fullName = platform::LocateFile(files, name);
  if (!fullName) return {kPlayFileNotFound, "file not found"};
  return OpenPlayFileRecord(
      [&](std::unique_ptr<platform::ReadableFile>& file) {
        return files.OpenRead(*fullName, file);
      },
      left, top, bottom, maxColumns, colours, out);
}

platform::Status OpenPlayFileFrom(std::unique_ptr<platform::ReadableFile> file, std::uint8_t left,
                                  std::uint8_t top, std::uint8_t bottom, std::uint8_t maxColumns,
                                  const ViewerColours& colours, PlayFile*& out) {
  return OpenPlayFileRecord(
      [&](std::unique_ptr<platform::ReadableFile>& into) {
        into = std::move(file);
        return platform::Status{};
      },
      left, top, bottom, maxColumns, colours, out);
}

void ClosePlayFile(PlayFile*& playFile) {
  if (!IsOpenPlayFile(playFile)) return;
  platform::ReleaseMemory(playFile->topicText, playFile->header.bufferSize);
  playFile->~PlayFile();  // closes the file; an error from closing is ignored
  platform::ReleaseMemory(playFile, sizeof(PlayFile));
  playFile = nullptr;
}

std::string TopicName(const PlayFile& playFile, std::uint16_t topic) {
  const std::uint8_t nameSize = playFile.header.nameSize;
  if (nameSize == 0 || !InTopicRange(playFile, topic) || playFile.file == nullptr) return {};
  std::array<std::uint8_t, 255> slot;
  if (!ReadWhole(playFile.file.get(), format::NameSlotOffset(playFile.header, topic), slot.data(),
                 nameSize))
    return {};
  return NameFromSlot(std::span<const std::uint8_t>(slot.data(), nameSize));
}

std::string TopicTitle(const PlayFile& playFile, std::uint16_t topic) {
  std::string name = TopicName(playFile, topic);
  if (name.empty()) return name;
  return " " + name + " ";
}

bool LoadTopic(PlayFile& playFile, std::uint16_t topic) {
  if (!InTopicRange(playFile, topic) || playFile.file == nullptr) return false;
  std::array<std::uint8_t, format::kIndexEntrySize> entryBytes;
  if (!ReadWhole(playFile.file.get(), format::IndexEntryOffset(playFile.header, topic),
                 entryBytes.data(), format::kIndexEntrySize))
    return false;
  format::TopicIndexEntry entry;
  format::ReadTopicIndexEntry(entryBytes, entry);
  if (!entry.HasText()) return false;
  const std::uint32_t blockOffset = entry.offset;
  const std::uint16_t length = entry.length;
  // A block must be non-empty and fit the buffer: it is read into the
  // buffer's last `length` bytes.
  const std::uint16_t bufferSize = playFile.header.bufferSize;
  if (length == 0 || length > bufferSize) return false;
  std::uint8_t* block = playFile.topicText + (bufferSize - length);
  if (!ReadWhole(playFile.file.get(), blockOffset, block, length)) return false;
  // A text whose decoded bytes would pass the buffer's end is cut there by
  // the decoder and does not count as loaded.
  const format::DecodeResult decoded = format::DecodeTopicText(
      playFile.header.charTable.data(), length, block, playFile.topicText, bufferSize);
  return decoded.complete;
}

bool LoadPlayFileBlock(const PlayFile& playFile, std::uint8_t*& block, std::uint32_t offset,
                       std::uint16_t size, std::uint16_t& acquired) {
  block = nullptr;
  acquired = 0;
  if (playFile.file == nullptr) return false;
  block = static_cast<std::uint8_t*>(platform::AcquireMemory(size));
  if (block == nullptr) return false;
  acquired = size;
  return ReadWhole(playFile.file.get(), offset, block, size);
}

std::string TopicListItem(std::span<const std::uint8_t> nameTable,
                          std::span<const std::uint8_t> topicList, std::uint8_t nameSize,
                          std::uint16_t k) {
  return format::TopicListItemText(nameTable, topicList, nameSize, k);
}

void PushHistory(PlayFile& playFile, HistoryEntry entry) {
  if (entry.topic == 0) return;
  playFile.history[playFile.historyHead] = entry;
  playFile.historyHead = static_cast<std::uint8_t>((playFile.historyHead + 1) % kHistorySlots);
  if (playFile.historyHead == playFile.historyTail)
    playFile.historyTail = static_cast<std::uint8_t>((playFile.historyTail + 1) % kHistorySlots);
}

bool PopHistory(PlayFile& playFile, HistoryEntry& entry) {
  if (HistoryEmpty(playFile)) return false;
  playFile.historyHead =
      static_cast<std::uint8_t>((playFile.historyHead + kHistorySlots - 1) % kHistorySlots);
  entry = playFile.history[playFile.historyHead];
  return true;
}

bool HistoryEmpty(const PlayFile& playFile) { return playFile.historyHead == playFile.historyTail; }

}  // namespace playfile
