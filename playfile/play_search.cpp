/*
 * Runs text searches over a play and keeps the viewer's search going from one hit to the next.
 * Each search builds its reader and HitSearch for that call alone; what lasts is the KnownHits
 * passed in, which spares reading known topics again when ranking a hit. ReadPlaySearch has to set
 * the text before SearchPlay finds anything, and SearchPlay then continues from the last hit.
 */
#include "playfile/play_search.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/typed_text.h"

namespace playfile {

// The searches below all take their window from here, so they follow the height and colours the
// session has at that moment.
format::SearchWindow ViewerWindow(const ViewerSession& session) {
  const ViewerColours& c = session.colours;
  return {session.windowHeight,
          {c.textAttr, c.crossRefAttr, {c.emphasisAttr1, c.emphasisAttr2, c.emphasisAttr3}}};
}

PlaySearchResult FindInPlay(const PlayFile& playFile, const ViewerSession& session,
                            KnownHits& known, SearchStart start, SearchDirection direction) {
  const format::PlayReader reader = ReaderOf(playFile);
  format::HitSearch search(reader, ViewerWindow(session), known);
  return format::FindInPlay(search, start, direction);
}

PlayHits FindAllInPlay(const PlayFile& playFile, const ViewerSession& session, KnownHits& known,
                       std::size_t limit) {
  const format::PlayReader reader = ReaderOf(playFile);
  format::HitSearch search(reader, ViewerWindow(session), known);
  return format::FindAllInPlay(search, limit);
}

// Adds up the hits topic by topic and notes the position on reaching the hit's own topic. With 2,
// 0 and 3 hits in three topics, the second hit of topic 3 gets position 2 + 1 + 1 = 4 of a total
// of 5.
HitRank HitRankOf(const PlayFile& playFile, const ViewerSession& session, KnownHits& known,
                  const SearchHit& hit) {
  const format::PlayReader reader = ReaderOf(playFile);
  format::HitSearch search(reader, ViewerWindow(session), known);
  HitRank rank;
  for (int t = 1; t <= playFile.header.topicCount; ++t) {
    const auto topic = static_cast<std::uint16_t>(t);
    // Topics already read need only their count; HitsOf is called for an unread one so that Count
    // below has its hits.
    if (known.What(topic) == KnownHits::Known::kNotRead || topic == hit.topic) {
      const std::span<const SearchHit> hits = search.HitsOf(topic);
      if (topic == hit.topic) {
        const auto at = std::find(hits.begin(), hits.end(), hit);
        if (at != hits.end())
          rank.position = rank.total + static_cast<std::size_t>(at - hits.begin()) + 1;
      }
    }
    // Added after the position is worked out, which must count earlier topics only.
    rank.total += known.Count(topic);
  }
  return rank;
}

std::vector<format::TextMatch> TopicMatches(const PlayFile& playFile, const ViewerSession& session,
                                            KnownHits& known, std::uint16_t topic) {
  std::vector<format::TextMatch> matches;
  if (known.Pattern().Empty()) return matches;
  const format::PlayReader reader = ReaderOf(playFile);
  format::HitSearch search(reader, ViewerWindow(session), known);
  for (const SearchHit& hit : search.HitsOf(topic)) matches.push_back(hit.match);
  return matches;
}

bool ReadPlaySearch(tui::Screen& screen, const tui::PromptPlace& line, tui::SearchHistory& history,
                    PlaySearchState& search, char lead, std::string* message) {
  char32_t withoutForm = 0;
  const std::optional<std::string> typed =
      tui::ReadSearchText(screen, line, history, lead, &withoutForm);
  if (!typed) {
    // The screen shows code page 437 only: the character by its code.
    if (withoutForm != 0 && message != nullptr)
      *message = platform::NotInAlphabetMessage(withoutForm, false);
    return false;
  }
  // An empty entry repeats the previous text, keeping its known hits and last hit because Begin is
  // not called.
  if (!typed->empty()) {
    history.Add(*typed);
    search.Begin(*typed);
  }
  if (search.text.empty()) return false;
  search.backward = lead == '?';
  return true;
}

std::string NotFoundMessage(const std::string& text) { return "Not found: " + text; }

std::string HitCountText(const HitRank& rank) {
  if (rank.position == 0) return {};
  return std::to_string(rank.position) + " of " + std::to_string(rank.total);
}

SearchStep SearchPlay(const PlayFile& playFile, ViewerSession& session, SearchStart pageTop,
                      SearchDirection direction) {
  PlaySearchState& search = session.search;
  if (search.text.empty()) return {};
  const bool forward = direction == SearchDirection::kForward;
  SearchStart from = pageTop;
  // After a hit that begins at 40, a forward search starts at 41, so it cannot find the same hit
  // at once, and a backward one is given 40. pageTop serves only while there is no last hit.
  if (search.lastHit)
    from = {search.lastHit->topic, search.lastHit->match.begin + (forward ? 1 : 0)};
  PlaySearchResult found = FindInPlay(playFile, session, search.hits, from, direction);
  // lastHit stays as it was, so a failed search does not lose the place.
  if (!found.hit) return {std::nullopt, NotFoundMessage(search.text), std::nullopt};
  search.lastHit = found.hit;
  std::string message;
  if (found.wrapped)
    message = forward ? "Went round the end of the play" : "Went round the start of the play";
  return {found.hit, message, std::move(found.read)};
}

}  // namespace playfile
