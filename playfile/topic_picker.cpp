#include "playfile/topic_picker.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "format/play_file_header.h"
#include "format/topic_list.h"
#include "platform/memory_service.h"
#include "playfile/scene_viewer.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"

namespace playfile {

namespace {

constexpr std::uint32_t kLargestBlock = 0xFFFF;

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

std::uint16_t ChooseTopic(tui::Screen& screen, const PlayFile& playFile,
                          const ViewerSession& session, std::uint8_t left, std::uint8_t top,
                          std::uint8_t bottom, std::uint8_t columns) {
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
  tui::PickList list(screen, TopicListItemText(playFile, blocks), playFile.header.listCount,
                     TopicListColours(session.colours), options);
  const std::optional<tui::PickResult> picked =
      list.PickFrom(left, top, right, bottom, true, header, 1);
  if (picked && picked->command == tui::kSelect) result = TopicListEntry(blocks, picked->choice);
  return result;
}

}  // namespace playfile
