#include "format/hit_search.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "format/play_file_format.h"

namespace format {

namespace {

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

HitSearch::HitSearch(const PlayReader& reader, const SearchWindow& window, KnownHits& known)
    : reader_(reader), window_(window), known_(known) {}

std::span<const SearchHit> HitSearch::HitsOf(std::uint16_t topic) {
  lastRead_ = false;
  const KnownHits::Known before = known_.What(topic);
  if (before == KnownHits::Known::kHits) return known_.Hits(topic);
  scratch_.clear();
  FindHits(topic);
  lastRead_ = !scratch_.empty();
  if (before == KnownHits::Known::kNotRead) known_.Record(topic, scratch_);
  if (known_.What(topic) == KnownHits::Known::kHits) return known_.Hits(topic);
  return scratch_;
}

void HitSearch::FindHits(std::uint16_t topic) {
  laidOut_ = false;
  read_.topic = topic;
  // Taken at the first read: a search answered from known hits reads none.
  read_.text.resize(reader_.Header().bufferSize);
  const SearchPattern& pattern = known_.Pattern();
  if (pattern.Empty() || !reader_.LoadTopic(topic, read_.text).Ok()) return;
  // Placed on their pages in the one pass that finds them: a topic is laid
  // out only when its hit is to be shown (LastRead).
  matches_.clear();
  FindPagedMatches(read_.text, pattern, window_.rows, matches_);
  for (const PagedMatch& m : matches_) scratch_.push_back({topic, m.match, m.page});
}

ReadTopic* HitSearch::LastRead() {
  if (!lastRead_) return nullptr;
  if (!laidOut_) {
    LayOutShown(read_.text, reader_.Header().windowWidth, window_.rows, window_.colours,
                read_.layout);
    laidOut_ = true;
  }
  return &read_;
}

PlaySearchResult FindInPlay(HitSearch& search, SearchStart start, SearchDirection direction) {
  const int count = search.Reader().Header().topicCount;
  if (search.Pattern().Empty() || start.topic < 1 || start.topic > count) return {};
  const bool forward = direction == SearchDirection::kForward;
  // Step 0 is the start topic on the near side of the offset, steps 1 to
  // count - 1 the other topics in turn, step count the start topic again.
  for (int step = 0; step <= count; ++step) {
    const int t = forward ? (start.topic - 1 + step) % count + 1
                          : (start.topic - 1 + count - step % count) % count + 1;
    const std::span<const SearchHit> hits = search.HitsOf(static_cast<std::uint16_t>(t));
    if (hits.empty()) continue;
    std::size_t from = 0, until = kWholeText;
    if (step == 0) (forward ? from : until) = start.offset;
    if (step == count) (forward ? until : from) = start.offset;
    const std::optional<SearchHit> hit =
        forward ? FirstHit(hits, from, until) : LastHit(hits, from, until);
    if (!hit) continue;
    PlaySearchResult found{hit, forward ? start.topic + step > count : start.topic - step < 1, {}};
    if (ReadTopic* read = search.LastRead()) found.read = std::move(*read);
    return found;
  }
  return {};
}

void VisitPlayHits(HitSearch& search, const TopicHitsVisitor& visit) {
  if (search.Pattern().Empty()) return;
  for (int t = 1; t <= search.Reader().Header().topicCount; ++t) {
    const std::span<const SearchHit> hits = search.HitsOf(static_cast<std::uint16_t>(t));
    if (!hits.empty()) visit(hits, search.LastReadText());
  }
}

std::size_t LinesHoldingHits(std::span<const std::uint8_t> text, std::span<const SearchHit> hits) {
  std::size_t lines = 0;
  std::size_t i = 0;
  bool counted = false;  // the line holds a hit counted
  for (const SearchHit& hit : hits) {
    for (const std::size_t begin = std::min(hit.match.begin, text.size()); i < begin; ++i) {
      const std::uint8_t b = text[i];
      if (b == kLineEnd || b == kPageBreak)
        counted = false;
      else if (b == kCrossRefStart)
        i += 2;  // its topic bytes are no line end, whatever their value
    }
    if (!counted) ++lines;
    counted = true;
  }
  return lines;
}

PlayHits FindAllInPlay(HitSearch& search, std::size_t limit) {
  PlayHits all;
  VisitPlayHits(search, [&](std::span<const SearchHit> hits, const ReadTopic*) {
    all.total += hits.size();
    const std::size_t room = limit - all.hits.size();
    all.hits.insert(all.hits.end(), hits.begin(), hits.begin() + std::min(room, hits.size()));
  });
  return all;
}

}  // namespace format
