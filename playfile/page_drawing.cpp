#include "playfile/page_drawing.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "playfile/play_file_format.h"
#include "tui/screen_service.h"

namespace playfile {

namespace {

// The bytes of the page on the screen, as offsets into topicText, kept
// inside the buffer whatever the layout says.
struct PageText {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last byte that may be read
  bool valid = false;
};

PageText CurrentPageText(std::span<const std::uint8_t> bytes, const TopicLayout& layout) {
  const int page = layout.currentPage;
  if (bytes.data() == nullptr || page < 1 || page > layout.pageCount || page > kMaxPages) return {};
  const std::size_t size = bytes.size();
  PageText text;
  text.begin = std::min<std::size_t>(layout.pageStart[page], size);
  text.end = std::max(text.begin, std::min<std::size_t>(layout.pageStart[page + 1], size));
  text.valid = true;
  return text;
}

bool ValidCrossRef(const TopicLayout& layout, int crossRef) {
  return crossRef >= 1 && crossRef <= layout.crossRefCount && crossRef <= kMaxCrossRefs;
}

void WriteCharacter(tui::Screen& screen, std::uint8_t ch, int line, int column, std::uint8_t attr) {
  const char c = static_cast<char>(ch);
  screen.WriteInWindow(std::string_view(&c, 1), line, column, attr);
}

}  // namespace

void DrawPage(tui::Screen& screen, const PlayFile& playFile, const ViewerSession& session,
              const TopicLayout& layout) {
  screen.ClearScreen();
  const std::span<const std::uint8_t> bytes = TopicText(playFile);
  const PageText text = CurrentPageText(bytes, layout);
  if (!text.valid) return;
  const ViewerColours& colours = session.colours;

  // The colour state carries over from the page before; the layout recorded it.
  AttrStack stack = layout.pageState[layout.currentPage];
  std::uint8_t current = stack.attr[stack.depth];
  std::uint16_t selectedStart = 0;
  const bool anySelected = ValidCrossRef(layout, layout.selectedCrossRef);
  if (anySelected) selectedStart = layout.crossRefs[layout.selectedCrossRef].start;

  int line = 1;
  int column = layout.firstColumn;
  for (std::size_t i = text.begin; i < text.end; ++i) {
    const std::uint8_t b = bytes[i];
    switch (b) {
      case kLineEnd:
        ++line;
        column = layout.firstColumn;
        break;
      case kEmphasis1:
      case kEmphasis2:
      case kEmphasis3:
        SwitchAttribute(stack, layout.codeAttr[b - kEmphasis1]);
        current = stack.attr[stack.depth];
        break;
      case kCrossRefSwitch:
        if (stack.depth > 0 && stack.attr[stack.depth] == colours.crossRefAttr) {
          --stack.depth;
          current = stack.attr[stack.depth];
        } else if (stack.depth < kAttrStackSlots - 1) {
          ++stack.depth;
          stack.attr[stack.depth] = colours.crossRefAttr;
          current = anySelected && i == selectedStart ? colours.selectedCrossRefAttr
                                                      : colours.crossRefAttr;
        }
        break;
      case kCrossRefStart:
        i += 2;  // the target topic
        break;
      case kPageBreak:
      case kEndOfText:
        return;
      default:
        if (column <= layout.lastColumn) WriteCharacter(screen, b, line, column, current);
        ++column;
    }
  }
}

void DrawPageMarks(tui::Screen& screen, const PlayFile& playFile, const ViewerSession& session,
                   const TopicLayout& layout) {
  constexpr int kMarksWidth = 11;
  constexpr int kNarrowestWindow = 17;
  const int width = playFile.header.windowWidth;
  if (width < kNarrowestWindow) return;
  const int row = session.windowTop + session.windowHeight - 1;
  const int column = session.windowLeft + width - 14;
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
  screen.WriteAt(marks, row, column, session.colours.frameAttr);
}

void DrawCrossRef(tui::Screen& screen, const PlayFile& playFile, const ViewerSession& session,
                  const TopicLayout& layout, int crossRef) {
  if (!ValidCrossRef(layout, crossRef)) return;
  const CrossRefEntry& entry = layout.crossRefs[crossRef];
  if (entry.page != layout.currentPage) return;
  const std::span<const std::uint8_t> bytes = TopicText(playFile);
  const PageText text = CurrentPageText(bytes, layout);
  if (!text.valid || entry.start < text.begin || entry.start >= text.end) return;

  const std::uint8_t attr = crossRef == layout.selectedCrossRef
                                ? session.colours.selectedCrossRefAttr
                                : session.colours.crossRefAttr;
  int line = entry.line;
  int column = entry.column;
  for (std::size_t i = entry.start + std::size_t{1}; i < text.end; ++i) {
    const std::uint8_t b = bytes[i];
    switch (b) {
      case kCrossRefSwitch:
      case kPageBreak:
      case kEndOfText:
        return;
      case kLineEnd:
        ++line;
        column = layout.firstColumn;
        break;
      case kEmphasis1:
      case kEmphasis2:
      case kEmphasis3:
        break;  // colour switches take no column on the page; the words keep one colour here
      case kCrossRefStart:
        i += 2;  // as on the page: a code 4 and its target take no column
        break;
      default:
        if (column <= layout.lastColumn) WriteCharacter(screen, b, line, column, attr);
        ++column;
    }
  }
}

int FirstCrossRefOnPage(const TopicLayout& layout) {
  const int count = std::min<int>(layout.crossRefCount, kMaxCrossRefs);
  for (int i = 1; i <= count; ++i)
    if (layout.crossRefs[i].page == layout.currentPage) return i;
  return 0;
}

void StepCrossRef(TopicLayout& layout, int d) {
  const int count = std::min<int>(layout.crossRefCount, kMaxCrossRefs);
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

void MoveSelection(tui::Screen& screen, const PlayFile& playFile, const ViewerSession& session,
                   TopicLayout& layout, int d) {
  const int old = layout.selectedCrossRef;
  StepCrossRef(layout, d);
  if (layout.selectedCrossRef == old) return;
  DrawCrossRef(screen, playFile, session, layout, old);
  DrawCrossRef(screen, playFile, session, layout, layout.selectedCrossRef);
}

void MoveSelectionToLine(tui::Screen& screen, const PlayFile& playFile,
                         const ViewerSession& session, TopicLayout& layout, int d) {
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
    DrawCrossRef(screen, playFile, session, layout, old);
    DrawCrossRef(screen, playFile, session, layout, layout.selectedCrossRef);
  }
}

}  // namespace playfile
