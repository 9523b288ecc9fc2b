/*
 * Runs the colour editor on scripted keys and an in-memory file system, then checks the screens it
 * showed, the shared ColourSet and the bytes of Config.qlm. Keys are queued before each run, and
 * the script must hold one that leaves the editor, or the run ends in ScriptExhausted. AtRead(n)
 * gives the screen as it stood at key read n, counted from 0, so it shows the effect of the n keys
 * before it.
 */
#include "app/colour_editor.h"

#include <gtest/gtest.h>

#include "app/colour_settings.h"
#include "platform/memory_file_system.h"
#include "test_support.h"
#include "tui/scoped_settings.h"

namespace {

using app::ColourSet;
using platform::kKeyAltF1;
using platform::kKeyAltF2;
using platform::kKeyAltF3;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF11;
using platform::kKeyHome;
using platform::kKeyUp;
using platform::RowText;

// Fn, 1 to 10.
constexpr platform::KeyWord F(int n) {
  // Relies on the scan codes of F1 to F10 being consecutive: F(10) is kScanF1 + 9.
  return platform::ExtendedKey(static_cast<std::uint8_t>(platform::kScanF1 + n - 1));
}

class ColourEditorTest : public testsupport::HeadlessScreenTest {
 protected:
  // ColourSet is shared by the whole program, so each test starts it from the defaults.
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, app::kDefaultColours};
  // A missing file reads as empty text here; HasConfig tells the two apart.
  std::string Config() const { return files.FileBytes("Config.qlm").value_or(""); }
  bool HasConfig() const { return files.FileBytes("Config.qlm").has_value(); }
  platform::MemoryFileSystem files;
};

TEST_F(ColourEditorTest, DrawsTheHelpPageAndThePreview) {
  console.AddKeys({kKeyAltF2});
  app::RunColourEditor(screen, files);
  const auto& page = AtRead(0);
  EXPECT_EQ(RowText(page, 1, 1, 72),
            " Press the appropriate  function  key to  change the colour of the Text,");
  EXPECT_EQ(RowText(page, 9, 1, 38), "             BackGround    ForeGround ");
  EXPECT_EQ(RowText(page, 10, 1, 33), "                 ┌────┐    ┌────┐");
  EXPECT_EQ(RowText(page, 11, 1, 33), "        Text     │ F1 │    │ F2 │");
  EXPECT_EQ(RowText(page, 12, 1, 33), "                 └────┘    └────┘");
  // F0 labels the F10 key, which steps the foreground of the unselected word.
  EXPECT_EQ(RowText(page, 23, 1, 33), "  UnSel.Word     │ F9 │    │ F0 │");
  EXPECT_EQ(RowText(page, 24, 1, 33), "                 └────┘    └────┘");
  EXPECT_EQ(RowText(page, 21, 40, 74), " Alt+F1 to EXIT and SAVE (the disk ");
  // At takes the column first and RowText the row first: this is column 40 of row 21, the start of
  // the text checked above.
  EXPECT_EQ(page.At(40, 21).attr, 0x70);
  EXPECT_EQ(page.At(1, 1).attr, 0x0F);
  // The sample box in each colour.
  EXPECT_EQ(RowText(page, 10, 45, 69), "╔═══════ Heading ═══════╗");
  EXPECT_EQ(page.At(45, 10).attr, 0x0E);
  // Column 53 is the blank before "Heading", so the heading colour covers the blank as well as the
  // word.
  EXPECT_EQ(page.At(53, 10).attr, 0x2E);
  EXPECT_EQ(RowText(page, 12, 51, 63), "This is Text.");
  EXPECT_EQ(page.At(51, 12).attr, 0x03);
  EXPECT_EQ(page.At(50, 14).attr, 0x1E);
  EXPECT_EQ(RowText(page, 16, 49, 65), "UnSelected  Word.");
  EXPECT_EQ(page.At(49, 16).attr, 0x0B);
  EXPECT_EQ(RowText(page, 18, 45, 69), "╚═══════════════════════╝");
  EXPECT_EQ(page.At(46, 11).attr, 0x0E);  // the inside takes the frame background
  // Left on a cleared screen in white on black.
  EXPECT_EQ(RowText(screen.Buffer(), 11, 1, 33), std::string(33, ' '));
  EXPECT_EQ(screen.Buffer().At(1, 1).attr, 0x0F);
}

TEST_F(ColourEditorTest, FunctionKeysStepAndWrap) {
  struct Case {
    std::vector<platform::KeyWord> keys;
    std::uint8_t expectedText, expectedUnselected;
  };
  // F1 and F9 step a background, the high digit; F2 and F10 step a foreground, the low one. In the
  // last case 0x0B becomes 0x1B with F9, then 0x1C and 0x1D with F10 twice.
  const Case cases[] = {
      {{F(1)}, 0x13, 0x0B},
      {std::vector<platform::KeyWord>(8, F(1)), 0x03, 0x0B},   // background wraps after 7
      {std::vector<platform::KeyWord>(16, F(2)), 0x03, 0x0B},  // foreground wraps after 15
      {{F(2)}, 0x04, 0x0B},
      {{F(9), F(10), F(10)}, 0x03, 0x1D},
  };
  for (const auto& c : cases) {
    // The Alt+F1 of the case before stored its colours, so each case must go back to the defaults.
    ColourSet = app::kDefaultColours;
    console.AddKeys(c.keys);
    console.AddKeys({kKeyAltF1});
    app::RunColourEditor(screen, files);
    EXPECT_EQ(ColourSet.textColour, c.expectedText);
    EXPECT_EQ(ColourSet.unselectedWordColour, c.expectedUnselected);
    EXPECT_EQ(Config()[0], static_cast<char>(c.expectedText));
  }
}

TEST_F(ColourEditorTest, PreviewFollowsEachStep) {
  console.AddKeys({F(1), F(3), kKeyAltF2});
  app::RunColourEditor(screen, files);
  // Read 1 comes after F1: the text background went from 0 to 1, 0x03 to 0x13.
  EXPECT_EQ(AtRead(1).At(51, 12).attr, 0x13);
  // F3 steps the frame background, 0x0E to 0x1E, and the border and the inside of the box both
  // take it.
  EXPECT_EQ(AtRead(2).At(45, 10).attr, 0x1E);
  EXPECT_EQ(AtRead(2).At(46, 11).attr, 0x1E);
}

TEST_F(ColourEditorTest, AltF1WithTheDefaultsWritesThem) {
  console.AddKeys({kKeyAltF1});
  app::RunColourEditor(screen, files);
  // The order is text, frame, heading, selected word, unselected word; the emphasis colour is not
  // written.
  EXPECT_EQ(Config(), std::string("\x03\x0E\x2E\x1E\x0B"));
}

TEST_F(ColourEditorTest, PackingDropsTheBlinkBit) {
  // 0x9E is the blink bit 0x80 plus background 1 and foreground 14; without that bit it is 0x1E.
  ColourSet.selectedWordColour = 0x9E;
  console.AddKeys({kKeyAltF1});
  app::RunColourEditor(screen, files);
  EXPECT_EQ(ColourSet.selectedWordColour, 0x1E);
  EXPECT_EQ(Config()[3], '\x1E');
}

TEST_F(ColourEditorTest, AltF2LeavesColoursAndFileUnchanged) {
  ColourSet.selectedWordColour = 0x9E;
  console.AddKeys({F(1), F(2), F(8), kKeyAltF2});
  app::RunColourEditor(screen, files);
  EXPECT_EQ(ColourSet.textColour, 0x03);
  // The blink bit is still there, so leaving with Alt+F2 does not store even the repacked value of
  // a colour.
  EXPECT_EQ(ColourSet.selectedWordColour, 0x9E);
  EXPECT_FALSE(HasConfig());
}

TEST_F(ColourEditorTest, OtherKeysDoNothing) {
  // Esc, Enter, letters and extended keys other than F1-F10, Alt+F1, Alt+F2.
  console.AddKeys({kKeyEsc, kKeyEnter, 'a', 'Q', kKeyUp, kKeyHome, kKeyAltF3, kKeyF11});
  // None of these keys leaves the editor, so it asks for one more than the script holds, and that
  // exception ends the run.
  EXPECT_THROW(app::RunColourEditor(screen, files), platform::ScriptExhausted);
  EXPECT_EQ(ColourSet.textColour, 0x03);
  EXPECT_FALSE(HasConfig());
  const auto& last = console.Presented().back();
  EXPECT_EQ(RowText(last, 11, 1, 33), "        Text     │ F1 │    │ F2 │");
  EXPECT_EQ(last.At(51, 12).attr, 0x03);
}

TEST_F(ColourEditorTest, KeyAfterEscCountsAsAltForTerminalsThatTakeAltF1AndAltF2) {
  console.AddKeys({F(1), kKeyEsc, F(1)});  // Esc then F1: save
  app::RunColourEditor(screen, files);
  EXPECT_EQ(ColourSet.textColour, 0x13);
  EXPECT_EQ(Config()[0], '\x13');

  // This run starts from the 0x13 saved above; its F1 makes 0x23 in the editor only, and neither
  // ColourSet nor the file takes it.
  console.AddKeys({F(1), kKeyEsc, F(2)});  // Esc then F2: leave without saving
  app::RunColourEditor(screen, files);
  EXPECT_EQ(ColourSet.textColour, 0x13);
  EXPECT_EQ(Config()[0], '\x13');

  // Esc then a character cancels it: the F1 after that is a plain F1 again.
  console.AddKeys({kKeyEsc, 'x', F(1), kKeyAltF2});
  app::RunColourEditor(screen, files);
  EXPECT_EQ(ColourSet.textColour, 0x13);
}

}  // namespace
