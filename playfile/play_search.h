// The searches of the reader's open play: a whole play searched as
// format/hit_search.h searches it, in the window of the session's viewer and
// with the session's store of known hits; the viewer's search step and the
// reading of a search text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/hit_search.h"
#include "format/known_hits.h"
#include "format/text_search.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace playfile {

using format::PlayHits;
using format::PlaySearchResult;
using format::SearchDirection;
using format::SearchStart;

// The window the session's viewer lays its topics out in: its rows and
// colours (the play's width).
format::SearchWindow ViewerWindow(const ViewerSession& session);

// format::FindInPlay over the play file in the session's viewer window;
// `known` holds what the searches of this play in that window found of the
// pattern, and takes what this one reads.
PlaySearchResult FindInPlay(const PlayFile& playFile, const ViewerSession& session,
                            KnownHits& known, SearchStart start, SearchDirection direction);

// format::FindAllInPlay over the play file in the session's viewer window;
// `known` as for FindInPlay.
PlayHits FindAllInPlay(const PlayFile& playFile, const ViewerSession& session, KnownHits& known,
                       std::size_t limit);

// A search of the viewer: the session's search text from `pageTop` (the top
// of the page on view), or from just after the session's last hit when
// there is one (backward: from the last hit itself), with the session's
// known hits of it. The hit found becomes the last hit. The message tells the reader what happened
// when it is more than the hit: "Not found: TEXT", or that the search went round the end (or the
// start) of the play; empty otherwise.
// `read` is the hit's topic as the search read and laid it out, when it did.
struct SearchStep {
  std::optional<SearchHit> hit;
  std::string message;
  std::optional<format::ReadTopic> read;
};
SearchStep SearchPlay(const PlayFile& playFile, ViewerSession& session, SearchStart pageTop,
                      SearchDirection direction);

// Where a hit stands among all the hits of the play for `known`'s pattern:
// its place from 1 in topic and text order, and how many there are. The
// topics the store has not recorded are read and recorded, so that after
// the first count the store answers alone; a topic read takes a topic
// buffer of its own (a SearchStep's read is best let go first). Position 0
// for a hit that is not one of them.
struct HitRank {
  std::size_t position = 0;
  std::size_t total = 0;
};
HitRank HitRankOf(const PlayFile& playFile, const ViewerSession& session, KnownHits& known,
                  const SearchHit& hit);

// "3 of 12" for a rank; empty for position 0.
std::string HitCountText(const HitRank& rank);

// The offsets of the hits of `known`'s pattern in topic `topic`, in text
// order: those the store keeps, else the topic read (and recorded when it
// was not read before).
std::vector<format::TextMatch> TopicMatches(const PlayFile& playFile, const ViewerSession& session,
                                            KnownHits& known, std::uint16_t topic);

// Reads a search text on `line` (tui::ReadSearchText after `lead`, '/' or
// '?', recalling the searches of `history`): a text typed becomes the
// play's search and goes on the history, Enter on an empty line keeps the
// last one; either way the search's direction becomes backward for '?',
// forward for '/'. True when there is a search to run; false for Esc, and
// for an empty line before any search (the direction then stays). False
// too for a typed character with no form in the play's alphabet: `message`
// (when not null) then says so ("Not in the play's alphabet: U+0436"); it is
// left as it is otherwise.
bool ReadPlaySearch(tui::Screen& screen, const tui::PromptPlace& line, tui::SearchHistory& history,
                    PlaySearchState& search, char lead = '/', std::string* message = nullptr);

// The message of a search that found nothing.
std::string NotFoundMessage(const std::string& text);

}  // namespace playfile
