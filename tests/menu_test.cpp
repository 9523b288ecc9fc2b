#include "tui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/memory_service.h"

namespace {

using platform::CtrlKey;
using platform::HeadlessConsole;
using platform::KeyWord;
using platform::kKeyDown;
using platform::kKeyEnd;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyF2;
using platform::kKeyHome;
using platform::kKeyLeft;
using platform::kKeyPgDn;
using platform::kKeyRight;
using platform::kKeyUp;
using platform::RowAttrs;
using platform::RowText;
using platform::Screen;
using platform::ScreenBuffer;

// frameColour, headingColour, textColour, selectedWordColour,
// unselectedWordColour, headingColour, 0, 0: as the main menu passes them.
constexpr std::uint8_t kFrame = 0x1E, kHeading = 0x1A, kText = 0x1F, kSelected = 0x70;
const tui::MenuColours kColours{kFrame, kHeading, kText, kSelected, 0x1B, kHeading, 0, 0};
const platform::AttrLegend kLegend{
    {{kFrame, 'f'}, {kHeading, 'h'}, {kText, 't'}, {kSelected, 'S'}}};

const char kHelpLine[] = "                 Use the ARROW KEYS to Move and RETURN to select";

const std::vector<std::string> kTwelveTitles = {
    "THE SILVER LANTERN",   "THE HARBOUR WALL",  "THE WINTER ORCHARD",        "THE BELL TOWER",
    "THE LAST FERRY",       "THE MILL RACE",     "THE GLASS HOUSE",           "TIDEMARK",
    "THE FOX AND THE HARE", "THE WEAVERS GUILD", "THE KESTREL AND THE CROWN", "FIRST FROST"};

// The main menu's build sequence: keys 1 to n + 3, display positions alike.
tui::Menu* BuildMainMenu(const std::vector<std::string>& titles) {
  const int n = static_cast<int>(titles.size());
  tui::Menu* menu = tui::CreateMenu({}, nullptr);
  tui::OpenMenuBox(27, 3, 1, tui::kMenuVertical, tui::kDoubleLineFrameChars, kColours,
                   " Plays Available ");
  tui::SetMenuBoxRows(n + 2);
  tui::AddMenuEntry("Exit To DOS", 1, 0, 1, kHelpLine);
  for (int i = 1; i <= n; ++i)
    tui::AddMenuEntry(titles[static_cast<std::size_t>(i - 1)], i + 1, 0,
                      static_cast<std::uint32_t>(i + 1), kHelpLine);
  tui::AddMenuEntry("How To Use The Program", n + 2, 0, static_cast<std::uint32_t>(n + 2),
                    kHelpLine);
  tui::AddMenuEntry("Change Colour", n + 3, 0, static_cast<std::uint32_t>(n + 3), kHelpLine);
  tui::CloseMenuBox();
  tui::RestartMenu(menu);
  return menu;
}

// The screen row of the highlighted entry inside the box from column 27, 0 if none.
int HighlightedRow(const ScreenBuffer& s) {
  for (int r = 1; r <= platform::ScreenRows; ++r)
    if (s.At(28, r).attr == kSelected) return r;
  return 0;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetActiveConsole(&console);
    tui::InitScreenService();
    tui::InitMenuService();
    // Something to cover, so that giving it back shows.
    for (int r = 1; r <= platform::ScreenRows; ++r)
      tui::WriteAt(std::string(platform::ScreenColumns, static_cast<char>('a' + r)), r, 1, 0x02);
    Screen().cursorColumn = 5;
    Screen().cursorRow = 22;
  }
  void TearDown() override { platform::SetMemoryLimit(SIZE_MAX); }
  HeadlessConsole console;
};

TEST_F(MenuTest, MainMenuWithOnePlay) {
  const ScreenBuffer before = Screen();
  const std::size_t memory = platform::MemoryInUse();
  console.AddKeys({kKeyEnter});
  tui::Menu* menu = BuildMainMenu({"FIRST FROST"});
  std::uint8_t endKey = 0xFF;
  EXPECT_EQ(tui::RunMenu(menu, endKey), 1u);
  EXPECT_EQ(endKey, kKeyEnter);

  // Columns 27 to 26 + 22 ("How To Use The Program") + 4; rows 3 to 8: the
  // four entries pass the three rows asked for.
  const ScreenBuffer& s = console.Presented()[0];
  EXPECT_EQ(RowText(s, 3, 26, 53), "d╔═══ Plays Available ════╗d");
  EXPECT_EQ(RowText(s, 4, 26, 53), "e║ Exit To DOS            ║e");
  EXPECT_EQ(RowText(s, 5, 26, 53), "f║ FIRST FROST            ║f");
  EXPECT_EQ(RowText(s, 6, 26, 53), "g║ How To Use The Program ║g");
  EXPECT_EQ(RowText(s, 7, 26, 53), "h║ Change Colour          ║h");
  EXPECT_EQ(RowText(s, 8, 26, 53), "i╚════════════════════════╝i");
  EXPECT_EQ(RowText(s, 9, 26, 53), std::string(28, 'j'));
  EXPECT_EQ(RowAttrs(s, 3, kLegend, 27, 52), "ffffhhhhhhhhhhhhhhhhhfffff");
  EXPECT_EQ(RowAttrs(s, 4, kLegend, 27, 52), "fSSSSSSSSSSSSSSSSSSSSSSSSf");
  EXPECT_EQ(RowAttrs(s, 5, kLegend, 27, 52), "fttttttttttttttttttttttttf");
  // The help line fills screen row 1 in the help colour.
  EXPECT_EQ(RowText(s, 1), kHelpLine + std::string(80 - sizeof kHelpLine + 1, ' '));
  EXPECT_EQ(RowAttrs(s, 1, kLegend), std::string(80, 'h'));
  EXPECT_EQ(RowText(s, 2, 1, 3), "ccc");
  EXPECT_EQ(s.cursorShape, platform::CursorShape::Hidden);

  // Cursor as before, the menu still on the screen until hidden.
  EXPECT_EQ(Screen().cursorShape, platform::CursorShape::Underline);
  EXPECT_EQ(Screen().cursorColumn, 5);
  EXPECT_EQ(Screen().cursorRow, 22);
  EXPECT_EQ(RowText(Screen(), 4, 28, 39), " Exit To DOS");
  tui::HideMenu(menu, false);
  EXPECT_EQ(Screen(), before);
  tui::FreeMenu(menu);
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(platform::MemoryInUse(), memory);
}

TEST_F(MenuTest, MainMenuWithTwelvePlays) {
  console.AddKeys({kKeyEsc});
  tui::Menu* menu = BuildMainMenu(kTwelveTitles);
  std::uint8_t endKey = 0;
  EXPECT_EQ(tui::RunMenu(menu, endKey), 1u);
  EXPECT_EQ(endKey, kKeyEsc);
  // Columns 27 to 30 + 25 (the longest title), rows 3 to 19: fifteen entries
  // pass the fourteen rows asked for.
  const ScreenBuffer& s = console.Presented()[0];
  EXPECT_EQ(RowText(s, 3, 26, 27), "d╔");
  EXPECT_EQ(RowText(s, 3, 55, 56), "╗d");
  EXPECT_EQ(RowText(s, 15, 27, 56), "║ THE KESTREL AND THE CROWN ║p");
  EXPECT_EQ(RowText(s, 18, 27, 56), "║ Change Colour             ║s");
  EXPECT_EQ(RowText(s, 19, 26, 27), "t╚");
  EXPECT_EQ(RowText(s, 19, 55, 56), "╝t");
  EXPECT_EQ(RowText(s, 20, 27, 55), std::string(29, 'u'));
  tui::HideMenu(menu, false);
  tui::FreeMenu(menu);
}

TEST_F(MenuTest, KeysMoveTheHighlightRoundTheEntries) {
  tui::Menu* menu = BuildMainMenu(kTwelveTitles);  // entries on rows 4 to 18
  struct Step {
    std::vector<KeyWord> keys;
    int row;  // of the highlight afterwards
  };
  const Step steps[] = {
      {{kKeyUp}, 18},   // from the first entry to the last
      {{kKeyDown}, 4},  // and back round
      {{kKeyDown}, 5},
      {{kKeyEnd}, 18},
      {{kKeyHome}, 4},
      {{CtrlKey('Q'), CtrlKey('C')}, 18},  // Ctrl+Q Ctrl+C: last
      {{CtrlKey('Q'), 'r'}, 4},            // Ctrl+Q R: first
      {{kKeyDown, kKeyDown}, 6},
      {{kKeyLeft}, 6},  // nothing in a single box
      {{kKeyRight}, 6},
      {{kKeyF1}, 6},    // no help hook
      {{'t'}, 6},       // no select letters
      {{kKeyPgDn}, 6},  // not bound in the menu
      {{kKeyUp}, 5},
  };
  for (const Step& step : steps) console.AddKeys(step.keys);
  console.AddKeys({kKeyEsc});
  std::uint8_t endKey = 0;
  EXPECT_EQ(tui::RunMenu(menu, endKey), 2u);  // the first play's key
  EXPECT_EQ(endKey, kKeyEsc);
  int read = 0;
  for (const Step& step : steps) {
    read += static_cast<int>(step.keys.size());
    const ScreenBuffer& s = console.Presented()[static_cast<std::size_t>(read)];
    EXPECT_EQ(HighlightedRow(s), step.row) << "read " << read;
    // The entry left behind is drawn as a normal entry again.
    for (int r = 4; r <= 18; ++r) {
      if (r != step.row) {
        EXPECT_EQ(s.At(28, r).attr, kText) << "read " << read << " row " << r;
      }
    }
  }

  // Run again: the menu is still shown and the highlight where it was; the
  // current entry is drawn again over what the caller wrote there.
  tui::WriteAt("XXXX", 5, 28, 0x02);
  console.AddKeys({kKeyDown, kKeyEnter});
  EXPECT_EQ(tui::RunMenu(menu, endKey), 3u);
  EXPECT_EQ(endKey, kKeyEnter);
  const ScreenBuffer& again = console.Presented()[static_cast<std::size_t>(read) + 1];
  EXPECT_EQ(HighlightedRow(again), 5);
  EXPECT_EQ(RowText(again, 5, 28, 46), " THE SILVER LANTERN");

  // After hiding with restart the next run starts afresh on the first entry.
  tui::HideMenu(menu, true);
  console.AddKeys({kKeyEnter});
  EXPECT_EQ(tui::RunMenu(menu, endKey), 1u);
  tui::HideMenu(menu, false);
  tui::FreeMenu(menu);
}

TEST_F(MenuTest, EndKeyIsTheCharacterOrTheScanCodePlus128) {
  tui::MenuKeySet exitKeys;
  exitKeys.set('x');
  exitKeys.set(0x3C + 128);  // F2
  tui::Menu* menu = tui::CreateMenu(exitKeys, nullptr);
  tui::OpenMenuBox(10, 10, 0, tui::kMenuVertical, tui::kDefaultFrameChars, kColours, "");
  tui::AddMenuEntry("one", 1, 0, 11, "");
  tui::AddMenuEntry("two", 2, 0, 22, "");
  tui::CloseMenuBox();
  tui::RestartMenu(menu);
  console.AddKeys({kKeyDown, 'x', kKeyF2});
  std::uint8_t endKey = 0;
  EXPECT_EQ(tui::RunMenu(menu, endKey), 22u);
  EXPECT_EQ(endKey, 'x');
  EXPECT_EQ(tui::RunMenu(menu, endKey), 22u);
  EXPECT_EQ(endKey, 0x3C + 128);
  tui::HideMenu(menu, false);
  tui::FreeMenu(menu);
}

TEST_F(MenuTest, HeaderAndEntriesAreCutToTheBoxAndTheScreen) {
  const ScreenBuffer before = Screen();
  tui::Menu* menu = tui::CreateMenu({}, nullptr);
  // "ab" makes the box 6 wide: the header is cut to the box width.
  tui::OpenMenuBox(5, 10, 0, tui::kMenuVertical, tui::kDoubleLineFrameChars, kColours,
                   "A very long header");
  tui::AddMenuEntry("ab", 1, 0, 1, "help not shown: no help row");
  tui::CloseMenuBox();
  tui::RestartMenu(menu);
  console.AddKeys({kKeyEsc});
  std::uint8_t endKey = 0;
  EXPECT_EQ(tui::RunMenu(menu, endKey), 1u);
  const ScreenBuffer& s = console.Presented()[0];
  EXPECT_EQ(RowText(s, 10, 4, 11), "kA veryk");
  EXPECT_EQ(RowText(s, 11, 4, 11), "l║ ab ║l");
  EXPECT_EQ(RowText(s, 12, 4, 11), "m╚════╝m");
  EXPECT_EQ(RowText(s, 1), RowText(before, 1));  // no help row
  tui::HideMenu(menu, false);
  EXPECT_EQ(Screen(), before);

  // A box that would pass the right screen edge stops there, and so does its entry.
  tui::FreeMenu(menu);
  menu = tui::CreateMenu({}, nullptr);
  tui::OpenMenuBox(70, 14, 0, tui::kMenuVertical, tui::kDoubleLineFrameChars, kColours, "");
  tui::AddMenuEntry("Long entry name", 1, 0, 2, "");
  tui::CloseMenuBox();
  console.AddKeys({kKeyEsc});
  EXPECT_EQ(tui::RunMenu(menu, endKey), 2u);
  const ScreenBuffer& t = console.Presented()[1];
  EXPECT_EQ(RowText(t, 14, 69, 80), "o╔═════════╗");
  EXPECT_EQ(RowText(t, 15, 69, 80), "p║ Long entr");  // ends at the screen edge
  EXPECT_EQ(RowText(t, 16, 1, 2), "qq");              // nothing ran on into the next row
  EXPECT_EQ(RowText(t, 16, 69, 80), "q╚═════════╝");
  tui::HideMenu(menu, false);
  EXPECT_EQ(Screen(), before);
  tui::FreeMenu(menu);
}

TEST_F(MenuTest, AThousandShowingsHoldMemoryFlat) {
  const ScreenBuffer before = Screen();
  const std::size_t memory = platform::MemoryInUse();
  for (int k = 0; k < 1000; ++k) console.AddKeys({kKeyDown, kKeyEsc});
  for (int k = 0; k < 1000; ++k) {
    tui::Menu* menu = BuildMainMenu(kTwelveTitles);
    ASSERT_NE(menu, nullptr) << k;
    std::uint8_t endKey = 0;
    ASSERT_EQ(tui::RunMenu(menu, endKey), 2u) << k;
    tui::HideMenu(menu, false);
    tui::FreeMenu(menu);
  }
  EXPECT_FALSE(tui::MenuError());
  EXPECT_EQ(platform::MemoryInUse(), memory);
  EXPECT_EQ(Screen(), before);
}

TEST_F(MenuTest, AFailedAllocationSetsTheErrorFlag) {
  const ScreenBuffer before = Screen();
  const std::size_t memory = platform::MemoryInUse();
  console.AddKeys({kKeyEsc});
  // Raise the limit step by step: first the building fails, later only the
  // screen save buffers of the display, at last everything fits.
  int buildFailures = 0, displayFailures = 0;
  bool ran = false;
  for (std::size_t extra = 0; extra < 20000 && !ran; extra += 8) {
    tui::InitMenuService();
    platform::SetMemoryLimit(memory + extra);
    tui::Menu* menu = BuildMainMenu(kTwelveTitles);
    const bool built = !tui::MenuError();
    std::uint8_t endKey = 0xFF;
    const std::uint32_t key = tui::RunMenu(menu, endKey);
    if (tui::MenuError()) {
      EXPECT_EQ(key, 0u) << extra;
      EXPECT_EQ(endKey, 0) << extra;
      EXPECT_EQ(console.KeysRead(), 0) << extra;
      if (built) {
        ++displayFailures;
      } else {
        ++buildFailures;
        EXPECT_EQ(Screen(), before) << extra;  // nothing shown at all
        // Later building calls do nothing either.
        EXPECT_EQ(tui::CreateMenu({}, nullptr), nullptr);
      }
    } else {
      ran = true;
      EXPECT_EQ(key, 1u);
    }
    tui::HideMenu(menu, false);
    EXPECT_EQ(Screen(), before) << extra;
    tui::FreeMenu(menu);
    EXPECT_EQ(platform::MemoryInUse(), memory) << extra;
  }
  EXPECT_TRUE(ran);
  EXPECT_GT(buildFailures, 0);
  EXPECT_GT(displayFailures, 0);
}

TEST_F(MenuTest, AnErrorStopsAMenuBuiltBeforeIt) {
  const ScreenBuffer before = Screen();
  tui::Menu* menu = BuildMainMenu({"FIRST FROST"});
  ASSERT_FALSE(tui::MenuError());
  platform::SetMemoryLimit(platform::MemoryInUse());
  tui::Menu* other = tui::CreateMenu({}, nullptr);
  platform::SetMemoryLimit(SIZE_MAX);
  EXPECT_EQ(other, nullptr);
  EXPECT_TRUE(tui::MenuError());
  console.AddKeys({kKeyEnter});
  std::uint8_t endKey = 0xFF;
  EXPECT_EQ(tui::RunMenu(menu, endKey), 0u);
  EXPECT_EQ(endKey, 0);
  EXPECT_EQ(console.KeysRead(), 0);
  EXPECT_EQ(Screen(), before);
  tui::FreeMenu(menu);
}

TEST_F(MenuTest, NoMenuDoesNothing) {
  std::uint8_t endKey = 0xFF;
  EXPECT_EQ(tui::RunMenu(nullptr, endKey), 0u);
  EXPECT_EQ(endKey, 0);
  tui::HideMenu(nullptr, true);
  tui::RestartMenu(nullptr);
  tui::Menu* none = nullptr;
  tui::FreeMenu(none);
  EXPECT_EQ(console.KeysRead(), 0);
  EXPECT_FALSE(tui::MenuError());
}

}  // namespace
