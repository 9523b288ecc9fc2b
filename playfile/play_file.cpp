#include "playfile/play_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "platform/file_lookup.h"
#include "platform/memory_service.h"
#include "playfile/byte_cursor.h"
#include "playfile/play_file_format.h"
#include "playfile/topic_text_decoder.h"

namespace playfile {
namespace {

constexpr std::size_t kMaxNameLength = 255;

struct TopicListContext {
  const std::uint8_t* nameTable = nullptr;
  std::uint16_t nameTableSize = 0;
  const std::uint8_t* topicList = nullptr;
  std::uint16_t topicListSize = 0;
  std::uint8_t nameSize = 0;
};
TopicListContext listContext;

bool HasMagic(const PlayFileHeader& header) {
  return std::memcmp(header.magic.data(), kMagic, sizeof kMagic) == 0;
}

PlayFileHeader ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  ByteCursor in(bytes);
  PlayFileHeader header{};
  for (char& c : header.magic) c = static_cast<char>(*in.U8());
  header.topicCount = *in.U16Le();
  header.bufferSize = *in.U16Le();
  header.listCount = *in.U16Le();
  header.nameSize = *in.U8();
  header.windowWidth = *in.U8();
  for (std::uint8_t& c : header.charTable) c = *in.U8();
  header.unused = *in.U8();
  return header;
}

std::string NameFromSlot(std::span<const std::uint8_t> slot) {
  const std::span<const std::uint8_t> chars = SlotName(slot);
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
  return topic >= 1 && topic <= playFile.header.topicCount;
}

}  // namespace

bool IsOpenPlayFile(const PlayFile* playFile) {
  return playFile != nullptr && HasMagic(playFile->header);
}

std::span<const std::uint8_t> SlotName(std::span<const std::uint8_t> slot) {
  ByteCursor in(slot);
  const auto length = in.U8();
  if (!length) return {};
  return *in.Bytes(std::min<std::size_t>(*length, in.Remaining()));
}

std::uint32_t NameTableSize(const PlayFileHeader& header) {
  return std::uint32_t{header.topicCount} * header.nameSize;
}

std::uint32_t TopicIndexOffset(const PlayFileHeader& header) {
  return kNameTableOffset + NameTableSize(header);
}

std::uint32_t TopicListOffset(const PlayFileHeader& header) {
  return TopicIndexOffset(header) + std::uint32_t{header.topicCount} * kIndexEntrySize;
}

std::uint32_t TopicListSize(const PlayFileHeader& header) {
  return std::uint32_t{header.topicCount} * kListEntrySize;
}

std::uint16_t ReadPlayFileHeader(std::span<const std::uint8_t> bytes, PlayFileHeader& header) {
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return kPlayFileShortHeader;
  header = ParseHeader(bytes.first<kHeaderSize>());
  return HasMagic(header) ? kPlayFileOpened : kNotAPlayFile;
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

  std::array<std::uint8_t, kHeaderSize> headerBytes{};
  std::uint32_t got = 0;
  if (platform::Status status = record->file->ReadAt(0, headerBytes.data(), kHeaderSize, got);
      !status.Ok())
    return fail(status);
  switch (ReadPlayFileHeader(std::span(headerBytes).first(got), record->header)) {
    case kPlayFileShortHeader:
      return fail({kPlayFileShortHeader, "too short for a play file"});
    case kNotAPlayFile:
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
  // The slot offset is computed in 32 bits: a product wrapped to 16 bits would
  // read some other slot, or the header, of a file with a large table.
  const std::uint32_t offset = kNameTableOffset + std::uint32_t{topic - 1u} * nameSize;
  std::array<std::uint8_t, 255> slot;
  if (!ReadWhole(playFile.file.get(), offset, slot.data(), nameSize)) return {};
  return NameFromSlot(std::span<const std::uint8_t>(slot.data(), nameSize));
}

std::string TopicTitle(const PlayFile& playFile, std::uint16_t topic) {
  std::string name = TopicName(playFile, topic);
  if (name.empty()) return name;
  return " " + name + " ";
}

bool LoadTopic(PlayFile& playFile, std::uint16_t topic) {
  if (!InTopicRange(playFile, topic) || playFile.file == nullptr) return false;
  // (n - 1) * 6 in 32 bits, for the same reason as the name slots.
  const std::uint32_t entryOffset =
      TopicIndexOffset(playFile.header) + std::uint32_t{topic - 1u} * kIndexEntrySize;
  std::array<std::uint8_t, kIndexEntrySize> entryBytes;
  if (!ReadWhole(playFile.file.get(), entryOffset, entryBytes.data(), kIndexEntrySize))
    return false;
  ByteCursor entry(entryBytes);
  const std::uint32_t blockOffset = *entry.U32Le();
  const std::uint16_t length = *entry.U16Le();
  if (blockOffset == kNoText) return false;
  // A block must be non-empty and fit the buffer: it is read into the
  // buffer's last `length` bytes.
  const std::uint16_t bufferSize = playFile.header.bufferSize;
  if (length == 0 || length > bufferSize) return false;
  std::uint8_t* block = playFile.topicText + (bufferSize - length);
  if (!ReadWhole(playFile.file.get(), blockOffset, block, length)) return false;
  // A text whose decoded bytes would pass the buffer's end is cut there by
  // the decoder and does not count as loaded.
  const DecodeResult decoded = DecodeTopicText(playFile.header.charTable.data(), length, block,
                                               playFile.topicText, bufferSize);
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

void SetTopicListContext(const std::uint8_t* nameTable, std::uint16_t nameTableSize,
                         const std::uint8_t* topicList, std::uint16_t topicListSize,
                         std::uint8_t nameSize) {
  listContext = {nameTable, nameTable ? nameTableSize : std::uint16_t{0}, topicList,
                 topicList ? topicListSize : std::uint16_t{0}, nameSize};
}

void ClearTopicListContext() { listContext = {}; }

std::string TopicListItem(std::uint16_t k) {
  std::string item = " ";
  const TopicListContext& c = listContext;
  if (k == 0 || c.nameSize == 0) return item;
  ByteCursor list(c.topicList, c.topicListSize);
  if (!list.Seek(std::size_t{k - 1u} * kListEntrySize)) return item;
  const auto topic = list.U16Le();
  if (!topic || *topic == 0) return item;
  ByteCursor names(c.nameTable, c.nameTableSize);
  if (!names.Seek(std::size_t{*topic - 1u} * c.nameSize)) return item;
  const auto slot = names.Bytes(c.nameSize);
  if (!slot) return item;
  return item + NameFromSlot(*slot);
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
