#include "tui/pick_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/memory_service.h"
#include "test_support.h"
#include "tui/window_box.h"

namespace {

using platform::CtrlKey;
using platform::HeadlessConsole;
using platform::kKeyDown;
using platform::kKeyEnd;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyF2;
using platform::kKeyHome;
using platform::kKeyLeft;
using platform::kKeyPgDn;
using platform::kKeyPgUp;
using platform::kKeyRight;
using platform::kKeyUp;
using platform::RowAttrs;
using platform::RowText;
using platform::ScreenBuffer;

constexpr std::uint8_t kNormal = 0x1F, kFrame = 0x1E, kHeader = 0x1A, kHigh = 0x70;
const tui::PickColours kColours{kNormal, kFrame, kHeader, kHigh, 0x1C, 0x4F};
const platform::AttrLegend kLegend{{{kNormal, 'n'}, {kFrame, 'f'}, {kHeader, 'h'}, {kHigh, 'H'}}};

std::string NumberedItem(std::uint16_t item) { return "i" + std::to_string(item); }

// The text of every highlighted cell on the screen, in reading order.
std::string HighlightedText(const ScreenBuffer& s) {
  std::string text;
  for (int r = 1; r <= platform::ScreenRows; ++r)
    for (int c = 1; c <= platform::ScreenColumns; ++c)
      if (s.At(c, r).attr == kHigh) text += static_cast<char>(s.At(c, r).ch);
  return text;
}

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int k = 0; k < times; ++k) text += piece;
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class PickListTest : public testsupport::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    testsupport::FillRowsWithLetters(screen, 'A');
  }
  void TearDown() override { platform::SetMemoryLimit(SIZE_MAX); }
};

// Nine items in four columns, in a window with room for twelve rows: the
// box from column 1 to 42 shrinks to three rows; columns are 10 wide.
std::optional<tui::PickResult> PickNine(tui::Screen& screen, std::uint16_t choice,
                                        std::span<const tui::PickExitKey> exitKeys = {}) {
  tui::PickOptions options;
  options.columns = 4;
  tui::PickList list(screen, NumberedItem, 9, kColours, options, exitKeys);
  return list.PickFrom(1, 1, 42, 14, true, " Head ", choice);
}

TEST_F(PickListTest, NineItemsFillThreeColumnsOfThreeRows) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  console.AddKeys({kKeyRight, kKeyRight, kKeyRight, kKeyEnd, kKeyEsc});
  const std::optional<tui::PickResult> picked = PickNine(screen, 1);
  ASSERT_TRUE(picked);

  const ScreenBuffer& first = console.Presented()[0];
  EXPECT_EQ(RowText(first, 1, 1, 42), "╒═════════════════ Head ═════════════════╕");
  EXPECT_EQ(RowText(first, 2, 1, 42), "│i1        i4        i7                  │");
  EXPECT_EQ(RowText(first, 3, 1, 42), "│i2        i5        i8                  │");
  EXPECT_EQ(RowText(first, 4, 1, 42), "│i3        i6        i9                  │");
  EXPECT_EQ(RowText(first, 5, 1, 42),
            "╘════════════════════════════════════════╛");    // fits: no indicator
  EXPECT_EQ(RowText(first, 6, 1, 42), std::string(42, 'G'));  // the box shrank
  EXPECT_EQ(RowAttrs(first, 2, kLegend, 1, 42), "fHHHHHHHHHHnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnf");
  EXPECT_EQ(RowAttrs(first, 1, kLegend, 18, 25), "fhhhhhhf");
  EXPECT_EQ(first.cursorShape, platform::CursorShape::Hidden);

  // Right: 1 -> 4 -> 7 -> 2 (the fourth column is empty), then Last: 9.
  const char* expected[] = {"i1", "i4", "i7", "i2", "i9"};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(HighlightedText(console.Presented()[k]), Padded(expected[k], 10)) << "read " << k;
  EXPECT_EQ(picked->command, tui::kQuit);
  EXPECT_EQ(picked->choice, 9);
  EXPECT_EQ(screen.Buffer(), before);
  EXPECT_EQ(platform::MemoryInUse(), memory);
}

TEST_F(PickListTest, MovesInAListThatFitsWrapAround) {
  struct Case {
    std::uint16_t from;
    platform::KeyWord key;
    std::uint16_t to;
  };
  const Case cases[] = {
      {1, kKeyUp, 9},     // bottom row of the last column, back to the last item
      {3, kKeyDown, 4},   // bottom of a column to the top of the next
      {6, kKeyDown, 7},   //
      {9, kKeyDown, 1},   // from the last column to item 1
      {7, kKeyRight, 2},  // no fourth column: the next row
      {9, kKeyRight, 1},  // bottom row, last item: round to the first
      {4, kKeyLeft, 1},   //
      {2, kKeyLeft, 7},   // row back: the last existing cell of the row above
      {1, kKeyLeft, 9},   // top row: round to the last item
      {1, kKeyEnd, 9},    //
      {9, kKeyHome, 1},   //
      {2, kKeyPgUp, 1},   // lands on the top row
      {1, kKeyPgUp, 9},   // on the top row already: the previous column's bottom, round
      {4, kKeyPgDn, 6},   // lands on the bottom row
      {6, kKeyPgDn, 7},   // on the bottom row already: the next column's top
      {9, kKeyPgDn, 1},   //
      {5, kKeyF1, 5},     // help: nothing
      {5, 'x', 5},        // letter search off
      {5, 20, 5},         // Ctrl+T: unbound
      {5, kKeyF2, 5},     // unbound extended key
  };
  for (const Case& c : cases) {
    HeadlessConsole run({c.key, kKeyEsc});
    tui::Screen on(run);
    on.Buffer() = screen.Buffer();
    const std::optional<tui::PickResult> picked = PickNine(on, c.from);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->choice, c.to) << c.from << " key " << c.key;
    EXPECT_EQ(picked->command, tui::kQuit);
    // Only the new cell is highlighted after the move.
    EXPECT_EQ(HighlightedText(run.Presented()[1]), Padded(NumberedItem(c.to), 10))
        << c.from << " key " << c.key;
  }
}

// Twenty items in one column, in a box with four inner rows.
constexpr int kBoxLeft = 10, kBoxTop = 2, kBoxRight = 29, kBoxBottom = 7;

// The box shown on the screen.
struct OwnBox {
  explicit OwnBox(tui::Screen& on, int right = kBoxRight)
      : box(kBoxLeft, kBoxTop, right, kBoxBottom, true, true, kNormal, kFrame, kHeader, "") {
    EXPECT_TRUE(box.Show(on));
  }
  tui::WindowBox box;
};

// A list of `count` numbered items.
tui::PickList Numbered(tui::Screen& screen, std::uint16_t count, tui::PickOptions options = {}) {
  return tui::PickList(screen, NumberedItem, count, kColours, options);
}

TEST_F(PickListTest, ScrollingMovesTheWholeListAndStopsAtTheEnds) {
  struct Case {
    std::uint16_t choice, firstRow;
    platform::KeyWord key;
    std::uint16_t toChoice, toFirstRow;
    bool pageMode = true;
    std::uint8_t columns = 1;
    std::uint16_t count = 20;
  };
  const Case cases[] = {
      {4, 1, kKeyDown, 5, 2},      // bottom screen row: one row scrolled
      {20, 17, kKeyDown, 20, 17},  // the very end: no wrap
      {1, 1, kKeyUp, 1, 1},        // the very start: no wrap
      {2, 2, kKeyUp, 1, 1},
      {1, 1, kKeyPgDn, 5, 2},  // V rows down, on the bottom row
      {3, 1, kKeyPgDn, 7, 4},
      {18, 1, kKeyPgDn, 20, 17},   // stops at the last scroll position
      {17, 17, kKeyPgDn, 20, 17},  // last position: to the bottom row
      {20, 17, kKeyPgDn, 20, 17},  // and no further
      {7, 4, kKeyPgUp, 3, 3},      // V rows up, on the top row
      {3, 1, kKeyPgUp, 1, 1},
      {3, 1, kKeyPgDn, 7, 5, false},  // without page mode the row on the screen stays
      {4, 1, kKeyRight, 5, 2},        // bottom row, one column: the next row, scrolled
      {5, 2, kKeyLeft, 4, 2},         // not the top row: the row above
      {2, 2, kKeyLeft, 1, 1},         // top row: scrolled back
      {1, 1, kKeyLeft, 1, 1},
      {9, 6, kKeyEnd, 20, 17},
      {12, 9, kKeyHome, 1, 1},
      // 40 items in 4 columns of 10 rows, 4 of them visible.
      {3, 3, kKeyLeft, 32, 2, true, 4, 40},   // top row, first column: last column, scrolled
      {36, 3, kKeyRight, 7, 4, true, 4, 40},  // bottom row, last column: first column, scrolled
      {11, 1, kKeyUp, 11, 1, true, 4, 40},    // top of the list: no wrap into column 1
      {20, 7, kKeyDown, 20, 7, true, 4, 40},  // bottom of the list: no wrap into column 3
      {1, 1, kKeyEnd, 40, 7, true, 4, 40},
      {38, 33, kKeyF1, 38, 5, true, 4, 40},  // a first row past T counts within a column
  };
  for (const Case& c : cases) {
    HeadlessConsole run({c.key, kKeyEsc});
    tui::Screen on(run);
    on.Buffer() = screen.Buffer();
    tui::PickOptions options;
    options.pageMode = c.pageMode;
    options.columns = c.columns;
    OwnBox own(on);
    const std::optional<tui::PickResult> ran =
        Numbered(on, c.count, options).Run(own.box, false, c.choice, c.firstRow);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->choice, c.toChoice) << c.choice << " key " << c.key;
    EXPECT_EQ(ran->firstRow, c.toFirstRow) << c.choice << " key " << c.key;
    // The first visible row is the one drawn at the top.
    EXPECT_EQ(RowText(run.Presented()[1], kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3),
              Padded(NumberedItem(c.toFirstRow), 3));
  }
}

TEST_F(PickListTest, ScrollIndicatorShowsTheArrowsInTheBottomFrameLine) {
  console.AddKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnd, kKeyDown, kKeyHome, kKeyEsc});
  const std::optional<tui::PickResult> picked =
      Numbered(screen, 20).PickFrom(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, true, "", 1);
  ASSERT_TRUE(picked);
  auto bottom = [&](int read) {
    return RowText(console.Presented()[read], kBoxBottom, kBoxLeft, kBoxRight);
  };
  // Inner width 18: the thirteen-character form, ending one column before the corner.
  EXPECT_EQ(bottom(0), "╘════  ↓ for more ═╛");
  EXPECT_EQ(bottom(3), "╘════  ↓ for more ═╛");  // highlight on the bottom row, nothing scrolled
  EXPECT_EQ(bottom(4), "╘════ ↑↓ for more ═╛");  // row 1 scrolled away
  EXPECT_EQ(bottom(5), "╘════ ↑  for more ═╛");  // the last row is visible
  EXPECT_EQ(bottom(6), "╘════ ↑  for more ═╛");  // Down at the end: nothing
  EXPECT_EQ(bottom(7), "╘════  ↓ for more ═╛");
  EXPECT_EQ(RowText(console.Presented()[5], kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3), "i17");
  EXPECT_EQ(RowAttrs(console.Presented()[0], kBoxBottom, kLegend, kBoxLeft, kBoxRight),
            "ffffffffffffffffffff");
  EXPECT_EQ(picked->choice, 1);
}

TEST_F(PickListTest, ScrollIndicatorFormFollowsTheInnerWidth) {
  struct Case {
    int right;
    const char* bottomRow;
  };
  const Case cases[] = {
      {16, "╘═════╛"},            // inner width 5: none
      {17, "╘═  ↓ ═╛"},           // 6: the four-character form
      {25, "╘═════════  ↓ ═╛"},   // 14: still four
      {26, "╘═  ↓ for more ═╛"},  // 15: thirteen
  };
  for (const Case& c : cases) {
    HeadlessConsole run({kKeyEsc});
    tui::Screen on(run);
    on.Buffer() = screen.Buffer();
    OwnBox own(on, c.right);
    ASSERT_TRUE(Numbered(on, 20).Run(own.box, false, 1, 1));
    EXPECT_EQ(RowText(run.Presented()[0], kBoxBottom, kBoxLeft, c.right), c.bottomRow) << c.right;
    // On leaving, the indicator gives way to the box's own frame characters.
    EXPECT_EQ(RowText(on.Buffer(), kBoxBottom, kBoxLeft, c.right),
              "╘" + Repeated("═", c.right - kBoxLeft - 1) + "╛")
        << c.right;
  }
}

TEST_F(PickListTest, LeavingARunKeepsOrRemovesTheHighlightAndPutsBackTheCursor) {
  tui::FrameChars = {'+', '+', '+', '+', '-', '|'};  // the box copies these
  OwnBox own(screen);
  tui::FrameChars = tui::kDefaultFrameChars;
  screen.NormalCursor();
  screen.Buffer().cursorColumn = 3;
  screen.Buffer().cursorRow = 20;
  console.AddKeys({kKeyDown, kKeyEsc, kKeyDown, kKeyEsc});

  tui::PickList list = Numbered(screen, 20);
  std::optional<tui::PickResult> ran = list.Run(own.box, false, 1, 1);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->choice, 2);
  EXPECT_EQ(HighlightedText(screen.Buffer()), Padded("i2", 18));  // left in place
  EXPECT_EQ(RowText(screen.Buffer(), kBoxBottom, kBoxLeft, kBoxRight), "+------------------+");
  EXPECT_EQ(RowAttrs(screen.Buffer(), kBoxBottom, kLegend, kBoxLeft + 5, kBoxRight - 1),
            "ffffffffffffff");
  const auto expectCursorBack = [&] {
    EXPECT_EQ(screen.Buffer().cursorShape, platform::CursorShape::Underline);
    EXPECT_EQ(screen.Buffer().cursorColumn, 3);
    EXPECT_EQ(screen.Buffer().cursorRow, 20);
  };
  expectCursorBack();

  ran = list.Run(own.box, true, ran->choice, ran->firstRow);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->choice, 3);
  EXPECT_EQ(HighlightedText(screen.Buffer()), "");  // unhighlighted at the end
  EXPECT_EQ(RowText(screen.Buffer(), kBoxTop + 3, kBoxLeft + 1, kBoxLeft + 2), "i3");

  // Also when the headless console ends the run by throwing, its keys used up.
  EXPECT_THROW(list.Run(own.box, true, 3, 1), platform::ScriptExhausted);
  expectCursorBack();
}

TEST_F(PickListTest, InitialPositionComesFromTheChoice) {
  struct Case {
    std::uint16_t choice;
    std::uint16_t highlighted;
    int row;  // screen row of the highlight
    const char* topItem;
  };
  const Case cases[] = {
      {0, 1, kBoxTop + 1, "i1 "},   {21, 1, kBoxTop + 1, "i1 "},  // above N
      {4, 4, kBoxTop + 4, "i1 "},                                 // on the first screen
      {5, 5, kBoxTop + 4, "i2 "},                                 // just beyond it
      {12, 12, kBoxTop + 4, "i9 "},  // beyond it: its row at the bottom
      {20, 20, kBoxTop + 4, "i17"},
  };
  for (const Case& c : cases) {
    HeadlessConsole run({kKeyEnter});
    tui::Screen on(run);
    on.Buffer() = screen.Buffer();
    const std::optional<tui::PickResult> picked =
        Numbered(on, 20).PickFrom(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, true, "", c.choice);
    ASSERT_TRUE(picked);
    const ScreenBuffer& s = run.Presented()[0];
    EXPECT_EQ(picked->choice, c.highlighted) << c.choice;
    EXPECT_EQ(picked->command, tui::kSelect);
    EXPECT_EQ(s.At(kBoxLeft + 1, c.row).attr, kHigh) << c.choice;
    EXPECT_EQ(RowText(s, kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3), c.topItem) << c.choice;
  }
}

TEST_F(PickListTest, DrawDrawsWithoutReadingKeys) {
  OwnBox own(screen);
  Numbered(screen, 20).Draw(own.box, 6, 5);
  EXPECT_EQ(RowText(screen.Buffer(), kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3), "i5 ");
  EXPECT_EQ(HighlightedText(screen.Buffer()), Padded("i6", 18));
  EXPECT_EQ(screen.Buffer().cursorColumn, kBoxLeft + 1);
  EXPECT_EQ(screen.Buffer().cursorRow, kBoxTop + 2);
  EXPECT_EQ(RowText(screen.Buffer(), kBoxBottom, kBoxLeft, kBoxRight), "╘════ ↑↓ for more ═╛");
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(PickListTest, ExitKeysEndTheListWithTheirCommands) {
  const auto pickKeys = tui::PickKeyTable;
  const tui::PickExitKey exits[] = {{tui::kExit4, 1, kKeyF2, 0},
                                    {tui::kExit2, 1, kKeyF1, 0}};  // over F1's own binding
  console.AddKeys({kKeyDown, kKeyF2, kKeyRight, kKeyF1});
  std::optional<tui::PickResult> picked = PickNine(screen, 1, exits);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->command, tui::kExit4);
  EXPECT_EQ(picked->choice, 2);
  picked = PickNine(screen, 1, exits);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->command, tui::kExit2);
  EXPECT_EQ(picked->choice, 4);
  EXPECT_EQ(tui::PickKeyTable, pickKeys);  // the shared table is untouched

  // A sequence that begins bound ones cannot be an exit key: the list does
  // not run, shows nothing and reads nothing.
  const ScreenBuffer before = screen.Buffer();
  const tui::PickExitKey prefix[] = {{tui::kExit1, 1, CtrlKey('Q'), 0}};
  tui::PickOptions options;
  tui::PickList list(screen, NumberedItem, 9, kColours, options, prefix);
  EXPECT_FALSE(list.KeysBound());
  EXPECT_FALSE(list.PickFrom(1, 1, 42, 14, true, "", 1));
  EXPECT_EQ(screen.Buffer(), before);
  EXPECT_EQ(console.KeysRead(), 4);
}

std::string FruitItem(std::uint16_t item) {
  static const char* const kFruit[] = {" apple", " banana", " blueberry", " cherry"};
  return kFruit[item - 1];
}

TEST_F(PickListTest, LetterSearchWhenSwitchedOn) {
  tui::PickOptions options;
  options.letterSearch = true;
  console.AddKeys({'b', 'B', 'c', 'a', 'z', kKeyEsc});
  ASSERT_TRUE(
      tui::PickList(screen, FruitItem, 4, kColours, options).PickFrom(1, 1, 20, 10, true, "", 1));
  const char* expected[] = {" apple", " banana", " blueberry", " cherry", " apple", " apple"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(HighlightedText(console.Presented()[k]), Padded(expected[k], 18)) << k;
}

TEST_F(PickListTest, FailuresShowNothingAndHoldMemoryFlat) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  EXPECT_FALSE(Numbered(screen, 0).PickFrom(1, 1, 40, 10, true, "h", 5));
  EXPECT_FALSE(tui::PickList(screen, nullptr, 9, kColours).PickFrom(1, 1, 40, 10, true, "h", 5));
  EXPECT_FALSE(Numbered(screen, 9).PickFrom(1, 1, 40, 2, true, "h", 5));  // no row inside
  {
    // A box not shown, no items, no item text: nothing drawn or run.
    const tui::WindowBox hidden(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, true, true, kNormal,
                                kFrame, kHeader, "");
    Numbered(screen, 9).Draw(hidden, 5, 1);
    EXPECT_FALSE(Numbered(screen, 9).Run(hidden, false, 5, 1));
    EXPECT_EQ(screen.Buffer(), before);
    OwnBox own(screen);
    const ScreenBuffer shown = screen.Buffer();
    EXPECT_FALSE(Numbered(screen, 0).Run(own.box, false, 5, 1));
    EXPECT_FALSE(tui::PickList(screen, nullptr, 9, kColours).Run(own.box, false, 5, 1));
    EXPECT_EQ(screen.Buffer(), shown);
  }
  EXPECT_EQ(console.KeysRead(), 0);
  EXPECT_EQ(screen.Buffer(), before);
  EXPECT_EQ(platform::MemoryInUse(), memory);

  // Raise the memory limit step by step: every attempt that is refused (box
  // record, then the screen beneath) shows nothing and gives everything back.
  console.AddKeys({kKeyEsc});
  int refused = 0;
  bool ran = false;
  for (std::size_t extra = 0; extra < 20000 && !ran; extra += 8) {
    platform::SetMemoryLimit(memory + extra);
    ran = PickNine(screen, 1).has_value();
    if (!ran) {
      ++refused;
      EXPECT_EQ(screen.Buffer(), before) << extra;
      EXPECT_EQ(platform::MemoryInUse(), memory) << extra;
      EXPECT_EQ(console.KeysRead(), 0);
    }
  }
  platform::SetMemoryLimit(SIZE_MAX);
  EXPECT_TRUE(ran);
  EXPECT_GT(refused, 1);
  EXPECT_EQ(screen.Buffer(), before);
  EXPECT_EQ(platform::MemoryInUse(), memory);
}

}  // namespace
