#include "playfile/hit_list.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/text_search.h"
#include "platform/memory_service.h"
#include "playfile/scene_viewer.h"
#include "playfile/topic_list_blocks.h"
#include "tui/pick_list.h"
#include "tui/window_box.h"

namespace playfile {

namespace {

// The characters of a topic as a row of the list shows them: the searchable
// text's characters (format/text_search.h) in their own letter case, line
// ends, page breaks and runs of blanks as one blank; with the text offset of
// each. Both as large as the topic, from the memory service.
struct VisibleText {
  platform::ServiceVector<char> chars;
  platform::ServiceVector<std::uint32_t> offsets;
};

VisibleText VisibleTextOf(std::span<const std::uint8_t> text) {
  const format::SearchableText searchable(text);
  const std::span<const std::uint8_t> folded = searchable.Folded();
  const std::span<const std::uint32_t> offsets = searchable.Offsets();
  VisibleText visible;
  visible.chars.resize(folded.size());
  for (std::size_t k = 0; k < folded.size(); ++k)
    visible.chars[k] = folded[k] == ' ' ? ' ' : static_cast<char>(text[offsets[k]]);
  visible.offsets.assign(offsets.begin(), offsets.end());
  return visible;
}

std::string RowText(const std::string& topicName, const SearchHit& hit, const VisibleText& visible,
                    std::size_t width) {
  std::string row = " " + topicName + "  p." + std::to_string(hit.page) + "  ";
  if (row.size() >= width) return row.substr(0, width);
  const std::size_t room = width - row.size();
  const auto& offsets = visible.offsets;
  const auto at = [&](std::size_t offset) {
    return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                    offsets.begin());
  };
  const std::size_t first = at(hit.match.begin);
  const std::size_t length = at(hit.match.end) - first;
  const std::size_t before = length < room ? std::min(first, (room - length) / 2) : 0;
  const std::string_view chars(visible.chars.data(), visible.chars.size());
  if (first - before < chars.size()) row += chars.substr(first - before, room);
  return row;
}

}  // namespace

std::string HitListHeader(const PlayHits& hits, const std::string& text) {
  const std::string count = std::to_string(hits.total);
  std::string header;
  if (hits.hits.size() < hits.total)
    header = "first " + std::to_string(hits.hits.size()) + " of " + count + " hits";
  else
    header = count + (hits.total == 1 ? " hit" : " hits");
  return " " + header + " for " + text + " ";
}

namespace {

// The width of a row: the frame's inside, less a blank at its right.
std::size_t RowWidth(const PlayFile& playFile) {
  return static_cast<std::size_t>(std::max(playFile.header.windowWidth - 3, 0));
}

// The visible text of a topic whose hits were known before this search:
// read for its rows.
VisibleText VisibleTextOfTopic(const PlayFile& playFile, std::uint16_t topic) {
  std::vector<std::uint8_t> text(playFile.header.bufferSize);
  if (!ReaderOf(playFile).LoadTopic(topic, text).Ok()) return {};
  return VisibleTextOf(text);
}

}  // namespace

ListedHits FindListedHits(const PlayFile& playFile, const ViewerSession& session,
                          KnownHits& known) {
  ListedHits listed;
  const format::PlayReader reader = ReaderOf(playFile);
  format::HitSearch search(reader, ViewerWindow(session), known);
  const std::size_t width = RowWidth(playFile);
  // The rows are made from the text each topic was searched in; a topic
  // answered from the store is read for them.
  format::VisitPlayHits(
      search, [&](std::span<const SearchHit> hits, const format::ReadTopic* read) {
        PlayHits& all = listed.hits;
        all.total += hits.size();
        const std::size_t room = kMostListedHits - all.hits.size();
        if (room == 0) return;
        hits = hits.first(std::min(room, hits.size()));
        all.hits.insert(all.hits.end(), hits.begin(), hits.end());
        const std::uint16_t topic = hits.front().topic;
        const VisibleText visible =
            read != nullptr ? VisibleTextOf(read->text) : VisibleTextOfTopic(playFile, topic);
        const std::string name = TopicName(playFile, topic);
        for (const SearchHit& hit : hits) listed.rows.push_back(RowText(name, hit, visible, width));
      });
  return listed;
}

void RunHitList(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                tui::SearchHistory& history, const ListedHits& listed) {
  const PlayHits& hits = listed.hits;
  const std::vector<std::string>& rows = listed.rows;
  if (hits.hits.empty()) return;
  const int left = session.windowLeft;
  const int top = session.windowTop;
  const int right = left + playFile.header.windowWidth - 1;
  const int bottom = top + session.windowHeight - 1;

  tui::PickOptions options;
  options.columns = 1;
  tui::PickList list(
      screen, [&rows](std::uint16_t k) { return rows[k - 1]; },
      static_cast<std::uint16_t>(rows.size()), TopicListColours(session.colours), options);
  list.PickFrom(left, top, right, bottom, true, HitListHeader(hits, session.search.text), 1,
                tui::kSelect, [&](const tui::WindowBox&, const tui::PickResult& picked) {
                  // Enter on a row: the viewer on its hit, then the list again.
                  ViewSearchHit(screen, playFile, session, hits.hits[picked.choice - 1u], history);
                });
}

void SearchFromTopicList(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                         tui::SearchHistory& history, tui::PickList& topicList,
                         const tui::PromptPlace& line, char key) {
  PlaySearchState& search = session.search;
  if (!ReadPlaySearch(screen, line, history, search, key)) return;
  const ListedHits listed = FindListedHits(playFile, session, search.hits);
  if (listed.hits.total == 0) {
    topicList.ShowMessageUntilKey(line, NotFoundMessage(search.text));
    return;
  }
  RunHitList(screen, playFile, session, history, listed);
}

TopicListSearch TopicListSearchOf(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                                  tui::SearchHistory& history) {
  return [&screen, &playFile, &session, &history](tui::PickList& list, const tui::PromptPlace& line,
                                                  char key) {
    SearchFromTopicList(screen, playFile, session, history, list, line, key);
  };
}

}  // namespace playfile
