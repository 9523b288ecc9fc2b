#include "playfile/topic_picker.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/play_file_header.h"
#include "format/topic_list.h"
#include "platform/memory_service.h"
#include "playfile/hit_list.h"
#include "playfile/scene_viewer.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"
#include "tui/window_box.h"

namespace playfile {

namespace {

constexpr std::uint32_t kLargestBlock = 0xFFFF;

// The topic list ends on this command for a search; '/' is bound to it.
constexpr tui::ListCommand kSearchCommand = tui::kExit1;
constexpr platform::KeyWord kSearchKey = '/';

// One table as a block, `what` naming it in the reason of a failure.
platform::Status LoadTable(const PlayFile& playFile, std::uint32_t offset, std::uint32_t size,
                           const std::string& what, platform::MemoryBlock& block) {
  if (size > kLargestBlock)
    return {kNoTopicList, what + " of " + std::to_string(size) + " bytes is larger than " +
                              std::to_string(kLargestBlock)};
  const platform::Status status =
      ReadPlayFileBlock(playFile, offset, static_cast<std::uint16_t>(size), block);
  if (status.Ok()) return status;
  if (status.code == kPlayFileNoMemory) return {status.code, "not enough memory for " + what};
  if (status.code == format::kFileEndsEarly) return {status.code, "the file ends inside " + what};
  return {status.code, what + " cannot be read: " + status.reason};
}

}  // namespace

platform::Status ReadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks) {
  const format::PlayFileHeader& header = playFile.header;
  platform::Status status =
      LoadTable(playFile, format::kNameTableOffset, format::NameTableSize(header), "the name table",
                blocks.nameTable);
  if (status.Ok())
    status = LoadTable(playFile, format::TopicListOffset(header), format::TopicListSize(header),
                       "the topic list", blocks.topicList);
  if (!status.Ok()) blocks = {};
  return status;
}

bool LoadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks) {
  return ReadTopicListBlocks(playFile, blocks).Ok();
}

tui::PickItemText TopicListItemText(const PlayFile& playFile, const TopicListBlocks& blocks) {
  return [&blocks, nameSize = playFile.header.nameSize](std::uint16_t k) {
    const std::span<const std::uint8_t> names(blocks.nameTable.As<const std::uint8_t>(),
                                              blocks.nameTable.Size());
    const std::span<const std::uint8_t> list(blocks.topicList.As<const std::uint8_t>(),
                                             blocks.topicList.Size());
    return format::TopicListItemText(names, list, nameSize, k);
  };
}

tui::PickColours TopicListColours(const ViewerColours& c) {
  return {c.textAttr, c.frameAttr,           c.headerAttr, c.selectedCrossRefAttr,
          c.textAttr, c.selectedCrossRefAttr};
}

std::uint16_t TopicListEntry(const TopicListBlocks& blocks, std::uint16_t k) {
  if (!blocks.topicList.Held()) return 0;
  return format::TopicListEntry(
      std::span(blocks.topicList.As<const std::uint8_t>(), blocks.topicList.Size()), k);
}

namespace {

// What '/' does in the topic list: it is given the list and its bottom
// frame line.
using TopicListSearch = std::function<void(tui::PickList& list, const tui::PromptPlace& line)>;

// Why the topic list was not shown, in the words PickTopic gives.
TopicChoice NotShown(std::uint16_t code, const std::string& reason) { return {0, {code, reason}}; }

// The topic list in its window, from its first entry, until an entry is
// chosen or the list is left; with a `search`, '/' runs it.
TopicChoice RunTopicList(tui::Screen& screen, const PlayFile& playFile,
                         const ViewerSession& session, std::uint8_t left, std::uint8_t top,
                         std::uint8_t bottom, std::uint8_t columns, const TopicListSearch* search) {
  if (!IsOpenPlayFile(playFile)) return NotShown(kNotAPlayFile, "not a play file");
  if (playFile.header.listCount == 0)
    return NotShown(kNoTopicList, "the play offers no topic list");
  TopicListBlocks blocks;  // released on the way out, after the list below is gone
  if (const platform::Status read = ReadTopicListBlocks(playFile, blocks); !read.Ok())
    return NotShown(read.code, "its topic list cannot be shown: " + read.reason);

  // Each row holds `columns` names in columns of nameSize + 1 characters,
  // with one frame column on either side.
  const int right =
      std::min(left + columns * (playFile.header.nameSize + 1) + 1, tui::ScreenColumns);
  const std::string_view header =
      std::string_view(TopicListHeader).substr(0, kTopicListHeaderLength);

  const tui::ScopedSetting frameChars(tui::FrameChars, session.frameChars);
  tui::PickOptions options;
  options.columns = columns;
  const tui::PickExitKey searchKey{kSearchCommand, 1, kSearchKey, 0};
  const std::span<const tui::PickExitKey> exitKeys =
      search != nullptr ? std::span(&searchKey, 1) : std::span<const tui::PickExitKey>();
  tui::PickList list(screen, TopicListItemText(playFile, blocks), playFile.header.listCount,
                     TopicListColours(session.colours), options, exitKeys);
  // A key table without room for '/' leaves the list as it is without search.
  if (search != nullptr && !list.KeysBound())
    return RunTopicList(screen, playFile, session, left, top, bottom, columns, nullptr);
  tui::PickList::PickAgain onSearch;
  if (search != nullptr)
    onSearch = [&](const tui::WindowBox& box, const tui::PickResult&) {
      // The prompt takes the bottom frame line of the list's box, which
      // stays on the screen.
      const int line = box.Info().bottom;
      (*search)(list, {line, left + 2, right - left - 3, session.colours.frameAttr});
    };
  // With entries and its tables read, only a window that could not be made
  // or shown keeps the list from the screen.
  const std::optional<tui::PickResult> picked =
      list.PickFrom(left, top, right, bottom, true, header, 1, kSearchCommand, onSearch);
  if (!picked)
    return NotShown(kPlayFileNoMemory,
                    "its topic list cannot be shown: not enough memory for its window");
  if (picked->command != tui::kSelect) return {};
  return {TopicListEntry(blocks, picked->choice), {}};
}

}  // namespace

std::uint16_t ChooseTopic(tui::Screen& screen, const PlayFile& playFile,
                          const ViewerSession& session, std::uint8_t left, std::uint8_t top,
                          std::uint8_t bottom, std::uint8_t columns) {
  return RunTopicList(screen, playFile, session, left, top, bottom, columns, nullptr).topic;
}

std::uint16_t ChooseTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                          std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                          std::uint8_t columns, tui::SearchHistory& history) {
  return PickTopic(screen, playFile, session, left, top, bottom, columns, history).topic;
}

TopicChoice PickTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                      std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                      std::uint8_t columns, tui::SearchHistory& history) {
  const TopicListSearch search = [&](tui::PickList& list, const tui::PromptPlace& line) {
    SearchFromTopicList(screen, playFile, session, history, list, line);
  };
  return RunTopicList(screen, playFile, session, left, top, bottom, columns, &search);
}

}  // namespace playfile
