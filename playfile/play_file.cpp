/*
 * Opens a play file into one record and fetches names, table entries, topic text and raw blocks
 * from it on demand. Both ways of opening share the same steps and differ only in how the record
 * gets its file. The header read at opening supplies the topic range and sizes used afterwards.
 * Decoded text has a single buffer in the record, so loading a topic overwrites what an earlier
 * TopicText span shows, whereas names and blocks are handed out as the caller's own.
 */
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

// The source gets a bare pointer while the record keeps ownership, so it must not be used once the
// record has gone.
format::BlockSource SourceOf(const PlayFile& playFile) {
  return format::BlockSource(playFile.file.get());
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
  // This block only books the record's size with the memory service; the PlayFile itself is built
  // by make_unique, and nothing is written into the block.
  platform::MemoryBlock record(sizeof(PlayFile));
  if (!record.Held()) return {NoMemory(), nullptr};
  auto playFile = std::make_unique<PlayFile>();
  playFile->record = std::move(record);
  // Every failure below drops the record, which closes its file (an error
  // from closing is of no interest here) and releases its memory.
  if (platform::Status status = openFile(playFile->file); !status.Ok())
    return {std::move(status), nullptr};

  if (platform::Status status = format::ReadHeader(SourceOf(*playFile), playFile->header);
      !status.Ok())
    return {std::move(status), nullptr};

  // The size comes from the header, so this has to wait until ReadHeader has accepted it.
  playFile->topicText = platform::MemoryBlock(playFile->header.bufferSize);
  if (!playFile->topicText.Held()) return {NoMemory(), nullptr};
  return {{}, std::move(playFile)};
}

}  // namespace

// The search comes before any memory is taken, so a missing file is reported as not found even
// when memory is short.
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

// When the record's memory is refused the lambda never runs; the file then still belongs to the
// parameter and closes with it.
OpenedPlayFile OpenPlayFileFrom(std::unique_ptr<platform::ReadableFile> file) {
  return OpenPlayFileRecord([&](std::unique_ptr<platform::ReadableFile>& into) {
    into = std::move(file);
    return platform::Status{};
  });
}

// The smaller size wins: a bufferSize of 4096 over a block of 1000 bytes gives a span of 1000.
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
  // nameSize is one byte, at most 255, so first(nameSize) stays within the array.
  std::array<std::uint8_t, 255> slot;
  const std::span<std::uint8_t> bytes = std::span(slot).first(nameSize);
  if (!SourceOf(playFile).Read(format::NameSlotOffset(playFile.header, topic), bytes).Ok())
    return {};
  return NameFromSlot(bytes);
}

std::string TopicTitle(const PlayFile& playFile, std::uint16_t topic) {
  std::string name = TopicName(playFile, topic);
  // Without this test a failed read would come back as two blanks and no longer count as empty.
  if (name.empty()) return name;
  return " " + name + " ";
}

std::optional<format::TopicIndexEntry> ReadIndexEntry(const PlayFile& playFile,
                                                      std::uint16_t topic) {
  return ReaderOf(playFile).IndexEntry(topic);
}

std::uint16_t ReadListEntry(const PlayFile& playFile, std::uint16_t k) {
  if (!InTopicRange(playFile, k)) return 0;
  std::array<std::uint8_t, format::kListEntrySize> entryBytes;
  if (!SourceOf(playFile).Read(format::ListEntryOffset(playFile.header, k), entryBytes).Ok())
    return 0;
  // entryBytes holds entry k alone, so within it the entry is number 1 whatever k is. The topic
  // number found is not compared with topicCount here.
  return format::TopicListEntry(entryBytes, 1);
}

format::PlayReader ReaderOf(const PlayFile& playFile) {
  return format::PlayReader(SourceOf(playFile), playFile.header);
}

platform::Status LoadTopic(PlayFile& playFile, std::uint16_t topic) {
  return ReaderOf(playFile).LoadTopic(topic, TopicText(playFile));
}

platform::MemoryBlock LoadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                        std::uint16_t size) {
  platform::MemoryBlock block;
  ReadPlayFileBlock(playFile, offset, size, block);
  return block;
}

platform::Status ReadPlayFileBlock(const PlayFile& playFile, std::uint32_t offset,
                                   std::uint16_t size, platform::MemoryBlock& block) {
  // Emptied first, so that every early return below leaves the caller without a block;
  // LoadPlayFileBlock, which drops the status, relies on this.
  block = {};
  if (playFile.file == nullptr) return {format::kFileEndsEarly, "the file ends before it"};
  platform::MemoryBlock read(size);
  if (!read.Held()) return {kPlayFileNoMemory, "not enough memory"};
  if (platform::Status status =
          SourceOf(playFile).Read(offset, std::span(read.As<std::uint8_t>(), size));
      !status.Ok())
    return status;
  block = std::move(read);
  return {};
}

}  // namespace playfile
