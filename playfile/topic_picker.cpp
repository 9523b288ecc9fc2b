#include "playfile/topic_picker.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "playfile/topic_list_blocks.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"
#include "tui/window_box.h"

namespace playfile {

namespace {

// The topic list ends on these commands for a search; '/' and '?' are
// bound to them.
constexpr tui::ListCommand kSearchCommand = tui::kExit1;
constexpr tui::ListCommand kBackwardSearchCommand = tui::kExit2;
constexpr platform::KeyWord kSearchKey = '/';
constexpr platform::KeyWord kBackwardSearchKey = '?';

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
  const std::array<tui::PickExitKey, 2> searchKeys = {
      {{kSearchCommand, 1, kSearchKey, 0}, {kBackwardSearchCommand, 1, kBackwardSearchKey, 0}}};
  const std::span<const tui::PickExitKey> exitKeys =
      search != nullptr ? std::span(searchKeys) : std::span<const tui::PickExitKey>();
  tui::PickList list(screen, TopicListItemText(playFile, blocks), playFile.header.listCount,
                     TopicListColours(session.colours), options, exitKeys);
  // A key table without room for '/' leaves the list as it is without search.
  if (search != nullptr && !list.KeysBound())
    return RunTopicList(screen, playFile, session, left, top, bottom, columns, nullptr);
  tui::PickList::PickAgain onSearch;
  if (search != nullptr)
    onSearch = [&](const tui::WindowBox& box, const tui::PickResult& picked) {
      // The prompt takes the bottom frame line of the list's box, which
      // stays on the screen.
      const int line = box.Info().bottom;
      const char key = picked.command == kBackwardSearchCommand ? '?' : '/';
      (*search)(list, {line, left + 2, right - left - 3, session.colours.frameAttr}, key);
    };
  // With entries and its tables read, only a window that could not be made
  // or shown keeps the list from the screen.
  const std::optional<tui::PickResult> picked = list.PickFrom(
      left, top, right, bottom, true, header, 1, kSearchCommand, onSearch, kBackwardSearchCommand);
  if (!picked)
    return NotShown(kPlayFileNoMemory,
                    "its topic list cannot be shown: not enough memory for its window");
  if (picked->command != tui::kSelect) return {};
  return {TopicListEntry(blocks, picked->choice), {}};
}

}  // namespace

TopicChoice PickTopic(tui::Screen& screen, const PlayFile& playFile, const ViewerSession& session,
                      std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                      std::uint8_t columns, const TopicListSearch& search) {
  return RunTopicList(screen, playFile, session, left, top, bottom, columns,
                      search ? &search : nullptr);
}

}  // namespace playfile
