// What the scene viewer and the topic picker keep for one open play between
// their calls: the place and size of the viewer's window, how many columns of
// names the topic index may use, the colours, the frame characters taken when
// the play was opened, the history of places the viewer can go back to, and
// the play's search (what was searched for last, what is known of its hits
// and where it was found last).
// The reading loop makes one for each play it opens, beside the PlayFile,
// and drops it when it closes the play.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "format/known_hits.h"
#include "format/play_reader.h"
#include "format/text_search.h"
#include "playfile/play_file.h"
#include "tui/screen_service.h"

namespace playfile {

using format::KnownHits;
using format::SearchHit;

struct ViewerColours {
  std::uint8_t frameAttr;
  std::uint8_t textAttr;
  std::uint8_t headerAttr;
  std::uint8_t selectedCrossRefAttr;
  std::uint8_t crossRefAttr;
  std::uint8_t emphasisAttr1;
  std::uint8_t emphasisAttr2;
  std::uint8_t emphasisAttr3;
  friend bool operator==(const ViewerColours&, const ViewerColours&) = default;
};

// One remembered viewer place.
struct HistoryEntry {
  std::uint16_t topic;
  std::uint8_t page;
  std::uint8_t crossRef;  // 0: none selected
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

inline constexpr int kHistorySlots = 20;

// The search of one open play: the text searched for last (in code page
// 437, as typed), what is known of its pattern's hits in the play (the
// store of every search of this play, known_hits.h), and the hit shown last.
// Empty text: nothing searched for yet, and `n` and `N` do nothing.
struct PlaySearchState {
  std::string text;
  KnownHits hits;
  std::optional<SearchHit> lastHit;
  bool backward = false;  // the search was typed after '?': 'n' goes backward, 'N' forward

  // A new search text, and no hit yet; what is known of the hits stays
  // when the text folds to the same pattern ("Salt" after "salt").
  void Begin(const std::string& typed) {
    text = typed;
    format::SearchPattern pattern(typed);
    if (!std::ranges::equal(pattern.Folded(), hits.Pattern().Folded()))
      hits = KnownHits(std::move(pattern));
    lastHit.reset();
  }
};

// The viewer's window on the screen: its left column, its top and bottom
// rows (from 1), and the most topic-list columns the topic index may use.
struct PlayWindow {
  std::uint8_t left, top, bottom, maxColumns;
};
// The window the reader reads every play in: the whole 80 x 25 screen, and at
// most 80 topic-list columns, as many as the screen is wide.
inline constexpr PlayWindow kReaderPlayWindow{1, 1, format::kReaderWindowRows, 80};

// The window's width is the play file's windowWidth; everything else about
// the window is here.
//
// History ring invariants: head and tail lie in 0..19; the ring is empty when
// they are equal; the places in use are the slots from tail up to, not
// including, head (wrapping from 19 to 0), the newest just before head. It
// holds at most 19 places. Only PushHistory and PopHistory change it; a new
// session's ring is empty.
class ViewerSession {
 public:
  // A window at row and column 0 of 0 rows, no topic index, colours 0, the
  // default frame characters: for a test that sets what it needs.
  ViewerSession() = default;
  // The session of a play with this header in `window`:
  // windowHeight := bottom - top + 1 in 8 bits. listColumns := the smaller of
  // maxColumns and (windowWidth - 4) div (nameSize - 1); it is 0 when
  // nameSize is below 2 or windowWidth below 4 (no division by zero, no
  // wrapped-around column count from a damaged header).
  ViewerSession(const format::PlayFileHeader& header, const PlayWindow& window,
                const ViewerColours& viewerColours, const tui::FrameCharSet& viewerFrameChars);

  std::uint8_t windowTop = 0;
  std::uint8_t windowLeft = 0;
  std::uint8_t windowHeight = 0;  // rows, frame included
  std::uint8_t listColumns = 0;   // 0: the topic list cannot be shown in the viewer
  ViewerColours colours{};
  tui::FrameCharSet frameChars = tui::kDefaultFrameChars;  // the viewer's and the picker's frames
  PlaySearchState search;

  // Records a place (never one whose topic is 0), dropping the oldest when 19
  // are held.
  void PushHistory(HistoryEntry entry);
  // Takes the place recorded last; false, with `entry` untouched, when the
  // ring is empty.
  bool PopHistory(HistoryEntry& entry);
  bool HistoryEmpty() const { return historyHead_ == historyTail_; }

 private:
  std::array<HistoryEntry, kHistorySlots> history_{};
  std::uint8_t historyHead_ = 0;  // the slot the next place goes to
  std::uint8_t historyTail_ = 0;  // the oldest slot in use
};

}  // namespace playfile
