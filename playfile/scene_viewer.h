// The scene viewer: one topic of an open play file in a framed window, paged,
// with a highlight among its cross-references, following them, going back
// along the session's history of places, the topic index shown in the same
// window, and searching the play.
#pragma once

#include <cstdint>

#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace playfile {

// Shows the topic on the screen and runs the viewer's commands (its keys read
// from the screen through the ViewerKeyTable) until the reader leaves. True
// when the reader left, with Esc (the place left is recorded in the session's
// history) or from the topic index. False when nothing could be shown: a
// record that is not an open play file, a topic outside 1..topicCount, a
// topic that cannot be loaded, or a window that cannot be created or shown;
// the screen and tui::FrameChars are then as they were. Also false when a
// topic asked for on the way (a cross-reference, the history, the topic
// index) cannot be loaded, which ends the viewer.
//
// The window, its colours and frame characters are the session's. While it
// runs, tui::FrameChars hold the session's frame characters and the cursor is
// hidden; on return the window is gone, the screen beneath it is back and
// tui::FrameChars are as on entry. The session's history carries over from
// one call to the next.
//
// Searching, with keys the ViewerKeyTable leaves unbound: '/' and '?' read a
// search text on the bottom frame line (tui::ReadSearchText, recalling the
// searches in `history`, to which it adds the new one; Enter on an empty line
// repeats the session's last search), forward after '/', backward after '?';
// 'n' goes on in that direction and 'N' the other way (nothing before the
// first search). A search runs as SearchPlay (play_search.h) from the hit
// shown while it is on the page on view, else from the top of that page (a
// new text: from the top of the page); the page that holds the hit is shown
// with the hit in reverse video and every other hit of the page marked
// (DrawSearchHits), and a hit in another topic is reached as a
// cross-reference is, recording the place left in the history. What
// SearchPlay says beyond the hit ("Not found: TEXT", a search gone round the
// end of the play) and where the hit stands among all ("3 of 12",
// HitRankOf) stand on the bottom frame line until the next key.
//
// `notLoaded`, when given, takes the reason of a topic that could not be
// loaded, on the way in or on the way (PlayFile's LoadTopic); Ok otherwise.
bool ViewTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session, std::uint16_t topic,
               tui::SearchHistory& history, platform::Status* notLoaded = nullptr);

// ViewTopic opened on the page of a hit found in the play (the topic list's
// list of hits), the hit shown, so that 'n' and 'N' go on from it.
bool ViewSearchHit(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                   const SearchHit& hit, tui::SearchHistory& history);

}  // namespace playfile
