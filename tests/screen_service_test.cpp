/*
 * Drives a Screen over a headless console and compares the cells, attributes, cursor and keys it
 * leaves with exact values. Text reaches the buffer through the current window and cursor, through
 * window-relative writes or straight by screen position. Window boxes go on top and must give back
 * what they covered. Positions start at 1, but their order differs: RowText takes the row, then
 * the first and last column, while At takes the column, then the row.
 */
#include "tui/screen_service.h"

#include <gtest/gtest.h>

#include "platform/memory_service.h"
#include "test_support.h"
#include "tui/window_box.h"

namespace {

using platform::kKeyAltF1;
using platform::kKeyF1;
using platform::RowText;

using ScreenServiceTest = testsupport::HeadlessScreenTest;

TEST_F(ScreenServiceTest, ColoursFollowThePcRules) {
  struct Case {
    int back, text;
    std::uint8_t attr;
  };
  // The attribute is (back AND 7) * 16 + text, with the blink bit for text colours from 16. Back 9
  // gives 1, hence 0x13; back 2 with text 30 gives 0x20 + 0x0E + 0x80 = 0xAE. The last case must
  // follow the blinking one, or it would not show the bit being cleared.
  const Case cases[] = {
      {0, 15, 0x0F},      {1, 14, 0x1E}, {7, 0, 0x70}, {9, 3, 0x13},  // background AND 7
      {2, 16 + 14, 0xAE},                                             // 16 or more: blink bit
      {2, 14, 0x2E},                                                  // below 16 clears it again
  };
  for (const auto& c : cases) {
    screen.SetBackColour(c.back);
    screen.SetTextColour(c.text);
    EXPECT_EQ(screen.CurrentAttr(), c.attr) << c.back << "/" << c.text;
  }
  screen.NormalColours();
  EXPECT_EQ(screen.CurrentAttr(), 0x07);
}

TEST_F(ScreenServiceTest, TextOutputWrapsAndScrollsInsideTheWindow) {
  screen.SetTextWindow(11, 3, 15, 4);  // 5 columns, 2 rows
  screen.SetTextColour(14);
  screen.ClearScreen();
  screen.WriteText("abcdefg");  // wraps after "abcde"
  EXPECT_EQ(RowText(screen.Buffer(), 3, 11, 15), "abcde");
  EXPECT_EQ(RowText(screen.Buffer(), 4, 11, 15), "fg   ");
  // The cursor is on the bottom row, so this line end scrolls too and "fg" moves up to row 3. The
  // next call writes "xy" on row 4 and scrolls again, which drops "fg".
  screen.WriteLine();
  screen.WriteLine("xy");  // the bottom line end scrolls the window
  EXPECT_EQ(RowText(screen.Buffer(), 3, 11, 15), "xy   ");
  EXPECT_EQ(RowText(screen.Buffer(), 4, 11, 15), "     ");
  EXPECT_EQ(RowText(screen.Buffer(), 3, 10, 10), " ");  // nothing outside the window
  EXPECT_EQ(RowText(screen.Buffer(), 5, 11, 15), "     ");
  EXPECT_EQ(screen.Buffer().At(11, 3).attr, 0x0E);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ScreenServiceTest, InvalidWindowsAndCursorMovesAreIgnored) {
  // This window is the valid one: the second has its left edge beyond its right edge, and the
  // third ends in column 81.
  screen.SetTextWindow(10, 5, 20, 8);
  screen.SetTextWindow(20, 5, 10, 8);
  screen.SetTextWindow(1, 1, 81, 25);
  auto w = screen.CurrentTextWindow();
  EXPECT_EQ(w.left, 10);
  EXPECT_EQ(w.bottom, 8);
  // Relative to the window: column 10 + 3 - 1 = 12, row 5 + 2 - 1 = 6. The window is 11 columns
  // wide, so column 12 of the next call lies outside it.
  screen.MoveCursor(3, 2);
  screen.MoveCursor(12, 1);  // outside: ignored
  EXPECT_EQ(screen.Buffer().cursorColumn, 12);
  EXPECT_EQ(screen.Buffer().cursorRow, 6);
}

TEST_F(ScreenServiceTest, WriteAtRunsOnIntoTheNextRowAndStopsAtTheScreenEnd) {
  screen.WriteAt("abc", 1, 79, 0x1E);
  EXPECT_EQ(RowText(screen.Buffer(), 1, 79, 80), "ab");
  EXPECT_EQ(RowText(screen.Buffer(), 2, 1, 1), "c");
  screen.WriteAt("xyz", 25, 79, 0x1E);  // no cell past the last
  EXPECT_EQ(RowText(screen.Buffer(), 25, 79, 80), "xy");
}

TEST_F(ScreenServiceTest, WriteInWindowIsRelativeAndCutAtTheRightEdge) {
  screen.SetTextWindow(5, 5, 9, 6);
  // Window row 2, column 3 is screen row 6, column 7, which leaves columns 7 to 9 for the text.
  screen.WriteInWindow("abcdefgh", 2, 3, 0x4F);
  EXPECT_EQ(RowText(screen.Buffer(), 6, 5, 10), "  abc ");
  screen.WriteInWindow("zz", 3, 1, 0x4F);  // below the window: nothing
  EXPECT_EQ(RowText(screen.Buffer(), 7, 5, 9), "     ");
  EXPECT_EQ(screen.Buffer().At(7, 6).attr, 0x4F);
  platform::HeadlessConsole monochrome;  // the monochrome equivalent on a monochrome console
  monochrome.monochrome = true;
  tui::Screen onMonochrome(monochrome);
  onMonochrome.WriteInWindow("d", 2, 1, 0x4F);
  EXPECT_EQ(onMonochrome.Buffer().At(1, 2).attr, 0x70);
}

TEST_F(ScreenServiceTest, FrameHeaderIsCutAndCentred) {
  screen.DrawFrame(1, 1, 10, 3, 0x0E, 0x2E, " Plays Available ");
  // Width 10: the header is cut to 8 and starts at column 1 + (10 - 8) / 2.
  EXPECT_EQ(RowText(screen.Buffer(), 1, 1, 10), "╒ Plays A╕");
  EXPECT_EQ(RowText(screen.Buffer(), 2, 1, 10), "│        │");
  EXPECT_EQ(RowText(screen.Buffer(), 3, 1, 10), "╘════════╛");
  EXPECT_EQ(screen.Buffer().At(2, 1).attr, 0x2E);
  EXPECT_EQ(screen.Buffer().At(1, 1).attr, 0x0E);
  screen.DrawFrame(1, 5, 10, 7, 0x0E, 0x2E, "ab");
  EXPECT_EQ(RowText(screen.Buffer(), 5, 1, 10), "╒═══ab═══╕");
}

TEST_F(ScreenServiceTest, ReadKeyCodeSplitsExtendedKeys) {
  console.AddKeys({kKeyF1, 'a', kKeyAltF1});
  // An extended key takes two reads, first 0 and then its scan code.
  EXPECT_EQ(screen.ReadKeyCode(), 0);
  EXPECT_EQ(screen.ReadKeyCode(), 0x3B);
  EXPECT_EQ(screen.ReadKeyCode(), 'a');
  EXPECT_EQ(screen.ReadKeyCode(), 0);
  // A scan code half left behind comes first, as the whole key.
  EXPECT_EQ(screen.ReadKeyWord(), kKeyAltF1);
  EXPECT_THROW(screen.ReadKeyWord(), platform::ScriptExhausted);
}

TEST_F(ScreenServiceTest, WindowBoxesGiveBackTheScreenBeneathThem) {
  // Each row gets its own letter, so cells put back in the wrong row would show. Row 9 holds 'A' +
  // 9 = 'J', the letter looked for beside the outer box below.
  for (int r = 1; r <= 25; ++r)
    screen.WriteAt(std::string(80, static_cast<char>('A' + r % 26)), r, 1, 0x17);
  screen.SetTextWindow(1, 1, 80, 25);
  screen.MoveCursor(7, 9);
  screen.SetCurrentAttr(0x1F);
  const platform::ScreenBuffer before = screen.Buffer();
  const std::size_t memoryBefore = platform::MemoryInUse();

  {
    // The box is 26 columns wide, so the 7-character header starts (26 - 7) / 2 = 9 columns in.
    tui::WindowBox outer(5, 3, 30, 12, true, true, 0x03, 0x0E, 0x2E, " Outer ");
    ASSERT_TRUE(outer.Show(screen));
    EXPECT_EQ(RowText(screen.Buffer(), 3, 5, 30), "╒════════ Outer ═════════╕");
    EXPECT_EQ(RowText(screen.Buffer(), 4, 5, 8), "│   ");
    EXPECT_EQ(screen.Buffer().At(6, 4).attr, 0x03);
    EXPECT_EQ(screen.CurrentAttr(), 0x03);
    auto w = screen.CurrentTextWindow();
    EXPECT_EQ(w.left, 6);
    EXPECT_EQ(w.bottom, 11);
    screen.WriteText("inside");
    const platform::ScreenBuffer withOuter = screen.Buffer();

    // Set before inner is made, so that inner gets double lines while outer, drawn already, keeps
    // its own.
    tui::FrameChars = tui::kDoubleLineFrameChars;
    {
      tui::WindowBox inner(20, 8, 40, 14, true, false, 0x70, 0x0E, 0x2E, "");
      ASSERT_TRUE(inner.Show(screen));
      EXPECT_EQ(RowText(screen.Buffer(), 8, 20, 21), "╔═");
      EXPECT_EQ(RowText(screen.Buffer(), 9, 31, 32), "JJ");  // not cleared when shown
      EXPECT_EQ(screen.TopWindowBox(), &inner);
    }  // hidden when it goes
    EXPECT_EQ(screen.Buffer(), withOuter);
    EXPECT_EQ(screen.TopWindowBox(), &outer);
    outer.Hide();
    EXPECT_EQ(screen.Buffer(), before);
    EXPECT_EQ(screen.CurrentAttr(), 0x1F);
    EXPECT_EQ(screen.TopWindowBox(), nullptr);
    outer.Hide();  // hidden already: nothing
    EXPECT_EQ(screen.Buffer(), before);
  }
  EXPECT_EQ(platform::MemoryInUse(), memoryBefore);
}

TEST_F(ScreenServiceTest, WindowBoxFailsCleanlyWhenMemoryIsShort) {
  const platform::ScreenBuffer before = screen.Buffer();
  const std::size_t used = platform::MemoryInUse();
  // With the limit at what is in use already, the box cannot get memory of its own.
  platform::SetMemoryLimit(used);
  {
    tui::WindowBox refused(1, 1, 80, 25, true, true, 3, 14, 46, "x");
    EXPECT_FALSE(refused.Created());
    EXPECT_FALSE(refused.Show(screen));
  }
  platform::SetMemoryLimit(SIZE_MAX);
  {
    tui::WindowBox box(1, 1, 80, 25, true, true, 3, 14, 46, "x");
    ASSERT_TRUE(box.Created());
    platform::SetMemoryLimit(platform::MemoryInUse() + 100);  // too little for the screen beneath
    EXPECT_FALSE(box.Show(screen));
    platform::SetMemoryLimit(SIZE_MAX);
    EXPECT_FALSE(box.Shown());
  }
  EXPECT_EQ(screen.Buffer(), before);
  EXPECT_EQ(screen.TopWindowBox(), nullptr);
  EXPECT_EQ(platform::MemoryInUse(), used);
  // Not wholly on the screen: no box.
  EXPECT_FALSE(tui::WindowBox(0, 1, 10, 5, true, true, 3, 14, 46, "").Created());
  EXPECT_FALSE(tui::WindowBox(70, 20, 81, 25, true, true, 3, 14, 46, "").Created());
}

TEST_F(ScreenServiceTest, SmallBoxesAreNotFramed) {
  // Two columns leave no room inside a frame, so the frame asked for is dropped, but the area is
  // still cleared in the box's attribute.
  tui::WindowBox box(10, 10, 11, 12, true, true, 0x30, 0x0E, 0x2E, "h");
  EXPECT_FALSE(box.Info().framed);
  ASSERT_TRUE(box.Show(screen));
  EXPECT_EQ(RowText(screen.Buffer(), 10, 10, 11), "  ");
  EXPECT_EQ(screen.Buffer().At(10, 10).attr, 0x30);
}

}  // namespace
