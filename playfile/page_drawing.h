// Drawing one page of a laid-out topic text into the viewer window, the page
// marks on its bottom frame line, the search hits on the page, and moving the
// highlight among the cross-references of the page on the screen. Cells are
// drawn in the renditions of renditions.h.
//
// Every operation reads the text and its format::TopicLayout (made from that
// text) and the viewer's colours; only the selection moves change the
// layout (selectedCrossRef alone). Text is written into the screen's text
// window, which the viewer's window box makes its inside: lines and columns
// count from 1 there. The page marks go to the screen directly, on the
// window's bottom frame line, in the frame characters installed in
// tui::FrameChars.
//
// A page is drawn cell by cell from one walk of its text; redrawing a
// cross-reference writes the cells of its words exactly as drawing the page
// with the same selection does, whatever codes they hold.
//
// Safety: the layout and the text come from a play file. Nothing is read
// outside the text or outside the text of the page on the screen, and
// nothing is written outside the text window or the screen, whatever the
// layout's offsets and the window's size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "format/text_search.h"
#include "format/topic_layout.h"
#include "playfile/renditions.h"
#include "playfile/viewer_session.h"
#include "tui/screen_service.h"

namespace playfile {

// The viewer window on the screen, frame included: its top-left corner
// (screen columns and rows from 1) and its size.
struct PageWindow {
  std::uint8_t left, top, width, height;
};

// Clears the text area in the current attribute, then draws page
// currentPage from its recorded colour state: codes 1 to 3 and 5 switch
// colours (codeAttr and crossRefAttr, in the cross-reference rendition),
// the selected cross-reference's words in its rendition, a code 4 skipped with its two topic bytes,
// 13 to the next line, 12 or 0 end the page. Characters right of lastColumn are cut off. A
// currentPage outside 1..pageCount leaves the text area empty.
void DrawPage(tui::Screen& screen, std::span<const std::uint8_t> text,
              const format::TopicLayout& layout, const ViewerColours& colours);

// The marks on the bottom frame line telling whether pages lie before and
// after currentPage: " PgUp/PgDn " on a middle page, frame characters where a
// side has none, in frameAttr; they end three columns left of the
// bottom-right corner. Nothing when the window is narrower than 17 or the
// marks would leave the screen.
void DrawPageMarks(tui::Screen& screen, const format::TopicLayout& layout, const PageWindow& window,
                   std::uint8_t frameAttr);

// Redraws the cells of currentPage that DrawPage draws from the text bytes
// of the matches (in text order; a match begun on the page before is drawn
// from the page's first cell): those of `current` (when it is one of them,
// or any match) in the current-hit rendition, of the others in the
// other-hit rendition, each from the colour DrawPage gives the cell (the
// selection as it stands). The blanks a match holds at a line end and the
// indent that begins the next line are not a hit's characters and stay as
// they are.
void DrawSearchHits(tui::Screen& screen, std::span<const std::uint8_t> text,
                    const format::TopicLayout& layout, const ViewerColours& colours,
                    std::span<const format::TextMatch> matches,
                    std::optional<format::TextMatch> current);

// Redraws the words of cross-reference `crossRef` (from the code 5 that opens
// them to the next code 5, a page break or the end of the page) where DrawPage
// puts them: in selectedCrossRefAttr when it is the selected one, else in
// crossRefAttr. In a text whose cross-references leave the form of a valid
// text (layout.irregularCrossRefs: codes among the words, a code 4 without
// its opening 5, a stray 5) they are drawn as DrawPage draws them with the
// current selection. Nothing for a number outside 1..crossRefCount or a
// cross-reference that is not on currentPage.
void DrawCrossRef(tui::Screen& screen, std::span<const std::uint8_t> text,
                  const format::TopicLayout& layout, const ViewerColours& colours, int crossRef);

// The lowest cross-reference number on currentPage; 0 when it has none.
int FirstCrossRefOnPage(const format::TopicLayout& layout);

// One cyclic step (d is +1 or -1) of selectedCrossRef through the
// cross-references of currentPage, in text order, wrapping from the page's
// last to its first and back. Nothing when none is selected.
void StepCrossRef(format::TopicLayout& layout, int d);

// PreviousCrossRef (d = -1) and NextCrossRef (d = +1): one step, and the old
// and the new selection redrawn when it changed.
void MoveSelection(tui::Screen& screen, std::span<const std::uint8_t> text,
                   format::TopicLayout& layout, const ViewerColours& colours, int d);

// CrossRefUp (d = -1) and CrossRefDown (d = +1): the selection moves to the
// next line of the page above or below (wrapping) that holds
// cross-references. Going down it takes the first from the left that begins
// at or right of the old column, else the line's rightmost; going up the
// first from the right that begins at or left of it, else the leftmost.
// Nothing when all the page's cross-references stand on one line. The old
// and the new selection are redrawn when it changed.
void MoveSelectionToLine(tui::Screen& screen, std::span<const std::uint8_t> text,
                         format::TopicLayout& layout, const ViewerColours& colours, int d);

}  // namespace playfile
