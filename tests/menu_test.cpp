#include "tui/menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/memory_service.h"
#include "test_support.h"

namespace {

using platform::CtrlKey;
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
using platform::ScreenBuffer;

constexpr std::uint8_t kFrame = 0x1E, kHeading = 0x1A, kText = 0x1F, kSelected = 0x70,
                       kLetter = 0x1C, kHelp = 0x4F;
const tui::MenuColours kColours{kFrame, kHeading, kText, kSelected, kLetter, kHelp};
const platform::AttrLegend kLegend{
    {{kFrame, 'f'}, {kHeading, 'h'}, {kText, 't'}, {kSelected, 'S'}, {kLetter, 'L'}, {kHelp, 'p'}}};

struct Entry {
  const char* name;
  int selectPosition;  // 0: none
  std::uint32_t key;
  const char* help;
};

const std::vector<Entry> kShelves = {
    {"Flour", 0, 101, "Flour: top shelf"},      {"Honey", 0, 102, "Honey: by the window"},
    {"Dried Figs", 0, 103, "Figs: in the tin"}, {"Oats", 0, 104, "Oats: bottom shelf"},
    {"Rice", 0, 105, "Rice: in the jar"},       {"Lentils", 0, 106, "Lentils: behind the rice"},
};

// A menu of one framed box at column 8, row 6, in the single-line frame, with
// its help line on screen row 24: the entries at display positions 1 to n,
// `rows` rows asked for.
std::unique_ptr<tui::Menu> BuildPantryMenu(const std::vector<Entry>& entries, int rows) {
  auto menu = std::make_unique<tui::Menu>(8, 6, 24, tui::kDefaultFrameChars, kColours, " Pantry ");
  menu->SetRows(rows);
  int position = 0;
  for (const Entry& e : entries)
    menu->AddEntry(e.name, ++position, e.selectPosition, e.key, e.help);
  menu->Restart();
  return menu;
}

std::string HelpRow(const std::string& help) { return help + std::string(80 - help.size(), ' '); }

// The screen row of the highlighted entry of the pantry box, 0 if none.
int HighlightedRow(const ScreenBuffer& s) {
  for (int r = 1; r <= platform::ScreenRows; ++r)
    if (s.At(9, r).attr == kSelected) return r;
  return 0;
}

class MenuTest : public testsupport::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    testsupport::FillRowsWithLetters(screen, 'a');
    screen.Buffer().cursorColumn = kCursorColumn;
    screen.Buffer().cursorRow = kCursorRow;
  }
  void TearDown() override { platform::SetMemoryLimit(SIZE_MAX); }

  // Hides and frees the menu; the screen, the cursor as SetUp left it and the
  // memory in use are then as they were before the menu was built.
  void ExpectAllGivenBack(std::unique_ptr<tui::Menu>& menu, const ScreenBuffer& before,
                          std::size_t memory) {
    EXPECT_EQ(screen.Buffer().cursorShape, platform::CursorShape::Underline);
    EXPECT_EQ(screen.Buffer().cursorColumn, kCursorColumn);
    EXPECT_EQ(screen.Buffer().cursorRow, kCursorRow);
    menu->Hide(false);
    EXPECT_EQ(screen.Buffer(), before);
    menu.reset();
    EXPECT_EQ(platform::MemoryInUse(), memory);
  }
  // A run of the menu: its key, with the end key in endKey.
  std::uint32_t Run(tui::Menu& menu, std::uint8_t& endKey) {
    const tui::MenuChoice choice = menu.Run(screen);
    endKey = choice.endKey;
    return choice.key;
  }

  static constexpr int kCursorColumn = 5, kCursorRow = 22;
};

TEST_F(MenuTest, TheBoxGrowsToItsEntriesAndASelectLetterChooses) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  console.AddKeys({'h'});
  auto menu = BuildPantryMenu({{"Flour", 1, 101, "Flour: top shelf"},
                               {"Honey", 1, 102, "Honey: by the window"},
                               {"Dried Figs", 7, 103, ""}},
                              2);
  std::uint8_t endKey = 0xFF;
  EXPECT_EQ(Run(*menu, endKey), 102u);
  EXPECT_EQ(endKey, kKeyEnter);

  // Columns 8 to 7 + 10 ("Dried Figs") + 4; rows 6 to 10: the three entries
  // pass the two rows asked for.
  const ScreenBuffer& s = console.Presented()[0];
  EXPECT_EQ(RowText(s, 5, 7, 22), std::string(16, 'f'));
  EXPECT_EQ(RowText(s, 6, 7, 22), "g╒══ Pantry ══╕g");
  EXPECT_EQ(RowText(s, 7, 7, 22), "h│ Flour      │h");
  EXPECT_EQ(RowText(s, 8, 7, 22), "i│ Honey      │i");
  EXPECT_EQ(RowText(s, 9, 7, 22), "j│ Dried Figs │j");
  EXPECT_EQ(RowText(s, 10, 7, 22), "k╘════════════╛k");
  EXPECT_EQ(RowText(s, 11, 7, 22), std::string(16, 'l'));
  EXPECT_EQ(RowAttrs(s, 6, kLegend, 8, 21), "fffhhhhhhhhfff");
  EXPECT_EQ(RowAttrs(s, 7, kLegend, 8, 21), "fSSSSSSSSSSSSf");
  EXPECT_EQ(RowAttrs(s, 8, kLegend, 8, 21), "ftLttttttttttf");  // H of Honey
  EXPECT_EQ(RowAttrs(s, 9, kLegend, 8, 21), "ftttttttLttttf");  // F of Figs
  // The help line of the highlighted entry fills screen row 24 in its colour.
  EXPECT_EQ(RowText(s, 24), HelpRow("Flour: top shelf"));
  EXPECT_EQ(RowAttrs(s, 24, kLegend), std::string(80, 'p'));
  EXPECT_EQ(RowText(s, 25, 1, 3), "zzz");
  EXPECT_EQ(s.cursorShape, platform::CursorShape::Hidden);
  EXPECT_EQ(s.cursorColumn, 9);
  EXPECT_EQ(s.cursorRow, 7);

  // The typed letter made Honey current before the run ended on it.
  EXPECT_EQ(HighlightedRow(screen.Buffer()), 8);
  EXPECT_EQ(RowAttrs(screen.Buffer(), 7, kLegend, 8, 21), "ftLttttttttttf");
  EXPECT_EQ(RowText(screen.Buffer(), 24), HelpRow("Honey: by the window"));
  // Cursor as before, the menu still on the screen until hidden.
  ExpectAllGivenBack(menu, before, memory);
}

TEST_F(MenuTest, TheBoxKeepsTheRowsAskedForWhenItsEntriesNeedFewer) {
  console.AddKeys({kKeyEsc});
  auto menu = BuildPantryMenu({{"Salt", 0, 201, ""}, {"Pepper", 0, 202, ""}}, 6);
  std::uint8_t endKey = 0;
  EXPECT_EQ(Run(*menu, endKey), 201u);
  EXPECT_EQ(endKey, kKeyEsc);
  // Columns 8 to 7 + 6 ("Pepper") + 4, rows 6 to 11.
  const ScreenBuffer& s = console.Presented()[0];
  EXPECT_EQ(RowText(s, 6, 7, 18), "g╒ Pantry ╕g");
  EXPECT_EQ(RowText(s, 8, 7, 18), "i│ Pepper │i");
  EXPECT_EQ(RowText(s, 9, 7, 18), "j│        │j");
  EXPECT_EQ(RowText(s, 10, 7, 18), "k│        │k");
  EXPECT_EQ(RowText(s, 11, 7, 18), "l╘════════╛l");
  EXPECT_EQ(RowAttrs(s, 10, kLegend, 8, 17), "fttttttttf");
  EXPECT_EQ(RowText(s, 12, 7, 18), std::string(12, 'm'));
  EXPECT_EQ(RowText(s, 24), std::string(80, ' '));  // an empty help text
  menu->Hide(false);
  menu.reset();
}

TEST_F(MenuTest, KeysMoveTheHighlightRoundTheEntries) {
  auto menu = BuildPantryMenu(kShelves, 6);  // entries on rows 7 to 12
  struct Step {
    std::vector<KeyWord> keys;
    int row;  // of the highlight afterwards
  };
  const Step steps[] = {
      {{kKeyUp}, 12},   // from the first entry to the last
      {{kKeyDown}, 7},  // and back round
      {{kKeyDown}, 8},
      {{kKeyEnd}, 12},
      {{kKeyHome}, 7},
      {{CtrlKey('Q'), CtrlKey('C')}, 12},  // Ctrl+Q Ctrl+C: last
      {{CtrlKey('Q'), 'r'}, 7},            // Ctrl+Q R: first
      {{kKeyDown, kKeyDown}, 9},
      {{kKeyLeft}, 9},  // nothing in a single box
      {{kKeyRight}, 9},
      {{kKeyF1}, 9},    // help: nothing in a menu
      {{'t'}, 9},       // no select letters
      {{kKeyPgDn}, 9},  // not bound in the menu
      {{kKeyUp}, 8},
  };
  for (const Step& step : steps) console.AddKeys(step.keys);
  console.AddKeys({kKeyEsc});
  std::uint8_t endKey = 0;
  EXPECT_EQ(Run(*menu, endKey), 102u);  // Honey's key
  EXPECT_EQ(endKey, kKeyEsc);
  int read = 0;
  for (const Step& step : steps) {
    read += static_cast<int>(step.keys.size());
    const ScreenBuffer& s = console.Presented()[static_cast<std::size_t>(read)];
    EXPECT_EQ(HighlightedRow(s), step.row) << "read " << read;
    EXPECT_EQ(RowText(s, 24), HelpRow(kShelves[static_cast<std::size_t>(step.row - 7)].help))
        << "read " << read;
    // The entry left behind is drawn as a normal entry again.
    for (int r = 7; r <= 12; ++r) {
      if (r != step.row) {
        EXPECT_EQ(s.At(9, r).attr, kText) << "read " << read << " row " << r;
      }
    }
  }

  // Run again: the menu is still shown and the highlight where it was; the
  // current entry is drawn again over what the caller wrote there.
  screen.WriteAt("XXXX", 8, 9, 0x02);
  console.AddKeys({kKeyDown, kKeyEnter});
  EXPECT_EQ(Run(*menu, endKey), 103u);
  EXPECT_EQ(endKey, kKeyEnter);
  const ScreenBuffer& again = console.Presented()[static_cast<std::size_t>(read) + 1];
  EXPECT_EQ(HighlightedRow(again), 8);
  EXPECT_EQ(RowText(again, 8, 9, 20), " Honey      ");

  // After hiding with restart the next run starts afresh on the first entry.
  menu->Hide(true);
  console.AddKeys({kKeyEnter});
  EXPECT_EQ(Run(*menu, endKey), 101u);
  menu->Hide(false);
  menu.reset();
}

TEST_F(MenuTest, ARunEndedByTheScriptRunningOutPutsBackTheCursor) {
  // The headless console ends a run by throwing when its keys run out.
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  auto menu = BuildPantryMenu(kShelves, 6);
  console.AddKeys({kKeyDown});
  std::uint8_t endKey = 0;
  EXPECT_THROW(Run(*menu, endKey), platform::ScriptExhausted);
  ExpectAllGivenBack(menu, before, memory);
}

TEST_F(MenuTest, EndKeyIsTheCharacterOrTheScanCodePlus128) {
  tui::MenuOptions options;
  options.exitKeys.set('x');
  options.exitKeys.set(0x3C + 128);  // F2
  auto menu =
      std::make_unique<tui::Menu>(10, 10, 0, tui::kDefaultFrameChars, kColours, "", options);
  menu->AddEntry("one", 1, 0, 11, "");
  menu->AddEntry("two", 2, 0, 22, "");
  menu->Restart();
  console.AddKeys({kKeyDown, 'x', kKeyF2});
  std::uint8_t endKey = 0;
  EXPECT_EQ(Run(*menu, endKey), 22u);
  EXPECT_EQ(endKey, 'x');
  EXPECT_EQ(Run(*menu, endKey), 22u);
  EXPECT_EQ(endKey, 0x3C + 128);
  menu->Hide(false);
  menu.reset();
}

TEST_F(MenuTest, HeaderAndEntriesAreCutToTheBoxAndTheScreen) {
  const ScreenBuffer before = screen.Buffer();
  // "ab" makes the box 6 wide: the header is cut to the box width.
  auto menu = std::make_unique<tui::Menu>(5, 10, 0, tui::kDoubleLineFrameChars, kColours,
                                          "A very long header");
  menu->AddEntry("ab", 1, 0, 1, "help not shown: no help row");
  menu->Restart();
  console.AddKeys({kKeyEsc});
  std::uint8_t endKey = 0;
  EXPECT_EQ(Run(*menu, endKey), 1u);
  const ScreenBuffer& s = console.Presented()[0];
  EXPECT_EQ(RowText(s, 10, 4, 11), "kA veryk");
  EXPECT_EQ(RowText(s, 11, 4, 11), "l║ ab ║l");
  EXPECT_EQ(RowText(s, 12, 4, 11), "m╚════╝m");
  EXPECT_EQ(RowText(s, 1), RowText(before, 1));  // no help row
  menu->Hide(false);
  EXPECT_EQ(screen.Buffer(), before);

  // A box that would pass the right screen edge stops there, and so does its entry.
  menu = std::make_unique<tui::Menu>(70, 14, 0, tui::kDoubleLineFrameChars, kColours, "");
  menu->AddEntry("Long entry name", 1, 0, 2, "");
  console.AddKeys({kKeyEsc});
  EXPECT_EQ(Run(*menu, endKey), 2u);
  const ScreenBuffer& t = console.Presented()[1];
  EXPECT_EQ(RowText(t, 14, 69, 80), "o╔═════════╗");
  EXPECT_EQ(RowText(t, 15, 69, 80), "p║ Long entr");  // ends at the screen edge
  EXPECT_EQ(RowText(t, 16, 1, 2), "qq");              // nothing ran on into the next row
  EXPECT_EQ(RowText(t, 16, 69, 80), "q╚═════════╝");
  menu->Hide(false);
  EXPECT_EQ(screen.Buffer(), before);
  menu.reset();
}

TEST_F(MenuTest, AThousandShowingsHoldMemoryFlat) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  for (int k = 0; k < 1000; ++k) console.AddKeys({kKeyDown, kKeyEsc});
  for (int k = 0; k < 1000; ++k) {
    auto menu = BuildPantryMenu(kShelves, 6);
    std::uint8_t endKey = 0;
    ASSERT_EQ(Run(*menu, endKey), 102u) << k;
    menu->Hide(false);
    menu.reset();
  }
  EXPECT_EQ(platform::MemoryInUse(), memory);
  EXPECT_EQ(screen.Buffer(), before);
}

TEST_F(MenuTest, AMenuThatCannotSaveTheScreenFailsAndShowsNothingMore) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  console.AddKeys({kKeyEsc});
  // Raise the limit step by step: first the help row cannot be saved, then
  // the box's rectangle, at last everything fits.
  int failures = 0;
  bool ran = false;
  for (std::size_t extra = 0; extra < 20000 && !ran; extra += 8) {
    platform::SetMemoryLimit(memory + extra);
    auto menu = BuildPantryMenu(kShelves, 6);
    std::uint8_t endKey = 0xFF;
    const std::uint32_t key = Run(*menu, endKey);
    if (menu->Failed()) {
      ++failures;
      EXPECT_EQ(key, 0u) << extra;
      EXPECT_EQ(endKey, 0) << extra;
      EXPECT_EQ(console.KeysRead(), 0) << extra;
      // A failed menu stays failed, reading nothing.
      EXPECT_EQ(menu->Run(screen).key, 0u) << extra;
      EXPECT_EQ(console.KeysRead(), 0) << extra;
    } else {
      ran = true;
      EXPECT_EQ(key, 101u);
    }
    menu->Hide(false);
    EXPECT_EQ(screen.Buffer(), before) << extra;
    menu.reset();
    EXPECT_EQ(platform::MemoryInUse(), memory) << extra;
  }
  platform::SetMemoryLimit(SIZE_MAX);
  EXPECT_TRUE(ran);
  EXPECT_GT(failures, 1);
}

}  // namespace
