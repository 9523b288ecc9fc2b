#include "format/topic_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/play_file_format.h"

namespace {

using format::LayOutTopic;
using format::TopicLayout;

constexpr std::uint8_t kText = 0x03;
constexpr std::uint8_t kCrossRef = 0x0B;
constexpr std::uint8_t kEmph1 = 0x0C, kEmph2 = 0x0D, kEmph3 = 0x0E;

constexpr format::LayoutColours kColours{kText, kCrossRef, {kEmph1, kEmph2, kEmph3}};

// A topic text already decoded, laid out for a window of the given size.
struct Laid {
  std::vector<std::uint8_t> text;
  TopicLayout layout{};
  format::LayoutEnd end{};

  explicit Laid(std::vector<std::uint8_t> bytes, std::uint8_t windowWidth = 80,
                std::uint8_t windowHeight = 25, const format::LayoutColours& colours = kColours)
      : text(std::move(bytes)) {
    end = LayOutTopic(text, {windowWidth, windowHeight}, colours, layout);
  }
};

std::vector<std::uint8_t> Lines(int count, std::string_view line = "line") {
  std::vector<std::uint8_t> t;
  for (int i = 0; i < count; ++i) {
    t.insert(t.end(), line.begin(), line.end());
    t.push_back(format::kLineEnd);
  }
  return t;
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 4, topic low, topic high, 5, words, 5.
std::vector<std::uint8_t> CrossRef(std::uint16_t topic, std::string_view words = "word") {
  std::vector<std::uint8_t> t = {4, static_cast<std::uint8_t>(topic & 0xFF),
                                 static_cast<std::uint8_t>(topic >> 8), 5};
  t.insert(t.end(), words.begin(), words.end());
  t.push_back(5);
  return t;
}

TEST(TopicLayout, FixedFieldsAfterLayout) {
  Laid l(Lines(3) + std::vector<std::uint8_t>{0});
  EXPECT_EQ(l.layout.firstColumn, 2);
  EXPECT_EQ(l.layout.lastColumn, 77);
  EXPECT_EQ(l.layout.currentPage, 1);
  EXPECT_EQ(l.layout.selectedCrossRef, 0);
  EXPECT_EQ(l.layout.drawnPage, 0);
  EXPECT_EQ(l.layout.codeAttr, kColours.codeAttr);
  EXPECT_EQ(l.layout.pageCount, 1);
  EXPECT_EQ(l.layout.pageState[1].depth, 0);
  EXPECT_EQ(l.layout.pageState[1].attr[0], kText);
}

TEST(TopicLayout, PageCounts) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> text;
    int pages;
  };
  const std::vector<std::uint8_t> end = {0};
  const std::vector<std::uint8_t> pageBreak = {12};
  const Case cases[] = {
      {"only the end code", end, 0},
      {"23 lines: the 0 after the closing 13 makes no empty page", Lines(23) + end, 1},
      {"24 lines", Lines(24) + end, 2},
      {"46 lines", Lines(46) + end, 2},
      {"a 12 right after the 13 that closed a page is dropped",
       Lines(23) + pageBreak + Lines(1) + end, 2},
      {"two 12 in a row: the second is dropped", Lines(1) + pageBreak + pageBreak + Lines(1) + end,
       2},
      {"a 12 at the very start is dropped", pageBreak + Lines(1) + end, 1},
      {"a 12 before the end code", Lines(1) + pageBreak + end, 1},
      {"no end code: the buffer's end ends the text", Lines(30), 2},
      {"an empty buffer", {}, 0},
  };
  for (const auto& c : cases) {
    Laid l(c.text);
    EXPECT_EQ(l.layout.pageCount, c.pages) << c.what;
    // The rule fed the text's line ends and page breaks, as a writer making
    // the text feeds it, counts the same pages.
    format::PageRule rule(23);
    std::size_t at = 0;
    for (; at < c.text.size() && c.text[at] != 0; ++at) {
      if (c.text[at] == format::kLineEnd && rule.LineEnd()) rule.Close(at + 1);
      if (c.text[at] == format::kPageBreak && rule.PageBreak(at)) rule.Close(at + 1);
    }
    EXPECT_EQ(rule.PagesAt(at), c.pages) << c.what;
  }
}

TEST(TopicLayout, PageStartsBracketEachPage) {
  // Page 1: 23 lines of "ab\r" (69 bytes); page 2 from 69: "cd", closed by the 12 at 71.
  Laid l(Lines(23, "ab") + std::vector<std::uint8_t>{'c', 'd', 12, 'e', 0});
  ASSERT_EQ(l.layout.pageCount, 3);
  EXPECT_EQ(l.layout.pageStart[1], 0);
  EXPECT_EQ(l.layout.pageStart[2], 69);
  EXPECT_EQ(l.layout.pageStart[3], 72);
  EXPECT_EQ(l.layout.pageStart[4], 74);  // one past the end code

  // Without an end code the last page runs up to the buffer's end.
  Laid open(std::vector<std::uint8_t>{'a', 'b', 'c'});
  ASSERT_EQ(open.layout.pageCount, 1);
  EXPECT_EQ(open.layout.pageStart[2], 3);
}

TEST(TopicLayout, FortyNinePagesAtMost) {
  std::vector<std::uint8_t> t;
  for (int page = 1; page <= 49; ++page) t = t + std::vector<std::uint8_t>{'p', 12};
  // Page 50 would hold a cross-reference; text after it is never paged.
  t = t + CrossRef(3) + std::vector<std::uint8_t>{12, 'q', 12, 0};
  Laid l(t);
  EXPECT_EQ(l.layout.pageCount, 49);
  EXPECT_EQ(l.layout.pageStart[49], 96);
  EXPECT_EQ(l.layout.pageStart[50], 98);
  ASSERT_EQ(l.layout.crossRefCount, 1);
  EXPECT_EQ(l.layout.crossRefs[1].page, 50);
  EXPECT_EQ(l.layout.crossRefs[1].topic, 3);
}

TEST(TopicLayout, CrossRefPlaces) {
  // The 4, 7, 0, 5 example: line 1, column 2, start 3, topic 7.
  Laid first(CrossRef(7) + std::vector<std::uint8_t>{0});
  ASSERT_EQ(first.layout.crossRefCount, 1);
  EXPECT_EQ(first.layout.crossRefs[1], (format::CrossRefEntry{1, 1, 2, 3, 7}));

  // Codes take no column; other bytes (6 to 11 among them) take one.
  std::vector<std::uint8_t> t = Lines(1, "x") + std::vector<std::uint8_t>{'a', 1, 6, 11, 1} +
                                CrossRef(0x1234) + Lines(24) + CrossRef(9) +
                                std::vector<std::uint8_t>{0};
  Laid l(t);
  ASSERT_EQ(l.layout.crossRefCount, 2);
  EXPECT_EQ(l.layout.crossRefs[1], (format::CrossRefEntry{1, 2, 5, 10, 0x1234}));
  // After 23 line ends page 1 closed; page 2 has 2 line ends before the second.
  EXPECT_EQ(l.layout.crossRefs[2].page, 2);
  EXPECT_EQ(l.layout.crossRefs[2].line, 3);
  EXPECT_EQ(l.layout.crossRefs[2].column, 2);
  EXPECT_EQ(l.layout.crossRefs[2].topic, 9);
}

TEST(TopicLayout, SixtyFirstCrossRefIsNotRecordedButStillSwitches) {
  std::vector<std::uint8_t> t;
  for (int i = 1; i <= 60; ++i) t = t + CrossRef(static_cast<std::uint16_t>(i), "w");
  // The 61st: its topic bytes are 12 and 13, which must be skipped, not paged;
  // a page break inside its words shows its colour is on.
  t = t + std::vector<std::uint8_t>{4, 12, 13, 5, 'a', 12, 'b', 5, 0};
  Laid l(t);
  EXPECT_EQ(l.layout.crossRefCount, 60);
  EXPECT_EQ(l.layout.crossRefs[60].topic, 60);
  ASSERT_EQ(l.layout.pageCount, 2);
  EXPECT_EQ(l.layout.pageState[2].depth, 1);
  EXPECT_EQ(l.layout.pageState[2].attr[1], kCrossRef);
}

TEST(TopicLayout, AttributeSwitchesAndPageStates) {
  // On, text, page break: page 2 starts inside the switched-on passage.
  Laid carried(std::vector<std::uint8_t>{2, 'a', 12, 'b', 2, 12, 'c', 0});
  ASSERT_EQ(carried.layout.pageCount, 3);
  EXPECT_EQ(carried.layout.pageState[1].depth, 0);
  EXPECT_EQ(carried.layout.pageState[2].depth, 1);
  EXPECT_EQ(carried.layout.pageState[2].attr[1], kEmph2);
  EXPECT_EQ(carried.layout.pageState[3].depth, 0);

  // Seven switches on: the seventh is ignored, and the next code turns off
  // the sixth (the colour in force), not the seventh.
  Laid nested(std::vector<std::uint8_t>{1, 2, 1, 2, 1, 2, 1, 'a', 12, 'b', 2, 12, 'c', 0});
  ASSERT_EQ(nested.layout.pageCount, 3);
  EXPECT_EQ(nested.layout.pageState[2].depth, 6);
  EXPECT_EQ(nested.layout.pageState[2].attr[6], kEmph2);
  EXPECT_EQ(nested.layout.pageState[3].depth, 5);
  EXPECT_EQ(nested.layout.pageState[3].attr[5], kEmph1);
}

TEST(TopicLayout, SharedColourIsTurnedOffByEitherCode) {
  std::vector<std::uint8_t> t = {1, 'a', 5, 12, 'b', 0};
  Laid l(t, 80, 25, {kText, kCrossRef, {kCrossRef, kEmph2, kEmph3}});
  ASSERT_EQ(l.layout.pageCount, 2);
  EXPECT_EQ(l.layout.pageState[2].depth, 0);
}

TEST(TopicLayout, SwitchAttributeRules) {
  format::AttrStack s{0, {kText, 0, 0, 0, 0, 0, 0}};
  format::SwitchAttribute(s, kText);  // the text colour at depth 0 is not turned off
  EXPECT_EQ(s.depth, 1);
  format::SwitchAttribute(s, kText);
  EXPECT_EQ(s.depth, 0);
}

TEST(TopicLayout, DamagedTextStaysInsideTheBuffer) {
  // A cross-reference start in the last two bytes: the text ends before it.
  Laid cut(std::vector<std::uint8_t>{'a', 'b', 4, 7});
  EXPECT_EQ(cut.layout.crossRefCount, 0);
  ASSERT_EQ(cut.layout.pageCount, 1);
  EXPECT_EQ(cut.layout.pageStart[2], 2);
  Laid last(std::vector<std::uint8_t>{'a', 4});
  EXPECT_EQ(last.layout.crossRefCount, 0);
  EXPECT_EQ(last.layout.pageStart[2], 1);
  Laid alone(std::vector<std::uint8_t>{4});
  EXPECT_EQ(alone.layout.pageCount, 0);

  // A full-size buffer without an end code: page offsets stay within 16 bits.
  std::vector<std::uint8_t> big(65535, 'x');
  big[100] = 12;
  Laid l(big);
  ASSERT_EQ(l.layout.pageCount, 2);
  EXPECT_EQ(l.layout.pageStart[2], 101);
  EXPECT_EQ(l.layout.pageStart[3], 65535);
  // A line far past column 255: the cross-reference's column stays at 255.
  big[1000] = 4;
  Laid wide(big);
  ASSERT_EQ(wide.layout.crossRefCount, 1);
  EXPECT_EQ(wide.layout.crossRefs[1].column, 255);
}

TEST(TopicLayout, SaysWhyAndWhereItEnded) {
  using format::LayoutStop;
  std::vector<std::uint8_t> fullPages;
  for (int page = 1; page <= 49; ++page) fullPages = fullPages + std::vector<std::uint8_t>{'p', 12};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> text;
    LayoutStop reason;
    std::size_t offset;
  };
  const Case cases[] = {
      {"the end code", {'a', 0, 'b'}, LayoutStop::kEndCode, 1},
      {"the end of the text", {'a', 'b'}, LayoutStop::kEndOfSpan, 2},
      {"a code 4 cut inside a page", {'a', 4, 7}, LayoutStop::kCrossRefCut, 1},
      {"a code 4 cut at a page's start", {'a', 12, 4}, LayoutStop::kCrossRefCut, 2},
      {"text after the 49th page", fullPages + std::vector<std::uint8_t>{'q', 12, 0},
       LayoutStop::kPagesFull, 100},
      {"a cut code 4 after the 49th page", fullPages + std::vector<std::uint8_t>{4},
       LayoutStop::kPagesFull, 98},
      {"a cut code 4 on the 49th page",
       std::vector<std::uint8_t>(fullPages.begin(), fullPages.end() - 1) +
           std::vector<std::uint8_t>{4},
       LayoutStop::kCrossRefCut, 97},
  };
  for (const Case& c : cases) {
    Laid l(c.text);
    EXPECT_EQ(l.end.reason, c.reason) << c.what;
    EXPECT_EQ(l.end.offset, c.offset) << c.what;
  }
}

TEST(TopicLayout, LastColumnForNarrowWindows) {
  const std::vector<std::uint8_t> end = {0};
  struct Case {
    std::uint8_t width, lastColumn;
  };
  for (const Case c : {Case{80, 77}, Case{17, 14}, Case{4, 1}, Case{3, 1}, Case{0, 1}}) {
    Laid l(end, c.width);
    EXPECT_EQ(l.layout.lastColumn, c.lastColumn) << int{c.width};
  }
}

TEST(TopicLayout, ShortWindowsStillEnd) {
  // Two rows: no text line fits, each line end closes a page.
  Laid two(Lines(3) + std::vector<std::uint8_t>{0}, 80, 2);
  EXPECT_EQ(two.layout.pageCount, 3);
  // One row: the count wraps to 65,535 lines; one page.
  Laid one(Lines(30) + std::vector<std::uint8_t>{0}, 80, 1);
  EXPECT_EQ(one.layout.pageCount, 1);
}

}  // namespace
