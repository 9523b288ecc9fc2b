#include "playfile/play_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "format/play_file_format.h"
#include "format/topic_list.h"
#include "format/topic_text_decoder.h"
#include "platform/file_lookup.h"
#include "platform/memory_service.h"

namespace playfile {
namespace {

// The most of a file name OpenPlayFile takes; a longer name is cut.
constexpr std::size_t kMaxFileNameLength = 255;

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

bool IsOpenPlayFile(const PlayFile& playFile) { return format::HasPlayFileMagic(playFile.header); }

namespace {

platform::Status NoMemory() { return {kPlayFileNoMemory, "not enough memory to open it"}; }
platform::Status NotFound() { return {kPlayFileNotFound, "file not found"}; }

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

  std::array<std::uint8_t, format::kHeaderSize> headerBytes{};
  std::uint32_t got = 0;
  if (platform::Status status =
          playFile->file->ReadAt(0, headerBytes.data(), format::kHeaderSize, got);
      !status.Ok())
    return {std::move(status), nullptr};
  switch (format::ReadPlayFileHeader(std::span(headerBytes).first(got), playFile->header)) {
    case format::kShortHeader:
      return {{kPlayFileShortHeader, "too short for a play file"}, nullptr};
    case format::kNotAPlayFile:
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
  if (name.size() > kMaxFileNameLength) name = name.substr(0, kMaxFileNameLength);
  const std::optional<std::string> fullName = platform::LocateFile(files, name);
  if (!fullName) return {NotFound(), nullptr};
  return OpenPlayFileRecord([&](std::unique_ptr<platform::ReadableFile>& file) {
    platform::Status status = files.OpenRead(*fullName, file);
    // Found by the search and gone by the opening: missing all the same.
    if (status.code == kPlayFileNotFound) status = NotFound();
    return status;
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

std::optional<format::TopicIndexEntry> ReadIndexEntry(const PlayFile& playFile,
                                                      std::uint16_t topic) {
  if (!InTopicRange(playFile, topic) || playFile.file == nullptr) return std::nullopt;
  std::array<std::uint8_t, format::kIndexEntrySize> entryBytes;
  if (!ReadWhole(playFile.file.get(), format::IndexEntryOffset(playFile.header, topic),
                 entryBytes.data(), format::kIndexEntrySize))
    return std::nullopt;
  format::TopicIndexEntry entry;
  format::ReadTopicIndexEntry(entryBytes, entry);
  return entry;
}

std::uint16_t ReadListEntry(const PlayFile& playFile, std::uint16_t k) {
  if (!InTopicRange(playFile, k) || playFile.file == nullptr) return 0;
  std::array<std::uint8_t, format::kListEntrySize> entryBytes;
  if (!ReadWhole(playFile.file.get(), format::ListEntryOffset(playFile.header, k),
                 entryBytes.data(), format::kListEntrySize))
    return 0;
  return format::TopicListEntry(entryBytes, 1);
}

bool LoadTopic(PlayFile& playFile, std::uint16_t topic) {
  return LoadTopicInto(playFile, topic, TopicText(playFile));
}

bool LoadTopicInto(const PlayFile& playFile, std::uint16_t topic, std::span<std::uint8_t> text) {
  const std::optional<format::TopicIndexEntry> entry = ReadIndexEntry(playFile, topic);
  if (!entry || !entry->HasText()) return false;
  const std::uint32_t blockOffset = entry->offset;
  const std::uint16_t length = entry->length;
  // A block must be non-empty and fit the buffer: it is read into the
  // buffer's last `length` bytes.
  if (length == 0 || length > text.size()) return false;
  std::uint8_t* block = text.data() + (text.size() - length);
  if (!ReadWhole(playFile.file.get(), blockOffset, block, length)) return false;
  // A text whose decoded bytes would pass the buffer's end is cut there by
  // the decoder and does not count as loaded.
  const format::DecodeResult decoded =
      format::DecodeTopicText(playFile.header.charTable.data(), length, block, text.data(),
                              static_cast<std::uint16_t>(text.size()));
  return decoded.complete;
}

platform::MemoryBlock LoadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                        std::uint16_t size) {
  platform::MemoryBlock block;
  ReadPlayFileBlock(playFile, offset, size, block);
  return block;
}

platform::Status ReadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                   std::uint16_t size, platform::MemoryBlock& block) {
  block = {};
  const platform::Status endsEarly{platform::kShortRead, "the file ends before it"};
  if (playFile.file == nullptr) return endsEarly;
  platform::MemoryBlock read(size);
  if (!read.Held()) return {kPlayFileNoMemory, "not enough memory"};
  std::uint32_t got = 0;
  if (platform::Status status = playFile.file->ReadAt(offset, read.As<std::uint8_t>(), size, got);
      !status.Ok())
    return status;
  if (got != size) return endsEarly;
  block = std::move(read);
  return {};
}

}  // namespace playfile
