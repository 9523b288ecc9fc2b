#include "playfile/play_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "platform/file_lookup.h"
#include "platform/memory_service.h"
#include "playfile/byte_cursor.h"
#include "playfile/play_file_format.h"
#include "playfile/topic_text_decoder.h"

namespace playfile {
namespace {

constexpr std::size_t kMaxNameLength = 255;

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

bool IsOpenPlayFile(const PlayFile& playFile) { return HasMagic(playFile.header); }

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

platform::Status NoMemory() { return {kPlayFileNoMemory, "not enough memory to open it"}; }

// The steps after the file was found: the record's share of memory is
// acquired first, then `openFile` gives the record its file, then the header
// is read and checked and topicText acquired.
template <typename OpenFile>
OpenedPlayFile OpenPlayFileRecord(OpenFile&& openFile) {
  platform::MemoryBlock record(sizeof(PlayFile));
  if (!record.Held()) return {NoMemory(), nullptr};
  auto playFile = std::make_unique<PlayFile>();
  playFile->record = std::move(record);
  // Every failure below drops the record, which closes its file (an error
  // from closing is of no interest here) and releases its memory.
  if (platform::Status status = openFile(playFile->file); !status.Ok())
    return {std::move(status), nullptr};

  std::array<std::uint8_t, kHeaderSize> headerBytes{};
  std::uint32_t got = 0;
  if (platform::Status status = playFile->file->ReadAt(0, headerBytes.data(), kHeaderSize, got);
      !status.Ok())
    return {std::move(status), nullptr};
  switch (ReadPlayFileHeader(std::span(headerBytes).first(got), playFile->header)) {
    case kPlayFileShortHeader:
      return {{kPlayFileShortHeader, "too short for a play file"}, nullptr};
    case kNotAPlayFile:
      return {{kNotAPlayFile, "not a play file"}, nullptr};
    default:
      break;
  }

  playFile->topicText = platform::MemoryBlock(playFile->header.bufferSize);
  if (!playFile->topicText.Held()) return {NoMemory(), nullptr};
  return {{}, std::move(playFile)};
}

}  // namespace

OpenedPlayFile OpenPlayFile(const platform::FileSystem& files, std::string_view name) {
  if (name.size() > kMaxNameLength) name = name.substr(0, kMaxNameLength);
  const std::optional<std::string> fullName = platform::LocateFile(files, name);
  if (!fullName) return {{kPlayFileNotFound, "file not found"}, nullptr};
  return OpenPlayFileRecord([&](std::unique_ptr<platform::ReadableFile>& file) {
    return files.OpenRead(*fullName, file);
  });
}

OpenedPlayFile OpenPlayFileFrom(std::unique_ptr<platform::ReadableFile> file) {
  return OpenPlayFileRecord([&](std::unique_ptr<platform::ReadableFile>& into) {
    into = std::move(file);
    return platform::Status{};
  });
}

std::span<std::uint8_t> TopicText(PlayFile& playFile) {
  return {playFile.topicText.As<std::uint8_t>(),
          std::min<std::size_t>(playFile.header.bufferSize, playFile.topicText.Size())};
}

std::span<const std::uint8_t> TopicText(const PlayFile& playFile) {
  return {playFile.topicText.As<const std::uint8_t>(),
          std::min<std::size_t>(playFile.header.bufferSize, playFile.topicText.Size())};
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
  const std::span<std::uint8_t> text = TopicText(playFile);
  if (length == 0 || length > text.size()) return false;
  std::uint8_t* block = text.data() + (text.size() - length);
  if (!ReadWhole(playFile.file.get(), blockOffset, block, length)) return false;
  // A text whose decoded bytes would pass the buffer's end is cut there by
  // the decoder and does not count as loaded.
  const DecodeResult decoded =
      DecodeTopicText(playFile.header.charTable.data(), length, block, text.data(),
                      static_cast<std::uint16_t>(text.size()));
  return decoded.complete;
}

platform::MemoryBlock LoadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                        std::uint16_t size) {
  if (playFile.file == nullptr) return {};
  platform::MemoryBlock block(size);
  if (!block.Held() || !ReadWhole(playFile.file.get(), offset, block.As<std::uint8_t>(), size))
    return {};
  return block;
}

std::string TopicListItem(std::span<const std::uint8_t> nameTable,
                          std::span<const std::uint8_t> topicList, std::uint8_t nameSize,
                          std::uint16_t k) {
  std::string item = " ";
  if (k == 0 || nameSize == 0) return item;
  ByteCursor list(topicList);
  if (!list.Seek(std::size_t{k - 1u} * kListEntrySize)) return item;
  const auto topic = list.U16Le();
  if (!topic || *topic == 0) return item;
  ByteCursor names(nameTable);
  if (!names.Seek(std::size_t{*topic - 1u} * nameSize)) return item;
  const auto slot = names.Bytes(nameSize);
  if (!slot) return item;
  return item + NameFromSlot(*slot);
}

}  // namespace playfile
