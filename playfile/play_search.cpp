#include "playfile/play_search.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace playfile {

namespace {

// The hits of a topic for `known`'s pattern, in text order: those known,
// else read through `reader` and recorded; a topic whose hits were not kept
// is read again into `scratch`. Valid until the next call.
std::span<const SearchHit> TopicHits(TopicReader& reader, KnownHits& known, std::uint16_t topic,
                                     std::vector<SearchHit>& scratch) {
  const KnownHits::Known before = known.What(topic);
  if (before == KnownHits::Known::kHits) return known.Hits(topic);
  scratch.clear();
  if (reader.Load(topic)) reader.FindHits(topic, known.Pattern(), scratch);
  if (before == KnownHits::Known::kNotRead) known.Record(topic, scratch);
  if (known.What(topic) == KnownHits::Known::kHits) return known.Hits(topic);
  return scratch;
}

bool BeginsBefore(const SearchHit& hit, std::size_t offset) { return hit.match.begin < offset; }

// The first of the hits that begins at or after `from` and before `until`.
std::optional<SearchHit> FirstHit(std::span<const SearchHit> hits, std::size_t from,
                                  std::size_t until) {
  const auto at = std::partition_point(hits.begin(), hits.end(),
                                       [&](const SearchHit& h) { return BeginsBefore(h, from); });
  if (at == hits.end() || !BeginsBefore(*at, until)) return std::nullopt;
  return *at;
}

// The last of the hits that begins before `before` and at or after `from`.
std::optional<SearchHit> LastHit(std::span<const SearchHit> hits, std::size_t from,
                                 std::size_t before) {
  const auto at = std::partition_point(hits.begin(), hits.end(),
                                       [&](const SearchHit& h) { return BeginsBefore(h, before); });
  if (at == hits.begin() || BeginsBefore(*(at - 1), from)) return std::nullopt;
  return *(at - 1);
}

constexpr std::size_t kWholeText = SIZE_MAX;

}  // namespace

void LayOutForViewer(std::span<const std::uint8_t> text, const PlayFile& playFile,
                     const ViewerSession& session, format::TopicLayout& layout) {
  const ViewerColours& c = session.colours;
  format::LayOutTopic(
      text, {playFile.header.windowWidth, session.windowHeight},
      {c.textAttr, c.crossRefAttr, {c.emphasisAttr1, c.emphasisAttr2, c.emphasisAttr3}}, layout);
}

TopicReader::TopicReader(const PlayFile& playFile, const ViewerSession& session)
    : playFile_(playFile), session_(session) {}

bool TopicReader::Load(std::uint16_t topic) {
  laidOut_ = false;
  // Taken at the first read: a search answered from known hits reads none.
  buffer_.resize(playFile_.header.bufferSize);
  return LoadTopicInto(playFile_, topic, buffer_);
}

void TopicReader::FindHits(std::uint16_t topic, const format::SearchPattern& pattern,
                           std::vector<SearchHit>& hits) const {
  if (pattern.Empty()) return;
  const format::SearchableText text(buffer_);
  for (std::optional<format::TextMatch> m = text.FindNext(pattern); m;
       m = text.FindNext(pattern, m->begin + 1))
    if (const std::uint8_t page = PageOf(m->begin); page != 0) hits.push_back({topic, *m, page});
}

std::uint8_t TopicReader::PageOf(std::size_t offset) const {
  if (!laidOut_) {
    LayOutForViewer(buffer_, playFile_, session_, layout_);
    laidOut_ = true;
  }
  const std::optional<format::TextPlace> place = format::PlaceOfOffset(buffer_, layout_, offset);
  return place ? static_cast<std::uint8_t>(place->page) : std::uint8_t{0};
}

PlaySearchResult FindInPlay(const PlayFile& playFile, const ViewerSession& session,
                            KnownHits& known, SearchStart start, SearchDirection direction) {
  const int count = playFile.header.topicCount;
  if (known.Pattern().Empty() || start.topic < 1 || start.topic > count) return {};
  const bool forward = direction == SearchDirection::kForward;
  TopicReader reader(playFile, session);
  std::vector<SearchHit> scratch;
  // Step 0 is the start topic on the near side of the offset, steps 1 to
  // count - 1 the other topics in turn, step count the start topic again.
  for (int step = 0; step <= count; ++step) {
    const int t = forward ? (start.topic - 1 + step) % count + 1
                          : (start.topic - 1 + count - step % count) % count + 1;
    const std::uint16_t topic = static_cast<std::uint16_t>(t);
    const std::span<const SearchHit> hits = TopicHits(reader, known, topic, scratch);
    if (hits.empty()) continue;
    std::size_t from = 0, until = kWholeText;
    if (step == 0) (forward ? from : until) = start.offset;
    if (step == count) (forward ? until : from) = start.offset;
    const std::optional<SearchHit> hit =
        forward ? FirstHit(hits, from, until) : LastHit(hits, from, until);
    if (hit) return {hit, forward ? start.topic + step > count : start.topic - step < 1};
  }
  return {};
}

PlayHits FindAllInPlay(const PlayFile& playFile, const ViewerSession& session, KnownHits& known,
                       std::size_t limit) {
  PlayHits all;
  if (known.Pattern().Empty()) return all;
  TopicReader reader(playFile, session);
  std::vector<SearchHit> scratch;
  for (int t = 1; t <= playFile.header.topicCount; ++t) {
    const std::span<const SearchHit> hits =
        TopicHits(reader, known, static_cast<std::uint16_t>(t), scratch);
    all.total += hits.size();
    const std::size_t room = limit - all.hits.size();
    all.hits.insert(all.hits.end(), hits.begin(), hits.begin() + std::min(room, hits.size()));
  }
  return all;
}

bool ReadPlaySearch(tui::Screen& screen, const tui::PromptPlace& line, tui::SearchHistory& history,
                    PlaySearchState& search) {
  const std::optional<std::string> typed = tui::ReadSearchText(screen, line, history);
  if (!typed) return false;
  if (!typed->empty()) {
    history.Add(*typed);
    search.Begin(*typed);
  }
  return !search.text.empty();
}

std::string NotFoundMessage(const std::string& text) { return "Not found: " + text; }

SearchStep SearchPlay(const PlayFile& playFile, ViewerSession& session, SearchStart pageTop,
                      SearchDirection direction) {
  PlaySearchState& search = session.search;
  if (search.text.empty()) return {};
  const bool forward = direction == SearchDirection::kForward;
  SearchStart from = pageTop;
  if (search.lastHit)
    from = {search.lastHit->topic, search.lastHit->match.begin + (forward ? 1 : 0)};
  const PlaySearchResult found = FindInPlay(playFile, session, search.hits, from, direction);
  if (!found.hit) return {std::nullopt, NotFoundMessage(search.text)};
  search.lastHit = found.hit;
  std::string message;
  if (found.wrapped)
    message = forward ? "Went round the end of the play" : "Went round the start of the play";
  return {found.hit, message};
}

}  // namespace playfile
