/*
 * Runs the instructions screen on a headless console and compares cells, colours and cursor at two
 * moments: when it waits for a key, and after it returns. Keys are queued before the call because
 * the wait happens inside it. A second test leaves no memory to spare and follows the refusal
 * through to the exception that ends the program.
 */
#include "app/instructions.h"

#include <gtest/gtest.h>

#include "app/colour_settings.h"
#include "app/program_end.h"
#include "platform/memory_service.h"
#include "test_support.h"
#include "tui/scoped_settings.h"

namespace {

using platform::kKeyPgDn;
using platform::RowText;

class InstructionsTest : public testsupport::HeadlessScreenTest {
 protected:
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, app::kDefaultColours};
};

TEST_F(InstructionsTest, ShowsTheGuideInADoubleFramedWindowUntilAKey) {
  app::ColourSet.textColour = 0x97;  // bit 7: a bright background here, not blinking
  console.AddKeys({kKeyPgDn});       // an extended key, taken whole
  app::ShowInstructions(screen);
  // A fatal check, because the snapshot taken next is that of the first key read.
  ASSERT_EQ(console.KeysRead(), 1);
  const auto& shown = AtRead(0);
  EXPECT_EQ(RowText(shown, 1, 1, 3), "╔══");
  EXPECT_EQ(RowText(shown, 1, 30, 50), "═ Using the Program.═");
  EXPECT_EQ(RowText(shown, 25, 79, 80), "═╝");
  EXPECT_EQ(RowText(shown, 3, 2, 75),
            "    *   Using the arrow keys highlight the act and scene you wish to view.");
  EXPECT_EQ(RowText(shown, 23, 2, 54), "                           PRESS ANY KEY TO CONTINUE.");
  EXPECT_EQ(RowText(shown, 24, 2, 79), std::string(78, ' '));
  EXPECT_EQ(shown.At(1, 1).attr, 0x0E);
  // At takes the column first, RowText the row: this is column 32 of row 1, the U of the title
  // that starts at column 30.
  EXPECT_EQ(shown.At(32, 1).attr, 0x2E);
  EXPECT_EQ(shown.At(5, 3).attr, 0x97);
  EXPECT_FALSE(shown.blinkOn);
  EXPECT_EQ(shown.cursorShape, platform::CursorShape::Hidden);

  // Afterwards: a cleared screen in the start-up colours, blinking and the
  // cursor back, and double-line frames from now on.
  const auto& after = screen.Buffer();
  EXPECT_EQ(RowText(after, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(after.At(1, 1).attr, 0x07);
  EXPECT_TRUE(after.blinkOn);
  EXPECT_EQ(after.cursorShape, platform::CursorShape::Underline);
  EXPECT_EQ(tui::FrameChars, tui::kDoubleLineFrameChars);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(InstructionsTest, ShortMemoryEndsWithInsufficientMemory) {
  const std::size_t used = platform::MemoryInUse();
  // A limit equal to present use leaves no room for a further counted allocation.
  platform::SetMemoryLimit(used);
  try {
    const app::EndOrGoOn end = app::ShowInstructions(screen);
    EXPECT_TRUE(end) << "the program should end";
    if (end) app::EndProgram(screen, *end);
  } catch (const platform::ProgramEnded& end) {
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_TRUE(end.keepScreenText);
    EXPECT_EQ(end.message, "playreader: not enough memory for the instructions screen");
  }
  // The checks above are non-fatal, so the limit is lifted even when one fails.
  platform::SetMemoryLimit(SIZE_MAX);
  EXPECT_EQ(RowText(screen.Buffer(), 1, 1, 20), "Insufficient Memory ");
  EXPECT_EQ(platform::MemoryInUse(), used);
}

}  // namespace
