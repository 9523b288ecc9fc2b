#include "playfile/scene_viewer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/text_search.h"
#include "format/topic_layout.h"
#include "playfile/page_drawing.h"
#include "playfile/play_search.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/viewer_keys.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"
#include "tui/window_box.h"

namespace playfile {

namespace {

// The topic index ends on this command; the viewer binds its GoBack keys to
// it while the index is on the screen.
constexpr tui::ListCommand kIndexGoBack = tui::kExit4;

// The working record of one call of ViewTopic.
struct ViewerState {
  ViewerState(tui::Screen& s, PlayFile& p, ViewerSession& vs, tui::SearchHistory& h)
      : screen(s), playFile(p), session(vs), history(h) {}
  tui::Screen& screen;
  PlayFile& playFile;
  ViewerSession& session;
  tui::SearchHistory& history;
  format::TopicLayout layout{};
  bool marksShown = false;  // the topic has more than one page
  tui::WindowBox* box = nullptr;
  std::uint16_t topic = 0;           // the topic on the screen
  std::uint8_t pendingCrossRef = 0;  // to select at the next redraw; 0: the page's first
  bool done = false;
  bool result = false;
  TopicListBlocks indexTables;  // read on the topic index's first use, held to the end
  // The search hit shown, in the topic on view, until a page or topic that
  // does not show it is shown.
  std::optional<SearchHit> hit;
  // Every hit of the session's pattern in topic matchesTopic, read for the
  // pattern matchesPattern (folded).
  std::vector<format::TextMatch> matches;
  std::uint16_t matchesTopic = 0;
  std::vector<std::uint8_t> matchesPattern;
  std::string message;            // of the last search, for the bottom frame line
  std::string count;              // where its hit stands among all ("3 of 12")
  tui::LineMessage shownMessage;  // the message there until the next key
  platform::Status notLoaded;     // why the last topic asked for could not be loaded
};

struct Rectangle {
  int left, top, right, bottom;
};

Rectangle WindowRectangle(const PlayFile& playFile, const ViewerSession& session) {
  const int left = session.windowLeft;
  const int top = session.windowTop;
  return {left, top, left + playFile.header.windowWidth - 1, top + session.windowHeight - 1};
}

// Lays out the topic text loaded into the play file for the session's
// viewer window and colours.
void LayOutLoadedTopic(const PlayFile& playFile, const ViewerSession& session,
                       format::TopicLayout& layout) {
  const format::SearchWindow window = ViewerWindow(session);
  format::LayOutShown(TopicText(playFile), playFile.header.windowWidth, window.rows, window.colours,
                      layout);
}

// Loads topic t into the play file, keeping the reason of a failure.
bool LoadViewedTopic(ViewerState& v, std::uint16_t t) {
  v.notLoaded = LoadTopic(v.playFile, t);
  return v.notLoaded.Ok();
}

PageWindow ViewerPageWindow(const PlayFile& playFile, const ViewerSession& session) {
  return {session.windowLeft, session.windowTop, playFile.header.windowWidth, session.windowHeight};
}

// The whole frame is drawn anew, which also wipes out the page marks.
void SetViewerHeader(const ViewerState& v, std::string_view text) {
  const Rectangle r = WindowRectangle(v.playFile, v.session);
  v.screen.DrawFrame(r.left, r.top, r.right, r.bottom, v.session.colours.frameAttr,
                     v.session.colours.headerAttr, text);
}

// Makes the command loop draw the page on view again (drawnPage 0). A topic
// without pages on its page 0 (as ViewTopic opens one, and as going back to a
// place recorded on it gives) never meets that rule, since 0 equals
// drawnPage, so its text area is emptied here rather than keeping what was
// drawn there before.
void RequireRedraw(ViewerState& v) {
  v.layout.drawnPage = 0;
  if (v.layout.pageCount == 0) v.screen.ClearScreen();
}

// Puts topic t, loaded and laid out, into the frame.
void ShowLoadedTopic(ViewerState& v, std::uint16_t t) {
  SetViewerHeader(v, TopicTitle(v.playFile, t));
  RequireRedraw(v);
  v.hit.reset();
}

// Loads and lays out topic t and puts its name into the frame. False, with
// the screen unchanged, for a topic outside 1..topicCount or one that cannot
// be loaded.
bool ShowTopic(ViewerState& v, std::uint16_t t) {
  if (!LoadViewedTopic(v, t)) return false;
  LayOutLoadedTopic(v.playFile, v.session, v.layout);
  ShowLoadedTopic(v, t);
  return true;
}

// Shows a topic a search read and laid out: its text becomes the loaded one,
// its layout the viewer's, as loading and laying it out again would make them.
void ShowReadTopic(ViewerState& v, format::ReadTopic& read) {
  const std::span<std::uint8_t> text = TopicText(v.playFile);
  std::copy_n(read.text.begin(), std::min(read.text.size(), text.size()), text.begin());
  v.layout = read.layout;
  ShowLoadedTopic(v, read.topic);
}

// After a topic was shown anew: the page marks follow its page count, or the
// viewer ends when it could not be shown.
void AfterShowTopic(ViewerState& v, bool shown) {
  if (shown)
    v.marksShown = v.layout.pageCount > 1;
  else
    v.done = true;
}

void PushPlace(ViewerState& v) {
  v.session.PushHistory({v.topic, static_cast<std::uint8_t>(v.layout.currentPage),
                         static_cast<std::uint8_t>(v.layout.selectedCrossRef)});
}

// Shows the topic index in the viewer's window, from its first entry, and
// runs it to its end.
std::optional<tui::PickResult> RunTopicIndex(ViewerState& v, tui::PickList& index) {
  SetViewerHeader(v, std::string_view(TopicListHeader).substr(0, kTopicListHeaderLength));
  v.screen.ClearScreen();
  index.Draw(*v.box, 1, 1);
  return index.Run(*v.box, false, 1, 1);
}

void ShowTopicIndex(ViewerState& v, bool fromCrossRef) {
  PlayFile& playFile = v.playFile;
  if (playFile.header.listCount == 0 || v.session.listColumns == 0) return;

  // The index ends on the viewer's GoBack keys; it does not open when they
  // cannot be bound in it.
  tui::PickExitKey goBack{kIndexGoBack, 0, 0, 0};
  tui::FindCommandKeys(ViewerKeyTable.data(), kGoBack, goBack.keyCount, goBack.key1, goBack.key2);
  if (goBack.keyCount == 0) return;
  tui::PickOptions options;
  options.columns = v.session.listColumns;
  tui::PickList index(v.screen, TopicListItemText(playFile, v.indexTables),
                      playFile.header.listCount, TopicListColours(v.session.colours), options,
                      std::span<const tui::PickExitKey>(&goBack, 1));
  if (!index.KeysBound()) return;

  if (!v.indexTables.nameTable.Held() && !LoadTopicListBlocks(playFile, v.indexTables)) return;

  const std::optional<tui::PickResult> picked = RunTopicIndex(v, index);
  const std::uint8_t command = picked ? picked->command : std::uint8_t{tui::kQuit};
  if (command == tui::kSelect) {
    // Following a cross-reference has recorded this place already.
    if (!fromCrossRef) PushPlace(v);
    v.topic = TopicListEntry(v.indexTables, picked->choice);
    AfterShowTopic(v, ShowTopic(v, v.topic));
  } else if (command == kIndexGoBack) {
    SetViewerHeader(v, TopicTitle(playFile, v.topic));
    v.pendingCrossRef = static_cast<std::uint8_t>(v.layout.selectedCrossRef);
    RequireRedraw(v);
  } else {
    v.result = true;
    v.done = true;
  }
}

// Whether the hit shown has a character on the page on view (a hit across
// a page break is on both pages).
bool HitOnPage(const ViewerState& v) {
  const format::TopicLayout& layout = v.layout;
  const int page = layout.currentPage;
  if (!v.hit || v.hit->topic != v.topic || page < 1 || page > layout.pageCount) return false;
  return v.hit->match.begin < layout.pageStart[page + 1] &&
         v.hit->match.end > layout.pageStart[page];
}

// The hits of the session's search in the topic on view, read once for each
// topic and pattern.
const std::vector<format::TextMatch>& MatchesOnView(ViewerState& v) {
  PlaySearchState& search = v.session.search;
  const std::span<const std::uint8_t> pattern = search.hits.Pattern().Folded();
  if (search.text.empty()) {
    v.matches.clear();
    v.matchesTopic = 0;
  } else if (v.matchesTopic != v.topic || !std::ranges::equal(pattern, v.matchesPattern)) {
    v.matches = TopicMatches(v.playFile, v.session, search.hits, v.topic);
    v.matchesTopic = v.topic;
    v.matchesPattern.assign(pattern.begin(), pattern.end());
  }
  return v.matches;
}

void DrawHitsOnPage(ViewerState& v) {
  std::optional<format::TextMatch> current;
  if (v.hit) current = v.hit->match;
  DrawSearchHits(v.screen, TopicText(v.playFile), v.layout, v.session.colours, MatchesOnView(v),
                 current);
}

// Draws the page on view when it is not the one drawn last, choosing the
// selection first: the pending cross-reference if it lies on the page, else
// the page's first; the search's hits on it are marked.
void RedrawIfNeeded(ViewerState& v) {
  format::TopicLayout& layout = v.layout;
  if (v.hit && !HitOnPage(v)) v.hit.reset();
  if (layout.currentPage == static_cast<int>(layout.drawnPage)) {
    // A moved selection redraws its words: the hits among them are drawn again.
    DrawHitsOnPage(v);
    return;
  }
  const int pending = v.pendingCrossRef;
  int selection = FirstCrossRefOnPage(layout);
  if (pending != 0 && pending <= layout.crossRefCount &&
      layout.crossRefs[pending].page == layout.currentPage)
    selection = pending;
  layout.selectedCrossRef = static_cast<std::int8_t>(selection);
  v.pendingCrossRef = 0;
  DrawPage(v.screen, TopicText(v.playFile), layout, v.session.colours);
  DrawHitsOnPage(v);
  if (v.marksShown)
    DrawPageMarks(v.screen, layout, ViewerPageWindow(v.playFile, v.session),
                  v.session.colours.frameAttr);
  layout.drawnPage = static_cast<std::uint8_t>(layout.currentPage);
}

// The search prompt and its messages take the bottom frame line between the
// two frame characters at either end.
tui::PromptPlace SearchLine(const ViewerState& v) {
  const Rectangle r = WindowRectangle(v.playFile, v.session);
  return {r.bottom, r.left + 2, r.right - r.left - 3, v.session.colours.frameAttr};
}

// Shows the page of a hit with the hit drawn; a hit in another topic opens
// it as following a cross-reference does, from the text and layout the
// search made when it read the topic (`read`).
void ShowSearchHit(ViewerState& v, const SearchHit& hit, std::optional<format::ReadTopic>& read) {
  if (hit.topic != v.topic) {
    PushPlace(v);
    v.topic = hit.topic;
    bool shown = true;
    if (read && read->topic == hit.topic)
      ShowReadTopic(v, *read);
    else
      shown = ShowTopic(v, hit.topic);
    AfterShowTopic(v, shown);
    if (!shown) return;
  }
  if (hit.page < 1 || hit.page > v.layout.pageCount) return;
  v.layout.currentPage = static_cast<std::int8_t>(hit.page);
  v.hit = hit;
  RequireRedraw(v);  // also a hit on the page on view: the last one is drawn away
}

// The keys the ViewerKeyTable leaves unbound that search: '/', '?', 'n' and
// 'N'. False for any other key. A search goes on from the hit shown while it
// is on the page on view, else from the top of that page.
bool CarryOutSearchKey(ViewerState& v, std::uint8_t key) {
  if (key != '/' && key != '?' && key != 'n' && key != 'N') return false;
  PlaySearchState& search = v.session.search;
  search.lastHit.reset();
  if (HitOnPage(v)) search.lastHit = v.hit;
  // Esc at the prompt leaves the page as it was; 'n' and 'N' before the
  // first search do nothing. A new text starts from the top of the page.
  const bool prompt = key == '/' || key == '?';
  if (prompt && !ReadPlaySearch(v.screen, SearchLine(v), v.history, search, static_cast<char>(key),
                                &v.message))
    return true;
  if (search.text.empty()) return true;
  const bool newPattern = !std::ranges::equal(search.hits.Pattern().Folded(), v.matchesPattern);
  if ((!search.lastHit && v.hit) || (newPattern && v.matchesTopic != 0)) {
    v.hit.reset();
    RequireRedraw(v);  // the marks of the search before are drawn away
  }
  const int page = v.layout.currentPage;
  const std::size_t pageTop =
      page >= 1 && page <= v.layout.pageCount ? v.layout.pageStart[page] : 0;
  const bool backward = search.backward != (key == 'N');
  SearchStep step = SearchPlay(v.playFile, v.session, {v.topic, pageTop},
                               backward ? SearchDirection::kBackward : SearchDirection::kForward);
  v.message = step.message;
  if (!step.hit) return true;
  ShowSearchHit(v, *step.hit, step.read);
  // The topic is shown from the text the search read: that buffer goes
  // before the count may read the topics the search did not.
  step.read.reset();
  v.count = HitCountText(HitRankOf(v.playFile, v.session, search.hits, *step.hit));
  return true;
}

// What a search says on the bottom frame line until the next key: its
// message from the left, and the hit's count ending two columns left of the
// page marks, so that the marks stay when there is no message; the count
// follows the message when the two do not fit apart.
void ShowSearchLine(ViewerState& v) {
  const tui::PromptPlace line = SearchLine(v);
  const std::string count = v.count.empty() ? std::string() : " " + v.count + " ";
  const int countEnd = v.session.windowLeft + v.playFile.header.windowWidth - 16;
  const int countLeft = std::max(line.left, countEnd - static_cast<int>(count.size()) + 1);
  if (v.message.empty()) {
    v.shownMessage.Show(v.screen, {line.row, countLeft, static_cast<int>(count.size()), line.attr},
                        count);
  } else {
    std::string text = v.message;
    const std::size_t at = static_cast<std::size_t>(countLeft - line.left);
    if (!count.empty()) text += std::string(at > text.size() ? at - text.size() : 0, ' ') + count;
    v.shownMessage.Show(v.screen, line, text);
  }
  v.message.clear();
  v.count.clear();
}

void CarryOut(ViewerState& v, std::uint8_t command) {
  format::TopicLayout& layout = v.layout;
  const PlayFile& playFile = v.playFile;
  const ViewerSession& session = v.session;
  switch (command) {
    case kCrossRefUp:
      MoveSelectionToLine(v.screen, TopicText(playFile), layout, session.colours, -1);
      break;
    case kCrossRefDown:
      MoveSelectionToLine(v.screen, TopicText(playFile), layout, session.colours, +1);
      break;
    case kPreviousPage:
      if (layout.currentPage > 1) --layout.currentPage;
      break;
    case kNextPage:
      if (layout.currentPage < layout.pageCount) ++layout.currentPage;
      break;
    case kPreviousCrossRef:
      MoveSelection(v.screen, TopicText(playFile), layout, session.colours, -1);
      break;
    case kNextCrossRef:
      MoveSelection(v.screen, TopicText(playFile), layout, session.colours, +1);
      break;
    case kLeaveViewer:
      PushPlace(v);
      v.result = true;
      v.done = true;
      break;
    case kFollowCrossRef: {
      const int selected = layout.selectedCrossRef;
      if (selected < 1 || selected > layout.crossRefCount) break;
      PushPlace(v);
      const std::uint16_t target = layout.crossRefs[selected].topic;
      if (target == 0) {
        ShowTopicIndex(v, true);
      } else {
        v.topic = target;
        AfterShowTopic(v, ShowTopic(v, target));
      }
      break;
    }
    case kGoBack: {
      HistoryEntry place{};
      if (!v.session.PopHistory(place)) break;
      v.topic = place.topic;
      v.pendingCrossRef = place.crossRef;
      const bool shown = ShowTopic(v, place.topic);
      if (shown) layout.currentPage = static_cast<std::int8_t>(place.page);
      AfterShowTopic(v, shown);
      break;
    }
    case kFirstPage:
      if (layout.pageCount >= 1) layout.currentPage = 1;
      break;
    case kLastPage:
      layout.currentPage = layout.pageCount;
      break;
    case kTopicIndex:
      ShowTopicIndex(v, false);
      break;
    default:  // NoCommand, PlainCharacter, MouseClick and unknown codes
      break;
  }
}

// ViewTopic, opened on the page of `hit` (a hit in `topic`) when there is one.
bool RunViewer(tui::Screen& screen, PlayFile& playFile, ViewerSession& session, std::uint16_t topic,
               tui::SearchHistory& history, const SearchHit* hit, platform::Status* notLoaded) {
  if (!IsOpenPlayFile(playFile)) return false;

  ViewerState v(screen, playFile, session, history);
  v.topic = topic;
  const ViewerColours& colours = session.colours;
  // The reason of a topic that could not be loaded, on the way in or out.
  struct KeepReason {
    ViewerState& v;
    platform::Status* into;
    ~KeepReason() {
      if (into != nullptr) *into = v.notLoaded;
    }
  } keepReason{v, notLoaded};

  if (!LoadViewedTopic(v, topic)) return false;
  LayOutLoadedTopic(playFile, session, v.layout);
  v.layout.currentPage = std::min<std::int8_t>(1, v.layout.pageCount);
  v.marksShown = v.layout.pageCount > 1;
  if (hit != nullptr && hit->page >= 1 && hit->page <= v.layout.pageCount) {
    v.layout.currentPage = static_cast<std::int8_t>(hit->page);
    v.hit = *hit;
  }

  const tui::ScopedSetting frameChars(tui::FrameChars, session.frameChars);

  const Rectangle r = WindowRectangle(playFile, session);
  tui::WindowBox box(r.left, r.top, r.right, r.bottom, true, true, colours.textAttr,
                     colours.frameAttr, colours.headerAttr, TopicTitle(playFile, topic));
  if (!box.Show(screen)) return false;
  v.box = &box;
  screen.HideCursor();

  while (!v.done) {
    RedrawIfNeeded(v);
    if (!v.message.empty() || !v.count.empty()) ShowSearchLine(v);
    KeyWord lastKey = 0;
    const std::uint8_t command = tui::MatchCommand(ViewerKeyTable.data(), screen, lastKey);
    v.shownMessage.Remove(screen);
    if (command == kPlainCharacter && CarryOutSearchKey(v, platform::KeyChar(lastKey))) continue;
    CarryOut(v, command);
  }

  box.Hide();
  return v.result;
}

}  // namespace

bool ViewTopic(tui::Screen& screen, PlayFile& playFile, ViewerSession& session, std::uint16_t topic,
               tui::SearchHistory& history, platform::Status* notLoaded) {
  return RunViewer(screen, playFile, session, topic, history, nullptr, notLoaded);
}

bool ViewSearchHit(tui::Screen& screen, PlayFile& playFile, ViewerSession& session,
                   const SearchHit& hit, tui::SearchHistory& history) {
  session.search.lastHit = hit;
  return RunViewer(screen, playFile, session, hit.topic, history, &hit, nullptr);
}

}  // namespace playfile
