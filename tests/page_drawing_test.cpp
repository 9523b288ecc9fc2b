#include "playfile/page_drawing.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "format/topic_layout.h"
#include "tools/scr_file/play_definition.h"
#include "tools/scr_file/play_file_writer.h"
#include "viewer_test_support.h"

namespace {

using format::TopicLayout;
using platform::RowAttrs;
using platform::RowText;
using viewertest::kColours;
using viewertest::kLegend;

// A source line with cross-references whose words begin at the given text
// columns (text columns count from 2, the first column a line uses).
std::string LineWithRefs(const std::vector<std::pair<int, std::string>>& refs) {
  std::string line;
  int column = 2;
  for (const auto& [at, words] : refs) {
    line += std::string(static_cast<std::size_t>(at - column), '.');
    line += "[[" + words + "|2]]";
    column = at + static_cast<int>(words.size());
  }
  return line;
}

class PageDrawingTest : public viewertest::PlayTest {
 protected:
  // Loads and lays out the topic, and draws the frame and makes its inside
  // the text window, as the viewer's window box does.
  void Prepare(viewertest::OpenPlay* p, std::uint16_t topic) {
    ASSERT_NE(p->file, nullptr);
    play = p;
    ASSERT_TRUE(playfile::LoadTopic(*p->file, topic).Ok());
    format::LayOutTopic(playfile::TopicText(*p->file),
                        {p->file->header.windowWidth, p->session.windowHeight},
                        {kColours.textAttr,
                         kColours.crossRefAttr,
                         {kColours.emphasisAttr1, kColours.emphasisAttr2, kColours.emphasisAttr3}},
                        layout);
    left = p->session.windowLeft;
    top = p->session.windowTop;
    right = left + p->file->header.windowWidth - 1;
    bottom = top + p->session.windowHeight - 1;
    screen.DrawFrame(left, top, right, bottom, kColours.frameAttr, kColours.headerAttr, "");
    screen.SetTextWindow(left + 1, top + 1, right - 1, bottom - 1);
    screen.SetCurrentAttr(kColours.textAttr);
  }
  // Shows page `page` with cross-reference `selected`.
  void Show(int page, int selected) {
    layout.currentPage = static_cast<std::int8_t>(page);
    layout.selectedCrossRef = static_cast<std::int8_t>(selected);
    playfile::DrawPage(screen, Text(), layout, kColours);
  }
  std::span<const std::uint8_t> Text() const { return playfile::TopicText(*play->file); }
  playfile::PageWindow Window() const {
    return {play->session.windowLeft, play->session.windowTop, play->file->header.windowWidth,
            play->session.windowHeight};
  }
  // The attribute letters of cross-reference i's words where the layout put them.
  std::string RefAttrs(int i, int length) const {
    const auto& r = layout.crossRefs[i];
    const int column = left + r.column;
    return RowAttrs(screen.Buffer(), top + r.line, kLegend, column, column + length - 1);
  }

  viewertest::OpenPlay* play = nullptr;
  TopicLayout layout{};
  int left = 0, top = 0, right = 0, bottom = 0;
};

int CellsDiffering(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b) {
  int n = 0;
  for (int r = 1; r <= platform::ScreenRows; ++r)
    for (int c = 1; c <= platform::ScreenColumns; ++c) n += !(a.At(c, r) == b.At(c, r));
  return n;
}

TEST_F(PageDrawingTest, PageMarksTellThePagesBeforeAndAfterAndEndThreeColumnsFromTheCorner) {
  const std::string threePages = "@topic 1 Three\none\n@page\ntwo\n@page\nthree\n";
  const std::string frame5 = "═════";
  struct Case {
    int width, left, page;
    std::string marks;  // columns windowLeft + width - 14 .. + 10
  };
  const Case cases[] = {
      {40, 1, 1, frame5 + " PgDn "},
      {40, 1, 2, " PgUp/PgDn "},
      {40, 1, 3, " PgUp " + frame5},
      {17, 5, 2, " PgUp/PgDn "},  // the narrowest window with marks: from windowLeft + 3
      {16, 5, 2, ""},             // too narrow: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " page " << c.page);
    Prepare(Open("@width " + std::to_string(c.width) + "\n" + threePages, 1, 8,
                 static_cast<std::uint8_t>(c.left)),
            1);
    ASSERT_EQ(layout.pageCount, 3);
    layout.currentPage = static_cast<std::int8_t>(c.page);
    playfile::DrawPageMarks(screen, layout, Window(), kColours.frameAttr);
    std::string expected = "╘";
    if (c.marks.empty()) {
      for (int i = 0; i < c.width - 2; ++i) expected += "═";
    } else {
      for (int i = 0; i < c.width - 14 - 1; ++i) expected += "═";
      expected += c.marks + "══";
    }
    expected += "╛";
    EXPECT_EQ(RowText(screen.Buffer(), 8, c.left, right), expected);
    EXPECT_EQ(RowAttrs(screen.Buffer(), 8, kLegend, c.left, right),
              std::string(std::size_t(c.width), 'f'));
  }
}

TEST_F(PageDrawingTest, PageMarksNeverLeaveTheScreen) {
  // A window whose bottom frame line lies below the screen.
  Prepare(Open("@width 40\n@topic 1 T\na\n@page\nb\n", 20, 30), 1);
  const platform::ScreenBuffer before = screen.Buffer();
  playfile::DrawPageMarks(screen, layout, Window(), kColours.frameAttr);
  EXPECT_EQ(screen.Buffer(), before);
}

class SelectionTest : public PageDrawingTest {
 protected:
  void SetUp() override {
    PageDrawingTest::SetUp();
    // Page 1: cross-references 1 to 8 on four lines; page 2: 9 and 10 on one
    // line; page 3: none.
    const std::string source =
        "@width 60\n@topic 1 Refs\n" + LineWithRefs({{12, "xa"}, {30, "xr"}}) + "\n" +
        LineWithRefs({{5, "ab"}, {12, "cd"}, {40, "ef"}}) + "\n" + LineWithRefs({{30, "yr"}}) +
        "\n" + LineWithRefs({{5, "gh"}, {12, "ij"}}) + "\n@page\n" +
        LineWithRefs({{3, "kl"}, {20, "mn"}}) + "\n@page\nno references here\n@topic 2 Other\nx\n";
    Prepare(Open(source, 1, 12), 1);
    ASSERT_EQ(layout.pageCount, 3);
    ASSERT_EQ(layout.crossRefCount, 10);
  }
};

TEST_F(SelectionTest, LayoutPlacesTheWordsWhereTheSourceDoes) {
  const int columns[] = {0, 12, 30, 5, 12, 40, 30, 5, 12, 3, 20};
  const int lines[] = {0, 1, 1, 2, 2, 2, 3, 4, 4, 1, 1};
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(layout.crossRefs[i].column, columns[i]) << i;
    EXPECT_EQ(layout.crossRefs[i].line, lines[i]) << i;
  }
}

TEST_F(SelectionTest, MovesRedrawOnlyTheTwoCrossReferencesConcerned) {
  enum Move { kNext, kPrevious, kDown, kUp };
  struct Case {
    int page, from;
    Move move;
    int to;  // == from: nothing happens
  };
  const Case cases[] = {
      {1, 2, kDown, 5},  // old at 30; next line 5, 12, 40: the first at or right of 30
      {1, 6, kDown, 8},  // old at 30; next line only 5 and 12: its rightmost
      {1, 8, kDown, 1},  // from the page's last line to its first, where 12 meets 12
      {1, 3, kDown, 6},  // old at 5: the only one below
      {1, 6, kUp, 4},    // old at 30; line above 5, 12, 40: first from the right at or left of 30
      {1, 2, kUp, 8},    // from the first line to the last: 12 of 5 and 12
      {1, 3, kUp, 1},    // old at 5, the line above at 12 and 30: its leftmost
      {1, 7, kUp, 6},    // old at 5, the line above only at 30
      {1, 8, kNext, 1},  // wraps within the page though page 2 has more
      {1, 1, kPrevious, 8},  // and back
      {1, 3, kNext, 4},      // along a line
      {2, 9, kDown, 9},      // all on one line: nothing
      {2, 10, kUp, 10},      // likewise
      {2, 10, kNext, 9},     // wraps on page 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "page " << c.page << " from " << c.from << " move " << c.move);
    Show(c.page, c.from);
    EXPECT_EQ(RefAttrs(c.from, 2), "SS");
    screen.Buffer().At(left + 3, top + 1).ch = 'Z';  // a text cell that no move may redraw
    const platform::ScreenBuffer before = screen.Buffer();
    switch (c.move) {
      case kNext:
        playfile::MoveSelection(screen, Text(), layout, kColours, +1);
        break;
      case kPrevious:
        playfile::MoveSelection(screen, Text(), layout, kColours, -1);
        break;
      case kDown:
        playfile::MoveSelectionToLine(screen, Text(), layout, kColours, +1);
        break;
      case kUp:
        playfile::MoveSelectionToLine(screen, Text(), layout, kColours, -1);
        break;
    }
    EXPECT_EQ(layout.selectedCrossRef, c.to);
    if (c.to == c.from) {
      EXPECT_EQ(CellsDiffering(before, screen.Buffer()), 0);
    } else {
      EXPECT_EQ(CellsDiffering(before, screen.Buffer()), 4);
      EXPECT_EQ(RefAttrs(c.from, 2), "ww");
      EXPECT_EQ(RefAttrs(c.to, 2), "SS");
    }
  }
}

TEST_F(SelectionTest, APageWithoutCrossReferencesSelectsNothingAndMovesNothing) {
  layout.currentPage = 3;
  EXPECT_EQ(playfile::FirstCrossRefOnPage(layout), 0);
  Show(3, 0);
  EXPECT_EQ(RowText(screen.Buffer(), 2, 2, 21), " no references here ");
  const platform::ScreenBuffer before = screen.Buffer();
  playfile::MoveSelection(screen, Text(), layout, kColours, +1);
  playfile::MoveSelection(screen, Text(), layout, kColours, -1);
  playfile::MoveSelectionToLine(screen, Text(), layout, kColours, +1);
  playfile::MoveSelectionToLine(screen, Text(), layout, kColours, -1);
  EXPECT_EQ(layout.selectedCrossRef, 0);
  EXPECT_EQ(screen.Buffer(), before);

  layout.currentPage = 2;
  EXPECT_EQ(playfile::FirstCrossRefOnPage(layout), 9);
}

TEST_F(PageDrawingTest, APageBeginningInsideAColourPassageStartsInThatColour) {
  Prepare(
      Open("@width 30\n@topic 1 T\n{1}one\n@page\ntwo{1} [[plain|2]] {2}e\n@topic 2 X\nx\n", 1, 6),
      1);
  ASSERT_EQ(layout.pageCount, 2);
  Show(2, 0);
  EXPECT_EQ(RowText(screen.Buffer(), 2, 3, 13), "two plain e");
  EXPECT_EQ(RowAttrs(screen.Buffer(), 2, kLegend, 3, 13), "111twwwwwt2");
  Show(2, 1);
  EXPECT_EQ(RowAttrs(screen.Buffer(), 2, kLegend, 3, 13), "111tSSSSSt2");
}

// Codes inside a cross-reference's words, or codes 4 and 5 out of their form,
// in a file from another writer (the source format refuses them): the words
// are redrawn as the page draws them, so they look the same before and after
// the selection moves away and back.
TEST_F(PageDrawingTest, CodesInsideCrossRefWordsDrawTheSameWhereverTheSelectionWas) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes plainRef = {' ', 4, 2, 0, 5, 'w', 'x', 5, 13, 0};
  const Bytes kWords[] = {
      {4, 2, 0, 5, 'a', 1, 'b', 'c', 1, 'd', 5},  // emphasis on and off
      {4, 2, 0, 5, 'a', 3, 'b', 'c', 'd', 5},     // emphasis left on
      {4, 2, 0, 5, 'a', 4, 2, 0, 'b', 'c', 5},    // a cross-reference start
      {4, 2, 0, 'a', 'b', 'c', 5},                // no opening code 5
      {5, 'a', 4, 2, 0, 5, 'b', 5},               // a code 5 of no cross-reference
  };
  for (const Bytes& words : kWords) {
    SCOPED_TRACE(testing::PrintToString(words));
    scrtool::PlayDefinition definition;
    definition.windowWidth = 40;
    definition.nameSize = 2;
    definition.listCount = 1;
    definition.topicList = {1, 1};
    definition.topics.resize(2);
    definition.topics[0].hasText = true;
    definition.topics[0].text = words;
    definition.topics[0].text.insert(definition.topics[0].text.end(), plainRef.begin(),
                                     plainRef.end());
    definition.topics[1] = {"", true, {'x', 0}, 0};
    Bytes file;
    std::vector<scrtool::Diagnostic> errors;
    ASSERT_TRUE(scrtool::WritePlayFile(definition, "foreign", file, errors));
    Prepare(OpenBytes(file, 1, 6), 1);
    ASSERT_GE(layout.crossRefCount, 2);

    // The text and colours of the window's first text line.
    auto picture = [&] {
      return RowText(screen.Buffer(), top + 1, left + 1, right - 1) + "\n" +
             RowAttrs(screen.Buffer(), top + 1, kLegend, left + 1, right - 1);
    };
    Show(1, 1);
    const std::string first = picture();
    for (int d : {+1, -1}) {
      playfile::MoveSelection(screen, Text(), layout, kColours, d);
      const std::string moved = picture();
      Show(1, layout.selectedCrossRef);  // the whole page drawn for the new selection
      EXPECT_EQ(moved, picture()) << "after the move by " << d;
    }
    EXPECT_EQ(layout.selectedCrossRef, 1);
    EXPECT_EQ(picture(), first);
  }
}

// Words of characters only are redrawn wholly in the colour of the
// selection, also where an emphasis passage of the cross-reference colour
// makes the page switch that colour off around them.
TEST_F(PageDrawingTest, PlainWordsAreRedrawnInTheSelectionColourWhateverColoursSurroundThem) {
  Prepare(Open("@width 40\n@topic 1 T\n{1}a [[bb|2]] [[cc|2]]{1}\n@topic 2 X\nx\n", 1, 6), 1);
  playfile::ViewerColours colours = kColours;
  colours.emphasisAttr1 = colours.crossRefAttr;
  format::LayOutTopic(Text(), {play->file->header.windowWidth, play->session.windowHeight},
                      {colours.textAttr,
                       colours.crossRefAttr,
                       {colours.emphasisAttr1, colours.emphasisAttr2, colours.emphasisAttr3}},
                      layout);
  ASSERT_EQ(layout.crossRefCount, 2);
  layout.selectedCrossRef = 1;
  playfile::DrawPage(screen, Text(), layout, colours);
  EXPECT_EQ(RefAttrs(1, 2), "tt");  // the page's switches end the colour the passage began
  playfile::MoveSelection(screen, Text(), layout, colours, +1);
  EXPECT_EQ(RefAttrs(1, 2), "ww");
  EXPECT_EQ(RefAttrs(2, 2), "SS");
}

TEST_F(PageDrawingTest, LongLinesAreCutAtTheLastColumn) {
  // Width 20: text columns 2 to 17 of an inside of 18.
  Prepare(Open("@width 20\n@topic 1 T\nabcdefghijklmnopqrstuvwxyz\nnext\n", 1, 6), 1);
  Show(1, 0);
  EXPECT_EQ(RowText(screen.Buffer(), 2, 2, 19), " abcdefghijklmnop ");
  EXPECT_EQ(RowAttrs(screen.Buffer(), 2, kLegend, 2, 19), std::string(18, 't'));
  EXPECT_EQ(RowText(screen.Buffer(), 2, 20, 20), "│");
  EXPECT_EQ(RowText(screen.Buffer(), 3, 2, 19), " next             ");
}

TEST_F(PageDrawingTest, ALayoutPointingOutsideTheTextReadsAndWritesNothingOutside) {
  Prepare(Open("@width 20\n@topic 1 T\n[[ab|2]] text\n@page\nmore\n@topic 2 X\nx\n", 3, 8), 1);
  const platform::ScreenBuffer before = screen.Buffer();
  TopicLayout good = layout;
  // Page starts past the buffer, a cross-reference past it, numbers out of range.
  layout.pageStart[1] = 60000;
  layout.pageStart[2] = 65535;
  layout.crossRefs[1].start = 65000;
  layout.crossRefs[1].line = 200;
  Show(1, 1);
  playfile::DrawCrossRef(screen, Text(), layout, kColours, 1);
  playfile::DrawCrossRef(screen, Text(), layout, kColours, 61);
  layout = good;
  layout.pageStart[2] = 65535;  // the page runs on to the buffer's end
  Show(1, 1);
  layout.selectedCrossRef = 100;
  playfile::StepCrossRef(layout, 1);
  EXPECT_EQ(layout.selectedCrossRef, 100);
  playfile::MoveSelectionToLine(screen, Text(), layout, kColours, 1);
  layout.currentPage = 120;
  playfile::DrawPage(screen, Text(), layout, kColours);
  playfile::DrawPageMarks(screen, layout, Window(), kColours.frameAttr);
  // Only the inside of the window and its bottom frame line may have changed.
  for (int r = 1; r <= platform::ScreenRows; ++r)
    for (int c = 1; c <= platform::ScreenColumns; ++c) {
      const bool inside = r > top && r < bottom && c > left && c < right;
      if (!inside && r != bottom) {
        EXPECT_EQ(screen.Buffer().At(c, r), before.At(c, r)) << c << "," << r;
      }
    }
}

}  // namespace
