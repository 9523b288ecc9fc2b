#include "playfile/topic_layout.h"

#include <algorithm>

#include "playfile/byte_cursor.h"
#include "playfile/play_file_format.h"

namespace playfile {

void SwitchAttribute(AttrStack& stack, std::uint8_t attr) {
  if (stack.depth > 0 && stack.attr[stack.depth] == attr) {
    --stack.depth;
  } else if (stack.depth < kAttrStackSlots - 1) {
    ++stack.depth;
    stack.attr[stack.depth] = attr;
  }
}

void LayOutTopic(const PlayFile& playFile, const ViewerSession& session, TopicLayout& layout) {
  const std::uint8_t width = playFile.header.windowWidth;
  layout.firstColumn = 2;
  // Below 4 the window has no text column; 1 (left of firstColumn) says so
  // instead of a count wrapped around to a column far to the right.
  layout.lastColumn = width >= 4 ? static_cast<std::uint8_t>(width - 3) : 1;
  layout.currentPage = 1;
  layout.pageCount = 0;
  layout.selectedCrossRef = 0;
  layout.crossRefCount = 0;
  layout.drawnPage = 0;
  layout.pageStart.fill(0);
  layout.pageState.fill(AttrStack{});
  layout.crossRefs.fill(CrossRefEntry{});

  ByteCursor text(TopicText(playFile));
  const std::size_t end = text.Size();
  // A window of fewer than 3 rows wraps the count to 65,534 or 65,535 lines,
  // as the 16-bit count does; a window of 2 rows closes a page at every line.
  const auto linesPerPage = static_cast<std::uint16_t>(session.windowHeight - 2);
  std::size_t i = 0;  // the byte being looked at
  std::size_t p = 0;  // the current page's first byte
  std::uint32_t n = 0;
  std::uint32_t k = layout.firstColumn;
  AttrStack current{0, {session.colours.textAttr, 0, 0, 0, 0, 0, 0}};
  AttrStack pageStack = current;

  // Closes the page that runs from p up to, not including, `next`. False when
  // the page table is full: the layout then ends.
  auto closePage = [&](std::size_t next) {
    if (layout.pageCount == kMaxPages) return false;
    ++layout.pageCount;
    layout.pageStart[layout.pageCount] = static_cast<std::uint16_t>(p);
    layout.pageState[layout.pageCount] = pageStack;
    p = next;
    layout.pageStart[layout.pageCount + 1] = static_cast<std::uint16_t>(p);
    n = 0;
    pageStack = current;
    return true;
  };

  for (;; ++i) {
    text.Seek(i);
    const auto byte = text.U8();
    if (!byte) {
      // The buffer ended without an end code: the text ends here. There is no
      // byte at `end` to step past, so the last page runs up to it.
      if (i != p) closePage(end);
      return;
    }
    switch (*byte) {
      case kEmphasis1:
      case kEmphasis2:
      case kEmphasis3:
        SwitchAttribute(current, layout.codeAttr[*byte - kEmphasis1]);
        break;
      case kCrossRefSwitch:
        SwitchAttribute(current, session.colours.crossRefAttr);
        break;
      case kCrossRefStart: {
        const auto topic = text.U16Le();
        if (!topic) {
          // Its topic bytes would lie past the buffer: the text ends before
          // the code, so that no page takes in a cut cross-reference.
          if (i != p) closePage(i);
          return;
        }
        if (layout.crossRefCount < kMaxCrossRefs) {
          ++layout.crossRefCount;
          CrossRefEntry& entry = layout.crossRefs[layout.crossRefCount];
          entry.page = static_cast<std::uint8_t>(layout.pageCount + 1);
          entry.line = static_cast<std::uint8_t>(std::min<std::uint32_t>(n + 1, 255));
          entry.column = static_cast<std::uint8_t>(std::min<std::uint32_t>(k, 255));
          entry.start = static_cast<std::uint16_t>(i + 3);
          entry.topic = *topic;
        }
        i += 2;
        break;
      }
      case kLineEnd:
        ++n;
        k = layout.firstColumn;
        if (n >= linesPerPage && !closePage(i + 1)) return;
        break;
      case kPageBreak:
        if (i == p) {
          p = i + 1;  // a page break on an empty page is dropped
        } else {
          k = layout.firstColumn;
          if (!closePage(i + 1)) return;
        }
        break;
      case kEndOfText:
        if (i != p) closePage(i + 1);
        return;
      default:
        ++k;
        break;
    }
  }
}

}  // namespace playfile
