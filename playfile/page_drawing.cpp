#include "playfile/page_drawing.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/topic_text_walker.h"
#include "tui/screen_service.h"

namespace playfile {

using format::TopicLayout;

namespace {

// The bytes of the page on the screen, as offsets into the text, kept
// inside it whatever the layout says.
struct PageText {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last byte that may be read
  bool valid = false;
};

PageText CurrentPageText(std::span<const std::uint8_t> text, const TopicLayout& layout) {
  const int page = layout.currentPage;
  if (text.empty() || page < 1 || page > layout.pageCount || page > format::kMaxPages) return {};
  const std::size_t size = text.size();
  PageText range;
  range.begin = std::min<std::size_t>(layout.pageStart[page], size);
  range.end = std::max(range.begin, std::min<std::size_t>(layout.pageStart[page + 1], size));
  range.valid = true;
  return range;
}

bool ValidCrossRef(const TopicLayout& layout, int crossRef) {
  return crossRef >= 1 && crossRef <= layout.crossRefCount && crossRef <= format::kMaxCrossRefs;
}

// One character of the page where DrawPage puts it, in the colour it gets.
struct PageCell {
  std::size_t offset;  // in the text
  int line;            // from 1 in the text area
  int column;          // firstColumn .. lastColumn
  std::uint8_t ch;
  std::uint8_t attr;
  std::optional<Rendition> rendition;  // none: plain text
};

// Where a walk of the page begins: a byte of the page at a place of the text
// area (line from 1, column from firstColumn). The page's first byte stands
// at line 1, firstColumn; a cross-reference's words where the layout
// recorded its code 4.
struct WalkStart {
  std::size_t offset;
  int line;
  int column;
};

// The one producer of a page's cells, for DrawPage and DrawCrossRef alike:
// walks the page on the screen from `from` (nothing before the page's first
// byte) up to `until` at most, with the colours the page's recorded colour
// state and its switches put in force, and calls `cell` for every character
// that falls within the text columns. A walk that begins inside the page
// takes the page's colours for the text before it as not switched.
template <typename Cell>
void ForEachPageCell(std::span<const std::uint8_t> text, const TopicLayout& layout,
                     const ViewerColours& colours, WalkStart from, std::size_t until, Cell&& cell) {
  PageText page = CurrentPageText(text, layout);
  if (!page.valid) return;
  page.end = std::max(page.begin, std::min(page.end, until));
  if (from.offset < page.begin) from = {page.begin, 1, layout.firstColumn};

  // The colour state carries over from the page before; the layout recorded it.
  format::AttrStack stack = layout.pageState[layout.currentPage];
  std::uint8_t current = stack.attr[stack.depth];
  // Words of a cross-reference begun on the page before go on in its colour.
  const auto inCrossRef = [&] {
    return stack.depth > 0 && stack.attr[stack.depth] == colours.crossRefAttr
               ? std::optional(Rendition::kCrossRef)
               : std::nullopt;
  };
  std::optional<Rendition> rendition = inCrossRef();
  std::size_t selectedStart = 0;
  const bool anySelected = ValidCrossRef(layout, layout.selectedCrossRef);
  if (anySelected) selectedStart = layout.crossRefs[layout.selectedCrossRef].start;

  format::TopicTextWalker walk(text.first(page.end), from.offset);
  format::TextEvent e;
  while (walk.Next(e)) {
    switch (e.kind) {
      case format::TextEventKind::kSwitch:
        if (e.byte != format::kCrossRefSwitch) {
          format::SwitchAttribute(stack, layout.codeAttr[e.byte - format::kEmphasis1]);
          current = stack.attr[stack.depth];
          // Only the selected words themselves look selected: a switch among
          // them (a text out of form) leaves the colours of the page.
          rendition = inCrossRef();
        } else if (stack.depth > 0 && stack.attr[stack.depth] == colours.crossRefAttr) {
          --stack.depth;
          current = stack.attr[stack.depth];
          rendition = inCrossRef();
        } else if (stack.depth < format::kAttrStackSlots - 1) {
          ++stack.depth;
          stack.attr[stack.depth] = colours.crossRefAttr;
          const bool selected = anySelected && e.offset == selectedStart;
          current = selected ? colours.selectedCrossRefAttr : colours.crossRefAttr;
          rendition = selected ? Rendition::kSelectedCrossRef : Rendition::kCrossRef;
        }
        break;
      case format::TextEventKind::kNewPage:
        return;  // a page ends at its page break, as at an end code
      case format::TextEventKind::kCharacter: {
        // The walker counts lines and columns from where it began.
        const int column =
            (e.line == 0 ? from.column : layout.firstColumn) + static_cast<int>(e.column);
        if (column <= layout.lastColumn)
          cell(PageCell{e.offset, from.line + static_cast<int>(e.line), column, e.byte, current,
                        rendition});
        break;
      }
      default:  // line ends move the walker's line; a code 4 takes its topic bytes with it
        break;
    }
  }
}

// The cell in its colour, with the look flags of its rendition.
void WriteCell(tui::Screen& screen, const ViewerColours& colours, const PageCell& cell) {
  const char c = static_cast<char>(cell.ch);
  const std::uint8_t look =
      cell.rendition ? RenditionLook(*cell.rendition, cell.attr, colours, screen.Monochrome()).look
                     : std::uint8_t{0};
  screen.WriteInWindow(std::string_view(&c, 1), cell.line, cell.column, cell.attr, look);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0xFF; }

// Drops from a match's cells [first, last) of `cells` the blanks that are
// not its characters: those after the last character of a line that is not
// the match's last, and the indent before the first character of a line
// that is not its first (`begunHere`: the match begins on this page).
void MarkMatchCells(const std::vector<PageCell>& cells, std::size_t first, std::size_t last,
                    bool begunHere, std::uint8_t kind, std::vector<std::uint8_t>& marks) {
  if (first >= last) return;
  const int firstLine = cells[first].line;
  const int lastLine = cells[last - 1].line;
  for (std::size_t i = first; i < last;) {
    std::size_t end = i;  // the cells of one line: [i, end)
    while (end < last && cells[end].line == cells[i].line) ++end;
    std::size_t from = i, to = end;
    if (cells[i].line != firstLine || !begunHere)
      while (from < to && IsBlank(cells[from].ch)) ++from;
    if (cells[i].line != lastLine)
      while (to > from && IsBlank(cells[to - 1].ch)) --to;
    for (std::size_t k = from; k < to; ++k) marks[k] = std::max(marks[k], kind);
    i = end;
  }
}

}  // namespace

void DrawPage(tui::Screen& screen, std::span<const std::uint8_t> text, const TopicLayout& layout,
              const ViewerColours& colours) {
  screen.ClearScreen();
  ForEachPageCell(text, layout, colours, {0, 1, layout.firstColumn}, text.size(),
                  [&](const PageCell& cell) { WriteCell(screen, colours, cell); });
}

void DrawPageMarks(tui::Screen& screen, const TopicLayout& layout, const PageWindow& window,
                   std::uint8_t frameAttr) {
  constexpr int kMarksWidth = 11;
  constexpr int kNarrowestWindow = 17;
  const int width = window.width;
  if (width < kNarrowestWindow) return;
  const int row = window.top + window.height - 1;
  const int column = window.left + width - 14;
  if (row < 1 || row > tui::ScreenRows || column < 1 ||
      column + kMarksWidth - 1 > tui::ScreenColumns)
    return;

  std::string marks(kMarksWidth, static_cast<char>(tui::FrameChars.horizontal));
  marks[5] = ' ';
  const bool before = layout.currentPage > 1;
  const bool after = layout.currentPage < layout.pageCount;
  if (before) marks.replace(0, 5, " PgUp");
  if (after) {
    marks.replace(6, 5, "PgDn ");
    if (before) marks[5] = '/';
  }
  screen.WriteAt(marks, row, column, frameAttr);
}

void DrawSearchHits(tui::Screen& screen, std::span<const std::uint8_t> text,
                    const TopicLayout& layout, const ViewerColours& colours,
                    std::span<const format::TextMatch> matches,
                    std::optional<format::TextMatch> current) {
  const PageText page = CurrentPageText(text, layout);
  if (!page.valid || (matches.empty() && !current)) return;
  std::vector<PageCell> cells;
  ForEachPageCell(text, layout, colours, {0, 1, layout.firstColumn}, text.size(),
                  [&](const PageCell& cell) { cells.push_back(cell); });
  constexpr std::uint8_t kOther = 1, kCurrent = 2;
  std::vector<std::uint8_t> marks(cells.size(), 0);
  const auto mark = [&](const format::TextMatch& m, std::uint8_t kind) {
    const auto before = [](const PageCell& c, std::size_t offset) { return c.offset < offset; };
    const auto first = std::lower_bound(cells.begin(), cells.end(), m.begin, before);
    const auto last = std::lower_bound(first, cells.end(), m.end, before);
    MarkMatchCells(cells, static_cast<std::size_t>(first - cells.begin()),
                   static_cast<std::size_t>(last - cells.begin()), m.begin >= page.begin, kind,
                   marks);
  };
  for (const format::TextMatch& m : matches) mark(m, kOther);
  if (current) mark(*current, kCurrent);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (marks[i] == 0) continue;
    PageCell cell = cells[i];
    const Rendition r = marks[i] == kCurrent ? Rendition::kCurrentHit : Rendition::kOtherHit;
    cell.attr = RenditionLook(r, cell.attr, colours, screen.Monochrome()).attr;
    cell.rendition = r;
    WriteCell(screen, colours, cell);
  }
}

void DrawCrossRef(tui::Screen& screen, std::span<const std::uint8_t> text,
                  const TopicLayout& layout, const ViewerColours& colours, int crossRef) {
  if (!ValidCrossRef(layout, crossRef)) return;
  const format::CrossRefEntry& entry = layout.crossRefs[crossRef];
  if (entry.page != layout.currentPage) return;
  const PageText page = CurrentPageText(text, layout);
  if (!page.valid || entry.start < page.begin || entry.start >= page.end) return;
  const format::CrossRefWords words = format::FindCrossRefWords(text.first(page.end), entry.start);
  // In a valid text the words are characters and line ends after their
  // opening code 5: they are drawn wholly in the colour of the selection,
  // whatever colours the page's switches leave in force around them. A text
  // whose cross-references leave that form is drawn as the page draws it
  // with the current selection, so that moving the selection leaves what
  // drawing the page anew would show.
  const bool regular = !layout.irregularCrossRefs;
  if (!regular) {
    ForEachPageCell(text, layout, colours, {0, 1, layout.firstColumn}, words.end,
                    [&](const PageCell& cell) {
                      if (cell.offset >= words.begin) WriteCell(screen, colours, cell);
                    });
    return;
  }
  // Words in one colour need no colours of the page: they are walked alone,
  // from the place the layout recorded.
  const bool selected = crossRef == layout.selectedCrossRef;
  const std::uint8_t attr = selected ? colours.selectedCrossRefAttr : colours.crossRefAttr;
  ForEachPageCell(text, layout, colours, {words.begin, entry.line, entry.column}, words.end,
                  [&](PageCell cell) {
                    cell.attr = attr;
                    cell.rendition = selected ? Rendition::kSelectedCrossRef : Rendition::kCrossRef;
                    WriteCell(screen, colours, cell);
                  });
}

int FirstCrossRefOnPage(const TopicLayout& layout) {
  const int count = std::min<int>(layout.crossRefCount, format::kMaxCrossRefs);
  for (int i = 1; i <= count; ++i)
    if (layout.crossRefs[i].page == layout.currentPage) return i;
  return 0;
}

void StepCrossRef(TopicLayout& layout, int d) {
  const int count = std::min<int>(layout.crossRefCount, format::kMaxCrossRefs);
  const int s = layout.selectedCrossRef;
  // A selection outside the table could never come round to itself again.
  if (s < 1 || s > count) return;
  int i = s;
  do {
    i += d;
    if (i < 1) i = count;
    if (i > count) i = 1;
  } while (i != s && layout.crossRefs[i].page != layout.currentPage);
  layout.selectedCrossRef = static_cast<std::int8_t>(i);
}

void MoveSelection(tui::Screen& screen, std::span<const std::uint8_t> text, TopicLayout& layout,
                   const ViewerColours& colours, int d) {
  const int old = layout.selectedCrossRef;
  StepCrossRef(layout, d);
  if (layout.selectedCrossRef == old) return;
  DrawCrossRef(screen, text, layout, colours, old);
  DrawCrossRef(screen, text, layout, colours, layout.selectedCrossRef);
}

void MoveSelectionToLine(tui::Screen& screen, std::span<const std::uint8_t> text,
                         TopicLayout& layout, const ViewerColours& colours, int d) {
  const int old = layout.selectedCrossRef;
  if (!ValidCrossRef(layout, old)) return;
  const auto& refs = layout.crossRefs;
  const int oldLine = refs[old].line;
  const int oldColumn = refs[old].column * d;

  do {
    StepCrossRef(layout, d);
  } while (layout.selectedCrossRef != old && refs[layout.selectedCrossRef].line == oldLine);
  if (layout.selectedCrossRef == old) return;  // all of the page's cross-references on one line

  // Walk along the line reached until a cross-reference begins at or beyond
  // the old column in the direction of travel; the line's last one otherwise.
  while (refs[layout.selectedCrossRef].column * d < oldColumn) {
    const int k = layout.selectedCrossRef;
    StepCrossRef(layout, d);
    const int next = layout.selectedCrossRef;
    if (next == k || refs[next].line != refs[k].line) {
      layout.selectedCrossRef = static_cast<std::int8_t>(k);
      break;
    }
  }

  if (layout.selectedCrossRef != old) {
    DrawCrossRef(screen, text, layout, colours, old);
    DrawCrossRef(screen, text, layout, colours, layout.selectedCrossRef);
  }
}

}  // namespace playfile
