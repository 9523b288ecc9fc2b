#include "playfile/hit_list.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/text_search.h"
#include "playfile/scene_viewer.h"
#include "playfile/topic_list_blocks.h"
#include "tui/pick_list.h"
#include "tui/window_box.h"

namespace playfile {

namespace {

// The columns of a row: a blank, the topic's name cut to its column, the
// page, and the text around the hit, the hit at a fixed column of it.
struct RowColumns {
  std::size_t name;     // the name's column
  std::size_t before;   // of the text before the hit
  std::size_t context;  // of the text around the hit, the hit included
};

constexpr std::size_t kMostNameColumn = 16;
constexpr std::size_t kPageColumn = 4;  // "p.49"

RowColumns ColumnsOf(std::size_t width) {
  RowColumns c{};
  c.name = std::min(kMostNameColumn, width * 2 / 5);
  const std::size_t fixed = 1 + c.name + 2 + kPageColumn + 2;
  c.context = width > fixed ? width - fixed : 0;
  c.before = c.context / 3;
  return c;
}

std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// The rows of the hits of one topic, in text order, appended to `rows`:
// the text around each read in one pass over the topic's characters (a
// copy of the reading goes on past the hit for the text after it).
void AddTopicRows(std::span<const std::uint8_t> text, const std::string& topicName,
                  std::span<const SearchHit> hits, std::size_t width,
                  std::vector<std::string>& rows) {
  const RowColumns columns = ColumnsOf(width);
  const std::string name = " " + Padded(topicName.substr(0, columns.name), columns.name) + "  ";
  format::ShownCharacters shown(text);
  // The last columns.before characters before the reading, in a ring that
  // starts at `next`, blanks before the text's first.
  std::string ring(columns.before, ' ');
  std::size_t next = 0;
  for (const SearchHit& hit : hits) {
    for (; shown.More() && shown.Offset() < hit.match.begin; shown.Advance()) {
      if (ring.empty()) continue;
      ring[next] = static_cast<char>(shown.Character());
      if (++next == ring.size()) next = 0;
    }
    std::string row;
    row.reserve(width);
    row += name;
    row += Padded("p." + std::to_string(hit.page), kPageColumn);
    row += "  ";
    const std::size_t contextEnd = row.size() + columns.context;
    row.append(ring, next);
    row.append(ring, 0, next);
    for (format::ShownCharacters after = shown; after.More() && row.size() < contextEnd;
         after.Advance())
      row += static_cast<char>(after.Character());
    row.resize(std::min(row.size(), width));
    rows.push_back(std::move(row));
  }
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

// The text of a topic whose hits were known before this search: read for
// its rows.
std::vector<std::uint8_t> TextOfTopic(const PlayFile& playFile, std::uint16_t topic) {
  std::vector<std::uint8_t> text(playFile.header.bufferSize);
  if (!ReaderOf(playFile).LoadTopic(topic, text).Ok()) return {};
  return text;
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
  format::VisitPlayHits(search,
                        [&](std::span<const SearchHit> hits, const format::ReadTopic* read) {
                          PlayHits& all = listed.hits;
                          all.total += hits.size();
                          const std::size_t room = kMostListedHits - all.hits.size();
                          if (room == 0) return;
                          hits = hits.first(std::min(room, hits.size()));
                          all.hits.insert(all.hits.end(), hits.begin(), hits.end());
                          const std::uint16_t topic = hits.front().topic;
                          const std::string name = TopicName(playFile, topic);
                          if (read != nullptr) {
                            AddTopicRows(read->text, name, hits, width, listed.rows);
                          } else {
                            const std::vector<std::uint8_t> text = TextOfTopic(playFile, topic);
                            AddTopicRows(text, name, hits, width, listed.rows);
                          }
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
  std::string message;
  if (!ReadPlaySearch(screen, line, history, search, key, &message)) {
    if (!message.empty()) topicList.ShowMessageUntilKey(line, message);
    return;
  }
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
