#include "format/topic_layout.h"

#include <algorithm>

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/topic_text_walker.h"

namespace format {

void SwitchAttribute(AttrStack& stack, std::uint8_t attr) {
  if (stack.depth > 0 && stack.attr[stack.depth] == attr) {
    --stack.depth;
  } else if (stack.depth < kAttrStackSlots - 1) {
    ++stack.depth;
    stack.attr[stack.depth] = attr;
  }
}

namespace {

LayoutEnd LayOutPages(std::span<const std::uint8_t> text, LayoutGeometry geometry,
                      const LayoutColours& colours, TopicLayout& layout) {
  const std::uint8_t width = geometry.windowWidth;
  layout.firstColumn = 2;
  // Below 4 the window has no text column; 1 (left of firstColumn) says so
  // instead of a count wrapped around to a column far to the right.
  layout.lastColumn = width >= 4 ? static_cast<std::uint8_t>(width - 3) : 1;
  layout.currentPage = 1;
  layout.pageCount = 0;
  layout.selectedCrossRef = 0;
  layout.crossRefCount = 0;
  layout.codeAttr = colours.codeAttr;
  layout.drawnPage = 0;
  layout.pageStart.fill(0);
  layout.pageState.fill(AttrStack{});
  layout.crossRefs.fill(CrossRefEntry{});

  // A window of fewer than 3 rows wraps the count to 65,534 or 65,535 lines,
  // as the 16-bit count does; a window of 2 rows closes a page at every line.
  PageRule rule(static_cast<std::uint16_t>(geometry.windowHeight - 2));
  std::uint32_t k = layout.firstColumn;
  AttrStack current{0, {colours.textAttr, 0, 0, 0, 0, 0, 0}};
  AttrStack pageStack = current;

  // Closes the page that runs from its first byte up to, not including,
  // `next`. False when the page table is full: the layout then ends.
  auto closePage = [&](std::size_t next) {
    if (layout.pageCount == kMaxPages) return false;
    ++layout.pageCount;
    layout.pageStart[layout.pageCount] = static_cast<std::uint16_t>(rule.PageStart());
    layout.pageState[layout.pageCount] = pageStack;
    rule.Close(next);
    layout.pageStart[layout.pageCount + 1] = static_cast<std::uint16_t>(next);
    pageStack = current;
    return true;
  };

  TopicTextWalker walk(text);
  TextEvent e;
  while (walk.Next(e)) {
    const std::size_t i = e.offset;
    switch (e.kind) {
      case TextEventKind::kSwitch:
        SwitchAttribute(current, e.byte == kCrossRefSwitch ? colours.crossRefAttr
                                                           : colours.codeAttr[e.byte - kEmphasis1]);
        break;
      case TextEventKind::kCrossRef:
        if (layout.crossRefCount < kMaxCrossRefs) {
          ++layout.crossRefCount;
          CrossRefEntry& entry = layout.crossRefs[layout.crossRefCount];
          entry.page = static_cast<std::uint8_t>(layout.pageCount + 1);
          entry.line =
              static_cast<std::uint8_t>(std::min<std::uint32_t>(rule.LinesOnPage() + 1, 255));
          entry.column = static_cast<std::uint8_t>(std::min<std::uint32_t>(k, 255));
          entry.start = static_cast<std::uint16_t>(i + 3);
          entry.topic = e.target;
        }
        break;
      case TextEventKind::kNewLine:
        k = layout.firstColumn;
        if (rule.LineEnd() && !closePage(i + 1)) return {LayoutStop::kPagesFull, i + 1};
        break;
      case TextEventKind::kNewPage:
        if (rule.PageBreak(i)) {
          k = layout.firstColumn;
          if (!closePage(i + 1)) return {LayoutStop::kPagesFull, i + 1};
        }
        break;
      case TextEventKind::kCharacter:
        ++k;
        break;
    }
  }

  const std::size_t at = walk.StopOffset();
  switch (walk.Stop()) {
    case TextStop::kCrossRefCut:
      // The text ends before the cut code, so that no page takes it in. On a
      // page after the last one the table holds, the text went on unpaged.
      if (rule.OpenAt(at) ? !closePage(at) : layout.pageCount == kMaxPages)
        return {LayoutStop::kPagesFull, at};
      return {LayoutStop::kCrossRefCut, at};
    case TextStop::kEndOfSpan:
      // There is no byte at the end to step past, so the last page runs up to it.
      if (rule.OpenAt(at) && !closePage(at)) return {LayoutStop::kPagesFull, at};
      return {LayoutStop::kEndOfSpan, at};
    default:
      if (rule.OpenAt(at) && !closePage(at + 1)) return {LayoutStop::kPagesFull, at};
      return {LayoutStop::kEndCode, at};
  }
}

}  // namespace

LayoutEnd LayOutTopic(std::span<const std::uint8_t> text, LayoutGeometry geometry,
                      const LayoutColours& colours, TopicLayout& layout) {
  const LayoutEnd end = LayOutPages(text, geometry, colours, layout);
  layout.irregularCrossRefs = HasIrregularCrossRefs(text);
  return end;
}

}  // namespace format
