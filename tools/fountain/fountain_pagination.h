// Ending the pages of a topic text where a printed script ends them, not
// wherever the rows run out: a cue, a parenthetical or a scene heading goes
// to the next page with what it introduces; a speech cut by the page's end
// is marked "(MORE)" under it and goes on under its cue again, "(CONT'D)"
// after it, a speech with fewer than two of its lines left for the first
// page moving whole; an action paragraph leaves two lines or more on each
// side of the end, or moves whole; a verse of lyrics and side-by-side
// speeches stay on one page where they fit one; no page begins with a blank
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/fountain/fountain_page_layout.h"

namespace scrtool {

struct PageFrame {
  int linesPerPage;
  int textColumns;
  int cueColumn;
};

// One page of a text: lines [first, last) of it, under the cue of a speech
// it goes on with, "(MORE)" under them where a speech is cut at its foot.
struct Page {
  std::size_t first, last;
  std::size_t next;   // the line the next page begins at
  std::size_t cue;    // the first line of the cue shown again at the top; kNoCue: none
  int cueRows = 0;    // the rows of that cue
  bool more = false;  // "(MORE)" at the foot
  bool endsAtBreak;   // the text's own page break ends it
  int Rows() const { return cueRows + static_cast<int>(last - first) + (more ? 1 : 0); }
};
inline constexpr std::size_t kNoCue = static_cast<std::size_t>(-1);

class Paginator {
 public:
  Paginator(const PageLines& lines, const PageFrame& frame);

  // The page that begins at line `begin` with `rows` rows for it.
  Page Next(std::size_t begin, int rows);
  // Each line of the page in turn, as f(const PageLines::Line&): the cue
  // again, its lines, "(MORE)"; none with a page break after it.
  template <typename F>
  void ForEachLine(const Page& page, F&& f) const {
    for (int r = 0; r < page.cueRows; ++r) {
      const std::vector<std::uint8_t> cue = CueAgain(page, r);
      f(PageLines::Line{cue, false, 0, {-1, -1}, {LineKind::kCue, r == 0}});
    }
    for (std::size_t k = page.first; k < page.last; ++k) {
      PageLines::Line line = lines_[k];
      line.pageBreakAfter = false;
      f(line);
    }
    if (page.more) f(PageLines::Line{more_, false, 0, {-1, -1}, {LineKind::kDialogue, false}});
  }
  // The page's lines after those of `out`.
  void Emit(const Page& page, PageLines& out) const;

 private:
  // Row r of the cue shown again at the top of the page, " (CONT'D)" after
  // its last where that fits.
  std::vector<std::uint8_t> CueAgain(const Page& page, int r) const;
  bool Blank(std::size_t k) const { return lines_.Blank(k); }
  LineRole Role(std::size_t k) const { return lines_.Role(k); }
  bool SameElement(std::size_t a, std::size_t b) const;
  bool SpeechCut(std::size_t last, std::size_t next) const;
  std::size_t ElementStart(std::size_t k, std::size_t floor) const;
  std::size_t CueOf(std::size_t k);
  std::size_t Rule(std::size_t s, std::size_t b, int room, int cueRows) const;
  std::size_t GroupRule(std::size_t last, std::size_t next) const;
  std::size_t BreakBefore(std::size_t s, std::size_t k, int room, int cueRows) const;

  const PageLines& lines_;
  PageFrame f_;
  std::vector<std::uint8_t> more_;  // the line "(MORE)"
  // The speech found last by CueOf: its cue's line, and a line of it as far on.
  std::size_t knownCue_ = kNoCue, knownTo_ = 0;
};

}  // namespace scrtool
