#include "playfile/play_search.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/typed_text.h"

namespace playfile {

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

bool ReadPlaySearch(tui::Screen& screen, const tui::PromptPlace& line, tui::SearchHistory& history,
                    PlaySearchState& search, std::string* message) {
  char32_t withoutForm = 0;
  const std::optional<std::string> typed = tui::ReadSearchText(screen, line, history, &withoutForm);
  if (!typed) {
    // The screen shows code page 437 only: the character by its code.
    if (withoutForm != 0 && message != nullptr)
      *message = platform::NotInAlphabetMessage(withoutForm, false);
    return false;
  }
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
  PlaySearchResult found = FindInPlay(playFile, session, search.hits, from, direction);
  if (!found.hit) return {std::nullopt, NotFoundMessage(search.text), std::nullopt};
  search.lastHit = found.hit;
  std::string message;
  if (found.wrapped)
    message = forward ? "Went round the end of the play" : "Went round the start of the play";
  return {found.hit, message, std::move(found.read)};
}

}  // namespace playfile
