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

// The layout's values before its first page, for a window `width` wide.
void StartLayout(std::uint8_t width, const LayoutColours& colours, TopicLayout& layout) {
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
}

// The pages of a layout as its text is walked: the page rule, the colours
// in force, and those in force where the open page began.
class PageTable {
 public:
  // A window of fewer than 3 rows wraps the count to 65,534 or 65,535 lines,
  // as the 16-bit count does; a window of 2 rows closes a page at every line.
  PageTable(TopicLayout& layout, std::uint8_t windowHeight, const LayoutColours& colours)
      : layout_(layout),
        rule_(static_cast<std::uint16_t>(windowHeight - 2)),
        current_{0, {colours.textAttr, 0, 0, 0, 0, 0, 0}},
        pageStack_(current_) {}

  PageRule& Rule() { return rule_; }
  AttrStack& Current() { return current_; }

  // Closes the page that runs from its first byte up to, not including,
  // `next`. False when the page table is full: the layout then ends.
  bool Close(std::size_t next) {
    if (layout_.pageCount == kMaxPages) return false;
    ++layout_.pageCount;
    layout_.pageStart[layout_.pageCount] = static_cast<std::uint16_t>(rule_.PageStart());
    layout_.pageState[layout_.pageCount] = pageStack_;
    rule_.Close(next);
    layout_.pageStart[layout_.pageCount + 1] = static_cast<std::uint16_t>(next);
    pageStack_ = current_;
    return true;
  }

  // The end of the layout where the walk stopped at `at`, the open page
  // closed as the stop has it.
  LayoutEnd End(TextStop stop, std::size_t at) {
    switch (stop) {
      case TextStop::kCrossRefCut:
        // The text ends before the cut code, so that no page takes it in. On a
        // page after the last one the table holds, the text went on unpaged.
        if (rule_.OpenAt(at) ? !Close(at) : layout_.pageCount == kMaxPages)
          return {LayoutStop::kPagesFull, at};
        return {LayoutStop::kCrossRefCut, at};
      case TextStop::kEndOfSpan:
        // There is no byte at the end to step past, so the last page runs up to it.
        if (rule_.OpenAt(at) && !Close(at)) return {LayoutStop::kPagesFull, at};
        return {LayoutStop::kEndOfSpan, at};
      default:
        if (rule_.OpenAt(at) && !Close(at + 1)) return {LayoutStop::kPagesFull, at};
        return {LayoutStop::kEndCode, at};
    }
  }

 private:
  TopicLayout& layout_;
  PageRule rule_;
  AttrStack current_;
  AttrStack pageStack_;
};

// Records the cross-reference of event `e` at line `line` and column `column`
// of the open page, while the table has room.
void NoteCrossRef(const TextEvent& e, std::uint32_t line, std::uint32_t column,
                  TopicLayout& layout) {
  if (layout.crossRefCount == kMaxCrossRefs) return;
  ++layout.crossRefCount;
  CrossRefEntry& entry = layout.crossRefs[layout.crossRefCount];
  entry.page = static_cast<std::uint8_t>(layout.pageCount + 1);
  entry.line = static_cast<std::uint8_t>(std::min<std::uint32_t>(line, 255));
  entry.column = static_cast<std::uint8_t>(std::min<std::uint32_t>(column, 255));
  entry.start = static_cast<std::uint16_t>(e.offset + 3);
  entry.topic = e.target;
}

LayoutEnd LayOutPages(std::span<const std::uint8_t> text, LayoutGeometry geometry,
                      const LayoutColours& colours, TopicLayout& layout) {
  StartLayout(geometry.windowWidth, colours, layout);
  PageTable pages(layout, geometry.windowHeight, colours);
  PageRule& rule = pages.Rule();
  std::uint32_t k = layout.firstColumn;
  TopicTextWalker walk(text);
  TextEvent e;
  while (walk.Next(e)) {
    const std::size_t i = e.offset;
    switch (e.kind) {
      case TextEventKind::kSwitch:
        SwitchAttribute(pages.Current(), e.byte == kCrossRefSwitch
                                             ? colours.crossRefAttr
                                             : colours.codeAttr[e.byte - kEmphasis1]);
        break;
      case TextEventKind::kCrossRef:
        NoteCrossRef(e, rule.LinesOnPage() + 1, k, layout);
        break;
      case TextEventKind::kNewLine:
        k = layout.firstColumn;
        if (rule.LineEnd() && !pages.Close(i + 1)) return {LayoutStop::kPagesFull, i + 1};
        break;
      case TextEventKind::kNewPage:
        if (rule.PageBreak(i)) {
          k = layout.firstColumn;
          if (!pages.Close(i + 1)) return {LayoutStop::kPagesFull, i + 1};
        }
        break;
      case TextEventKind::kCharacter:
        ++k;
        break;
    }
  }
  return pages.End(walk.Stop(), walk.StopOffset());
}

}  // namespace

LayoutEnd LayOutTopic(std::span<const std::uint8_t> text, LayoutGeometry geometry,
                      const LayoutColours& colours, TopicLayout& layout) {
  const LayoutEnd end = LayOutPages(text, geometry, colours, layout);
  layout.irregularCrossRefs = HasIrregularCrossRefs(text);
  return end;
}

}  // namespace format
