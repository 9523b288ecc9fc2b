#include "playfile/topic_picker.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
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

platform::MemoryBlock LoadBlock(const PlayFile& playFile, std::uint32_t offset,
                                std::uint32_t size) {
  if (size > kLargestBlock) return {};
  return LoadPlayFileBlock(playFile, offset, static_cast<std::uint16_t>(size));
}

}  // namespace

bool LoadTopicListBlocks(const PlayFile& playFile, TopicListBlocks& blocks) {
  const format::PlayFileHeader& header = playFile.header;
  blocks.nameTable = LoadBlock(playFile, format::kNameTableOffset, format::NameTableSize(header));
  if (blocks.nameTable.Held())
    blocks.topicList =
        LoadBlock(playFile, format::TopicListOffset(header), format::TopicListSize(header));
  if (blocks.nameTable.Held() && blocks.topicList.Held()) return true;
  blocks = {};
  return false;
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

// The topic list in its window, from its first entry, until an entry is
// chosen or the list is left; with a `search`, '/' runs it.
std::uint16_t RunTopicList(tui::Screen& screen, const PlayFile& playFile,
                           const ViewerSession& session, std::uint8_t left, std::uint8_t top,
                           std::uint8_t bottom, std::uint8_t columns,
                           const TopicListSearch* search) {
  std::uint16_t result = 0;
  if (!IsOpenPlayFile(playFile)) return result;
  TopicListBlocks blocks;  // released on the way out, after the list below is gone
  if (!LoadTopicListBlocks(playFile, blocks)) return result;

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
  const std::optional<tui::PickResult> picked =
      list.PickFrom(left, top, right, bottom, true, header, 1, kSearchCommand, onSearch);
  if (picked && picked->command == tui::kSelect) result = TopicListEntry(blocks, picked->choice);
  return result;
}

}  // namespace

std::uint16_t ChooseTopic(tui::Screen& screen, const PlayFile& playFile,
                          const ViewerSession& session, std::uint8_t left, std::uint8_t top,
                          std::uint8_t bottom, std::uint8_t columns) {
  return RunTopicList(screen, playFile, session, left, top, bottom, columns, nullptr);
}

std::uint16_t ChooseTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                          std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                          std::uint8_t columns, tui::SearchHistory& history) {
  const TopicListSearch search = [&](tui::PickList& list, const tui::PromptPlace& line) {
    SearchFromTopicList(screen, playFile, session, history, list, line);
  };
  return RunTopicList(screen, playFile, session, left, top, bottom, columns, &search);
}

}  // namespace playfile
