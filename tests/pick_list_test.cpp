#include "tui/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/memory_service.h"
#include "test_support.h"
#include "tui/window_box.h"

namespace {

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
    tui::InitPickList();
    tui::ResetPickKeyTable();
    testsupport::FillRowsWithLetters(screen, 'A');
  }
  void TearDown() override {
    tui::ResetPickKeyTable();
    tui::InitPickList();
    platform::SetMemoryLimit(SIZE_MAX);
  }
};

// Nine items in four columns, in a window with room for twelve rows: the
// box from column 1 to 42 shrinks to three rows; columns are 10 wide.
bool PickNine(tui::Screen& screen, std::uint16_t& choice) {
  tui::PickColumns = 4;
  return tui::PickFromList(screen, NumberedItem, 9, 1, 1, 42, 14, true, kColours, " Head ", choice);
}

TEST_F(PickListTest, NineItemsFillThreeColumnsOfThreeRows) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  console.AddKeys({kKeyRight, kKeyRight, kKeyRight, kKeyEnd, kKeyEsc});
  std::uint16_t choice = 1;
  ASSERT_TRUE(PickNine(screen, choice));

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
  EXPECT_EQ(tui::PickCommand, tui::kQuit);
  EXPECT_EQ(choice, 9);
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
      {5, kKeyF1, 5},     // no help hook
      {5, 'x', 5},        // letter search off
      {5, 20, 5},         // Ctrl+T: unbound
      {5, kKeyF2, 5},     // unbound extended key
  };
  for (const Case& c : cases) {
    HeadlessConsole run({c.key, kKeyEsc});
    tui::Screen on(run);
    on.Buffer() = screen.Buffer();
    std::uint16_t choice = c.from;
    ASSERT_TRUE(PickNine(on, choice));
    EXPECT_EQ(choice, c.to) << c.from << " key " << c.key;
    EXPECT_EQ(tui::PickCommand, tui::kQuit);
    // Only the new cell is highlighted after the move.
    EXPECT_EQ(HighlightedText(run.Presented()[1]), Padded(NumberedItem(c.to), 10))
        << c.from << " key " << c.key;
  }
}

// Twenty items in one column, in a box with four inner rows.
constexpr int kBoxLeft = 10, kBoxTop = 2, kBoxRight = 29, kBoxBottom = 7;

struct OwnBox {
  explicit OwnBox(tui::Screen& on, int right = kBoxRight) : screen(on) {
    EXPECT_TRUE(tui::CreateWindowBox(box, kBoxLeft, kBoxTop, right, kBoxBottom, true, true, false,
                                     kNormal, kFrame, kHeader, ""));
  }
  ~OwnBox() {
    if (screen.TopWindowBox() == box) tui::HideTopWindowBox(screen);
    tui::FreeWindowBox(box);
  }
  tui::Screen& screen;
  tui::WindowBox* box = nullptr;
};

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
    tui::PickPageMode = c.pageMode;
    tui::PickColumns = c.columns;
    OwnBox own(on);
    std::uint16_t choice = c.choice, firstRow = c.firstRow;
    tui::RunPickList(on, own.box, NumberedItem, c.count, kColours, false, choice, firstRow);
    EXPECT_EQ(choice, c.toChoice) << c.choice << " key " << c.key;
    EXPECT_EQ(firstRow, c.toFirstRow) << c.choice << " key " << c.key;
    // The first visible row is the one drawn at the top.
    EXPECT_EQ(RowText(run.Presented()[1], kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3),
              Padded(NumberedItem(c.toFirstRow), 3));
  }
  tui::PickPageMode = true;
  tui::PickColumns = 1;
}

TEST_F(PickListTest, ScrollIndicatorShowsTheArrowsInTheBottomFrameLine) {
  console.AddKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnd, kKeyDown, kKeyHome, kKeyEsc});
  std::uint16_t choice = 1;
  ASSERT_TRUE(tui::PickFromList(screen, NumberedItem, 20, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom,
                                true, kColours, "", choice));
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
  EXPECT_EQ(choice, 1);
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
    std::uint16_t choice = 1, firstRow = 1;
    tui::RunPickList(on, own.box, NumberedItem, 20, kColours, false, choice, firstRow);
    EXPECT_EQ(RowText(run.Presented()[0], kBoxBottom, kBoxLeft, c.right), c.bottomRow) << c.right;
    // On leaving, the indicator gives way to the box's own frame characters.
    EXPECT_EQ(RowText(on.Buffer(), kBoxBottom, kBoxLeft, c.right),
              "╘" + Repeated("═", c.right - kBoxLeft - 1) + "╛")
        << c.right;
  }
}

TEST_F(PickListTest, LeavingRunPickListKeepsOrRemovesTheHighlightAndPutsBackTheCursor) {
  tui::FrameChars = {'+', '+', '+', '+', '-', '|'};  // the box copies these
  OwnBox own(screen);
  tui::FrameChars = tui::kDefaultFrameChars;
  ASSERT_TRUE(tui::ShowWindowBox(screen, own.box));
  screen.NormalCursor();
  screen.Buffer().cursorColumn = 3;
  screen.Buffer().cursorRow = 20;
  tui::BreakCheck = true;
  console.AddKeys({kKeyDown, kKeyEsc, kKeyDown, kKeyEsc});

  std::uint16_t choice = 1, firstRow = 1;
  tui::RunPickList(screen, own.box, NumberedItem, 20, kColours, false, choice, firstRow);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(HighlightedText(screen.Buffer()), Padded("i2", 18));  // left in place
  EXPECT_EQ(RowText(screen.Buffer(), kBoxBottom, kBoxLeft, kBoxRight), "+------------------+");
  EXPECT_EQ(RowAttrs(screen.Buffer(), kBoxBottom, kLegend, kBoxLeft + 5, kBoxRight - 1),
            "ffffffffffffff");
  const auto expectCursorAndBreakCheckBack = [&] {
    EXPECT_EQ(screen.Buffer().cursorShape, platform::CursorShape::Underline);
    EXPECT_EQ(screen.Buffer().cursorColumn, 3);
    EXPECT_EQ(screen.Buffer().cursorRow, 20);
    EXPECT_TRUE(tui::BreakCheck);
  };
  expectCursorAndBreakCheckBack();

  tui::RunPickList(screen, own.box, NumberedItem, 20, kColours, true, choice, firstRow);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(HighlightedText(screen.Buffer()), "");  // unhighlighted at the end
  EXPECT_EQ(RowText(screen.Buffer(), kBoxTop + 3, kBoxLeft + 1, kBoxLeft + 2), "i3");

  // Also when the headless console ends the run by throwing, its keys used up.
  EXPECT_THROW(
      tui::RunPickList(screen, own.box, NumberedItem, 20, kColours, true, choice, firstRow),
      platform::ScriptExhausted);
  expectCursorAndBreakCheckBack();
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
    std::uint16_t choice = c.choice;
    ASSERT_TRUE(tui::PickFromList(on, NumberedItem, 20, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom,
                                  true, kColours, "", choice));
    const ScreenBuffer& s = run.Presented()[0];
    EXPECT_EQ(choice, c.highlighted) << c.choice;
    EXPECT_EQ(tui::PickCommand, tui::kSelect);
    EXPECT_EQ(s.At(kBoxLeft + 1, c.row).attr, kHigh) << c.choice;
    EXPECT_EQ(RowText(s, kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3), c.topItem) << c.choice;
  }
}

TEST_F(PickListTest, DrawPickListDrawsWithoutReadingKeys) {
  OwnBox own(screen);
  tui::DrawPickList(screen, own.box, NumberedItem, 20, kColours, 6, 5);
  EXPECT_EQ(screen.TopWindowBox(), own.box);  // shown by the call
  EXPECT_EQ(RowText(screen.Buffer(), kBoxTop + 1, kBoxLeft + 1, kBoxLeft + 3), "i5 ");
  EXPECT_EQ(HighlightedText(screen.Buffer()), Padded("i6", 18));
  EXPECT_EQ(screen.Buffer().cursorColumn, kBoxLeft + 1);
  EXPECT_EQ(screen.Buffer().cursorRow, kBoxTop + 2);
  EXPECT_EQ(RowText(screen.Buffer(), kBoxBottom, kBoxLeft, kBoxRight), "╘════ ↑↓ for more ═╛");
  EXPECT_EQ(console.KeysRead(), 0);
}

TEST_F(PickListTest, ARebindExitCommandEndsTheList) {
  ASSERT_TRUE(tui::RebindPickKey(17, 1, kKeyF2, 0));
  console.AddKeys({kKeyDown, kKeyF2});
  std::uint16_t choice = 1;
  EXPECT_TRUE(PickNine(screen, choice));
  EXPECT_EQ(tui::PickCommand, 17);
  EXPECT_EQ(choice, 2);
}

// The help hook changes settings and runs a list of its own while the first
// one is suspended.
int helpCalls = 0;
tui::Screen* nestedOn = nullptr;
void NestedListOnHelp(std::uint16_t) {
  ++helpCalls;
  tui::PickColumns = 1;
  tui::PickScrollIndicator = false;
  std::uint16_t choice = 3;
  EXPECT_TRUE(
      tui::PickFromList(*nestedOn, NumberedItem, 5, 50, 10, 60, 20, true, kColours, "", choice));
  EXPECT_EQ(choice, 4);
}

TEST_F(PickListTest, SettingsAndTheSuspendedListSurviveANestedList) {
  tui::PickHelpHook = NestedListOnHelp;
  tui::PickMaximumRows = 50;
  helpCalls = 0;
  nestedOn = &screen;
  console.AddKeys({kKeyF1, kKeyDown, kKeyEsc, kKeyRight, kKeyEsc});
  std::uint16_t choice = 1;
  ASSERT_TRUE(PickNine(screen, choice));
  EXPECT_EQ(helpCalls, 1);
  // Right in four columns: item 4. In the nested list's single column it would be item 2.
  EXPECT_EQ(choice, 4);
  EXPECT_EQ(HighlightedText(console.Presented()[4]), Padded("i4", 10));
  EXPECT_EQ(tui::PickColumns, 4);
  EXPECT_EQ(tui::PickMaximumRows, 50);
  EXPECT_TRUE(tui::PickScrollIndicator);
  EXPECT_EQ(tui::PickHelpHook, NestedListOnHelp);
  tui::PickHelpHook = nullptr;
}

std::string FruitItem(std::uint16_t item) {
  static const char* const kFruit[] = {" apple", " banana", " blueberry", " cherry"};
  return kFruit[item - 1];
}

TEST_F(PickListTest, LetterSearchWhenSwitchedOn) {
  tui::PickLetterSearch = true;
  console.AddKeys({'b', 'B', 'c', 'a', 'z', kKeyEsc});
  std::uint16_t choice = 1;
  ASSERT_TRUE(tui::PickFromList(screen, FruitItem, 4, 1, 1, 20, 10, true, kColours, "", choice));
  const char* expected[] = {" apple", " banana", " blueberry", " cherry", " apple", " apple"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(HighlightedText(console.Presented()[k]), Padded(expected[k], 18)) << k;
  tui::PickLetterSearch = false;
}

TEST_F(PickListTest, FailuresShowNothingAndHoldMemoryFlat) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  std::uint16_t choice = 5;
  EXPECT_FALSE(
      tui::PickFromList(screen, NumberedItem, 0, 1, 1, 40, 10, true, kColours, "h", choice));
  EXPECT_FALSE(tui::PickFromList(screen, nullptr, 9, 1, 1, 40, 10, true, kColours, "h", choice));
  EXPECT_FALSE(tui::PickFromList(screen, NumberedItem, 9, 1, 1, 40, 2, true, kColours, "h",
                                 choice));  // no row inside
  std::uint16_t firstRow = 1;
  tui::RunPickList(screen, nullptr, NumberedItem, 9, kColours, false, choice, firstRow);
  tui::DrawPickList(screen, nullptr, NumberedItem, 9, kColours, choice, firstRow);
  {
    OwnBox own(screen);
    tui::RunPickList(screen, own.box, NumberedItem, 0, kColours, false, choice, firstRow);
    tui::RunPickList(screen, own.box, nullptr, 9, kColours, false, choice, firstRow);
    EXPECT_EQ(screen.TopWindowBox(), nullptr);  // not even shown
  }
  EXPECT_EQ(choice, 5);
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
    choice = 1;
    ran = PickNine(screen, choice);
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
