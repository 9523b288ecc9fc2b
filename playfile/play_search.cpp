/*
 * Finds text across the topics of a play and works out which page shows each hit. A TopicReader
 * loads one topic at a time into its own buffer, the text is searched there, and the layout is
 * made only when a match needs its page. FindInPlay walks the topics in a circle from a starting
 * place and stops at the first hit, while FindAllInPlay goes through them once in order.
 * SearchPlay sits on top for the viewer: it picks the starting place from the session's last hit
 * or the page top, and stores the new hit so that the next call continues from it.
 */
#include "playfile/play_search.h"

#include <algorithm>

namespace playfile {

namespace {

// The first hit at or after `from` and before `until` that a recorded page
// shows. Hits beyond the recorded pages lie at the text's end, after every
// hit that is shown, so the walk may go on past them without finding one.
std::optional<SearchHit> FirstShownHit(const TopicReader& reader, std::uint16_t topic,
                                       const format::SearchableText& text,
                                       const format::SearchPattern& pattern, std::size_t from,
                                       std::size_t until) {
  // Moving on by one byte rather than by the match's length lets matches that overlap be found as
  // well.
  for (std::optional<format::TextMatch> m = text.FindNext(pattern, from); m && m->begin < until;
       m = text.FindNext(pattern, m->begin + 1))
    if (const std::uint8_t page = reader.PageOf(m->begin); page != 0)
      return SearchHit{topic, *m, page};
  return std::nullopt;
}

// The last hit before `before` and at or after `from` that a recorded page
// shows.
std::optional<SearchHit> LastShownHit(const TopicReader& reader, std::uint16_t topic,
                                      const format::SearchableText& text,
                                      const format::SearchPattern& pattern, std::size_t from,
                                      std::size_t before) {
  // FindPrevious takes matches that begin before its offset, so passing the begin of the current
  // one already steps past it.
  for (std::optional<format::TextMatch> m = text.FindPrevious(pattern, before);
       m && m->begin >= from; m = text.FindPrevious(pattern, m->begin))
    if (const std::uint8_t page = reader.PageOf(m->begin); page != 0)
      return SearchHit{topic, *m, page};
  return std::nullopt;
}

// Serves as an upper bound beyond any text offset, so a search given it is limited by the text
// alone.
constexpr std::size_t kWholeText = SIZE_MAX;

}  // namespace

void LayOutForViewer(std::span<const std::uint8_t> text, const PlayFile& playFile,
                     const ViewerSession& session, format::TopicLayout& layout) {
  // The width comes from the play file and the height from the session, so the same offset can
  // fall on another page when the session's window height changes.
  const ViewerColours& c = session.colours;
  format::LayOutTopic(
      text, {playFile.header.windowWidth, session.windowHeight},
      {c.textAttr, c.crossRefAttr, {c.emphasisAttr1, c.emphasisAttr2, c.emphasisAttr3}}, layout);
}

TopicReader::TopicReader(const PlayFile& playFile, const ViewerSession& session)
    : playFile_(playFile), session_(session), buffer_(playFile.header.bufferSize) {}

bool TopicReader::Load(std::uint16_t topic) {
  // Cleared before the load, so that even a failed one, which may have overwritten the buffer,
  // leaves no old layout to answer PageOf.
  laidOut_ = false;
  return LoadTopicInto(playFile_, topic, buffer_);
}

std::uint8_t TopicReader::PageOf(std::size_t offset) const {
  // The first question about a topic pays for the layout and later ones reuse it; Load is what
  // makes it stale.
  if (!laidOut_) {
    LayOutForViewer(buffer_, playFile_, session_, layout_);
    laidOut_ = true;
  }
  const std::optional<format::TextPlace> place = format::PlaceOfOffset(buffer_, layout_, offset);
  return place ? static_cast<std::uint8_t>(place->page) : std::uint8_t{0};
}

PlaySearchResult FindInPlay(const PlayFile& playFile, const ViewerSession& session,
                            const format::SearchPattern& pattern, SearchStart start,
                            SearchDirection direction) {
  const int count = playFile.header.topicCount;
  if (pattern.Empty() || start.topic < 1 || start.topic > count) return {};
  const bool forward = direction == SearchDirection::kForward;
  TopicReader reader(playFile, session);
  // Step 0 is the start topic on the near side of the offset, steps 1 to
  // count - 1 the other topics in turn, step count the start topic again.
  for (int step = 0; step <= count; ++step) {
    // With 5 topics, a forward search from topic 4 visits 4, 5, 1, 2, 3, 4, and a backward one
    // from topic 2 visits 2, 1, 5, 4, 3, 2.
    const int t = forward ? (start.topic - 1 + step) % count + 1
                          : (start.topic - 1 + count - step % count) % count + 1;
    const std::uint16_t topic = static_cast<std::uint16_t>(t);
    if (!reader.Load(topic)) continue;
    const format::SearchableText text(reader.Text());
    std::size_t from = 0, until = kWholeText;
    // The two visits to the start topic split it at the offset without overlap. A match beginning
    // exactly there belongs to the first visit going forward and to the last going backward.
    if (step == 0) (forward ? from : until) = start.offset;
    if (step == count) (forward ? until : from) = start.offset;
    const std::optional<SearchHit> hit =
        forward ? FirstShownHit(reader, topic, text, pattern, from, until)
                : LastShownHit(reader, topic, text, pattern, from, until);
    // The unreduced topic number shows the wrap: forward from 4 of 5, step 1 gives 5 and has not
    // wrapped, step 2 gives 6 and has. The final return to the start topic always counts as
    // wrapped.
    if (hit) return {hit, forward ? start.topic + step > count : start.topic - step < 1};
  }
  return {};
}

PlayHits FindAllInPlay(const PlayFile& playFile, const ViewerSession& session,
                       const format::SearchPattern& pattern, std::size_t limit) {
  PlayHits all;
  if (pattern.Empty()) return all;
  TopicReader reader(playFile, session);
  // An int counter can pass a topicCount of 65535 and end the loop, where a 16-bit one would
  // return to 0.
  for (int t = 1; t <= playFile.header.topicCount; ++t) {
    const std::uint16_t topic = static_cast<std::uint16_t>(t);
    if (!reader.Load(topic)) continue;
    const format::SearchableText text(reader.Text());
    for (std::optional<SearchHit> hit = FirstShownHit(reader, topic, text, pattern, 0, kWholeText);
         hit; hit = FirstShownHit(reader, topic, text, pattern, hit->match.begin + 1, kWholeText)) {
      // Counted before the limit is tested, so the total goes on growing after the list is full.
      ++all.total;
      if (all.hits.size() < limit) all.hits.push_back(*hit);
    }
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
  // Tests the stored search rather than the typed text, so an empty line repeats an earlier
  // search.
  return !search.text.empty();
}

std::string NotFoundMessage(const std::string& text) { return "Not found: " + text; }

SearchStep SearchPlay(const PlayFile& playFile, ViewerSession& session, SearchStart pageTop,
                      SearchDirection direction) {
  PlaySearchState& search = session.search;
  if (search.text.empty()) return {};
  const bool forward = direction == SearchDirection::kForward;
  SearchStart from = pageTop;
  // After a hit at 120, forward starts at 121 and backward takes what begins before 120, so
  // neither finds it again at once. If it is the play's only hit, the last step of the circle
  // returns it, marked as wrapped.
  if (search.lastHit)
    from = {search.lastHit->topic, search.lastHit->match.begin + (forward ? 1 : 0)};
  const PlaySearchResult found = FindInPlay(playFile, session, search.pattern, from, direction);
  // The last hit is left as it was, so a later search still continues from there.
  if (!found.hit) return {std::nullopt, NotFoundMessage(search.text)};
  search.lastHit = found.hit;
  std::string message;
  if (found.wrapped)
    message = forward ? "Went round the end of the play" : "Went round the start of the play";
  return {found.hit, message};
}

}  // namespace playfile
