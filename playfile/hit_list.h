// The topic list's search: '/' in the topic list reads a search text on its
// bottom frame line, and every hit of the play is listed in a pick list of
// its own, one row for each, from which the reader opens the viewer on a
// hit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "playfile/play_file.h"
#include "playfile/play_search.h"
#include "playfile/topic_picker.h"
#include "playfile/viewer_session.h"
#include "tui/pick_list.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace playfile {

// The most hits the list shows; its header gives the count of all.
inline constexpr std::size_t kMostListedHits = 500;

// The list's header: " 3 hits for TEXT ", " 1 hit for TEXT ", or
// " first 500 of 812 hits for TEXT " when not all are listed.
std::string HitListHeader(const PlayHits& hits, const std::string& text);

// After '/' or '?' (`key`) in the topic list (`topicList`, its bottom frame
// line `line`), the same list either way, the prompt led by the key:
// reads the search text there (Esc: nothing more; Enter on an empty line:
// the session's last search, if any) and finds every hit of the play. No
// hit: the topic list shows "Not found: TEXT" on that line from its next
// run until its next key. Else the hits are listed over the viewer's
// window, the count in the header; Enter on a row opens the viewer on that
// hit (ViewSearchHit), and the list comes back when the viewer is left; Esc
// leaves the list.
void SearchFromTopicList(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                         tui::SearchHistory& history, tui::PickList& topicList,
                         const tui::PromptPlace& line, char key = '/');

// The hits of the play as the list shows them: at most kMostListedHits of
// them with the count of all (FindAllInPlay's), and the row of each
// (the row text), made from the text the search read, so that no topic is
// read twice; `known` as for FindAllInPlay.
struct ListedHits {
  PlayHits hits;
  std::vector<std::string> rows;
};
ListedHits FindListedHits(const PlayFile& playFile, const ViewerSession& session, KnownHits& known);

// SearchFromTopicList as the topic list's search (PickTopic), with these;
// they must outlive it.
TopicListSearch TopicListSearchOf(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                                  tui::SearchHistory& history);

// The list of the hits, as SearchFromTopicList runs it. A row holds the
// window's width of characters, less three: a blank, the topic's name cut
// to a column of its own (at most 16, two fifths of the row), "  p.N" in a
// column of four, two blanks, and the visible text around the hit (line ends
// and runs of blanks as one blank), the hit's first character at a fixed
// column, a third of the way into that text, so that the hits of one topic
// tell themselves apart by what surrounds them.
void RunHitList(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                tui::SearchHistory& history, const ListedHits& listed);

}  // namespace playfile
