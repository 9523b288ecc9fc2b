#include "playfile/scene_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playfile/topic_picker.h"
#include "viewer_test_support.h"

namespace {

using platform::RowAttrs;
using platform::RowText;
using platform::ScreenBuffer;
using playfile::HistoryEntry;
using playfile::PlayFile;
using namespace viewertest;

// The viewer window spans columns 1 to 40 and rows 1 to 10 (8 text lines);
// text line L is screen row 1 + L and text column c screen column 1 + c.
//
// Cross-references of topic 1: page 1: 1 stair (row 2, column 7), 2 quay
// (row 2, column 21), 3 "a lamp" (row 3, column 20); page 2: 4 stair (row 2,
// column 13), 5 index (row 3, column 7, leads to the topic index),
// 6 nothing (row 3, column 17, leads to a topic without text), 7 far (row 4,
// column 7, leads past the last topic). Page 3 has none.
constexpr char kPlay[] = R"(@width 40
@list 1 2 3 400
@topic 1 Act I Scene 1
The [[stair|20]] and the [[quay|21]] wait.
Second line with [[a lamp|22]].
@page
Page two: [[stair|20]] again,
the [[index|0]] and [[nothing|23]].
and \x04\x91\x01\x05far\x05.
@page
Page three, no references.
@topic 2 Act I Scene 2
Only [[quay|21]] and [[stair|20]] here.
@topic 3
A scene without a name.
@topic 4 Empty
@topic 20 Stair
Stone steps. See [[quay|21]].
@topic 21 Quay
Boats. See [[stair|20]].
@topic 22 Lamp
A lamp.
@name 400 Next Act/Scene
)";

constexpr int kBottom = 10;

// The text padded with blanks to n characters.
std::string Pad(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}
std::string Cells(char letter, int n) { return std::string(static_cast<std::size_t>(n), letter); }
// The viewer leaves the cursor hidden, so screens are compared by their cells.
bool SameCells(const ScreenBuffer& a, const ScreenBuffer& b) { return a.cells == b.cells; }

std::string Attrs(const ScreenBuffer& s, int row, int column, int length) {
  return RowAttrs(s, row, kLegend, column, column + length - 1);
}
std::string Header(const ScreenBuffer& s) { return RowText(s, 1, 1, 40); }
std::string Marks(const ScreenBuffer& s) { return RowText(s, kBottom, 27, 37); }

std::string FrameLine(const std::string& header) {
  // 40 columns: corners and horizontals with the header centred.
  std::string line = "╒";
  const int before = (40 - static_cast<int>(header.size())) / 2 - 1;
  for (int i = 0; i < before; ++i) line += "═";
  line += header;
  for (int i = before + static_cast<int>(header.size()); i < 38; ++i) line += "═";
  return line + "╕";
}

class SceneViewerTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    play = Open(kPlay, 1, kBottom);
    ASSERT_NE(play->file, nullptr);
    RebindAsReadingAPlay();
  }
  // Runs the viewer on the keys; the script must end it.
  bool View(std::uint16_t topic, const std::vector<platform::KeyWord>& keys) {
    QueueKeys(keys);
    return ViewAsReading(*play->file, play->session, topic);
  }
  std::vector<HistoryEntry> DrainHistory() {
    std::vector<HistoryEntry> places;
    HistoryEntry e{};
    while (play->session.PopHistory(e)) places.push_back(e);
    return places;
  }

  viewertest::OpenPlay* play = nullptr;
};

TEST_F(SceneViewerTest, PagingDrawsTheTextAreaAndMarksAndKeepsTheFrame) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  // Mark the frame's corner once the first page is up: a page change must
  // not redraw it. Mark a text cell before Right: a change of selection must
  // not redraw it either.
  console.onRead = [this](int read) {
    if (read == keysBefore + 1) screen.Buffer().At(1, 1).ch = 'X';
    if (read == keysBefore + 2) screen.Buffer().At(3, 2).ch = 'Z';
  };
  EXPECT_TRUE(View(1, {kKeyPgUp, kKeyPgDn, kKeyRight, kKeyPgDn, kKeyPgDn, kKeyHome, kKeyEnd, kKeyF1,
                       kKeyAltF1, kKeyEsc}));

  // Page 1 of 3, first cross-reference selected.
  EXPECT_EQ(Header(After(0)), FrameLine(" Act I Scene 1 "));
  EXPECT_EQ(RowText(After(0), 2, 3, 30), "The stair and the quay wait.");
  EXPECT_EQ(Attrs(After(0), 2, 3, 28),
            Cells('t', 4) + Cells('S', 5) + Cells('t', 9) + Cells('w', 4) + Cells('t', 6));
  EXPECT_EQ(Attrs(After(0), 3, 20, 6), "wwwwww");
  EXPECT_EQ(Marks(After(0)), "═════ PgDn ");
  EXPECT_EQ(RowText(After(0), kBottom, 38, 40), "══╛");

  EXPECT_EQ(ChangedAfter(1), 0);  // PgUp on page 1
  EXPECT_EQ(Marks(After(2)), " PgUp/PgDn ");
  EXPECT_EQ(RowText(After(2), 2, 3, 24), "Page two: stair again,");
  EXPECT_EQ(RowText(After(2), 3, 3, 24), "the index and nothing.");
  EXPECT_EQ(RowText(After(2), 4, 3, 10), "and far.");
  EXPECT_EQ(RowText(After(2), 3, 2, 39),
            Pad(" the index and nothing.", 38));  // page 1's line 2 is gone
  EXPECT_EQ(Attrs(After(2), 2, 13, 5), "SSSSS");
  EXPECT_EQ(ChangedAfter(3), 10 + 1);  // Right: "stair" and "index", and the marked cell
  EXPECT_EQ(After(3).At(3, 2).ch, 'Z');
  EXPECT_EQ(Attrs(After(3), 3, 7, 5), "SSSSS");
  EXPECT_EQ(Marks(After(4)), " PgUp ═════");
  EXPECT_EQ(RowText(After(4), 2, 3, 28), "Page three, no references.");
  EXPECT_EQ(ChangedAfter(5), 0);  // PgDn on the last page
  EXPECT_EQ(Marks(After(6)), "═════ PgDn ");
  EXPECT_EQ(Attrs(After(6), 2, 7, 5), "SSSSS");  // Home: page 1 with its first selected
  EXPECT_EQ(Marks(After(7)), " PgUp ═════");
  EXPECT_EQ(ChangedAfter(8), 0);  // F1 with an empty history
  EXPECT_EQ(ChangedAfter(9), 0);  // Alt+F1 bound to nothing
  for (int n = 2; n <= 9; ++n) EXPECT_EQ(After(n).At(1, 1).ch, 'X') << n;

  // Esc: the window is gone, the place is recorded, nothing is held.
  EXPECT_TRUE(SameCells(screen.Buffer(), before));
  EXPECT_EQ(tui::FrameChars, tui::kDefaultFrameChars);
  EXPECT_EQ(platform::MemoryInUse(), memory);
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 3, 0}}));
}

TEST_F(SceneViewerTest, OnAPageWithoutCrossReferencesTheirCommandsDoNothing) {
  EXPECT_TRUE(View(1, {kKeyEnd, kKeyRight, kKeyLeft, kKeyUp, kKeyDown, kKeyEnter, kKeyEsc}));
  for (int n = 2; n <= 6; ++n) EXPECT_EQ(ChangedAfter(n), 0) << n;
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 3, 0}}));
}

TEST_F(SceneViewerTest, AOnePageTopicHasNoMarksAndPagingKeepsTheSelection) {
  EXPECT_TRUE(View(2, {kKeyRight, kKeyPgDn, kKeyPgUp, kKeyHome, kKeyEnd, kKeyEsc}));
  EXPECT_EQ(RowText(After(0), kBottom, 1, 40), "╘══════════════════════════════════════╛");
  EXPECT_EQ(ChangedAfter(1), 9);  // "quay" and "stair"
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(ChangedAfter(n), 0) << n;
  EXPECT_EQ(Attrs(After(5), 2, 8, 14), Cells('w', 4) + Cells('t', 5) + Cells('S', 5));
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{2, 1, 2}}));
}

TEST_F(SceneViewerTest, FollowingAndGoingBackReturnToThePageAndTheSelection) {
  console.onRead = [this](int read) {
    if (read == keysBefore + 1) screen.Buffer().At(1, 1).ch = 'X';
  };
  EXPECT_TRUE(View(1, {kKeyRight, kKeyEnter, kKeyF1, kKeyPgDn, kKeyEnter, kKeyF1, kKeyEsc}));
  EXPECT_EQ(Attrs(After(1), 2, 21, 4), "SSSS");
  EXPECT_EQ(Header(After(2)), FrameLine(" Quay "));  // the frame is drawn anew, corner and all
  EXPECT_EQ(RowText(After(2), 2, 3, 26), Pad("Boats. See stair.", 24));
  EXPECT_EQ(RowText(After(2), 3, 3, 26), std::string(24, ' '));
  EXPECT_EQ(RowText(After(2), kBottom, 27, 37), "═══════════");  // one page: no marks
  EXPECT_EQ(Header(After(3)), FrameLine(" Act I Scene 1 "));
  EXPECT_EQ(Attrs(After(3), 2, 7, 5), "wwwww");
  EXPECT_EQ(Attrs(After(3), 2, 21, 4), "SSSS");
  EXPECT_EQ(Marks(After(3)), "═════ PgDn ");

  EXPECT_EQ(Header(After(5)), FrameLine(" Stair "));
  EXPECT_EQ(Header(After(6)), FrameLine(" Act I Scene 1 "));
  EXPECT_EQ(RowText(After(6), 2, 3, 24), "Page two: stair again,");
  EXPECT_EQ(Attrs(After(6), 2, 13, 5), "SSSSS");
  EXPECT_EQ(Marks(After(6)), " PgUp/PgDn ");
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 2, 4}}));
}

TEST_F(SceneViewerTest, TheHistoryHoldsTheLastNineteenPlaces) {
  // Stair and Quay lead to each other: 25 follows, then 20 times back.
  std::vector<platform::KeyWord> keys(25, kKeyEnter);
  keys.insert(keys.end(), 20, kKeyF1);
  keys.push_back(kKeyEsc);
  EXPECT_TRUE(View(20, keys));
  EXPECT_EQ(Header(After(25)), FrameLine(" Quay "));
  for (int back = 1; back <= 19; ++back) {
    // Place k was recorded in topic 20 when k is odd; going back pops 25, 24, ... 7.
    const bool stair = (26 - back) % 2 == 1;
    EXPECT_EQ(Header(After(25 + back)), FrameLine(stair ? " Stair " : " Quay ")) << back;
    EXPECT_EQ(Attrs(After(25 + back), 2, stair ? 20 : 14, 4), "SSSS") << back;
  }
  EXPECT_EQ(ChangedAfter(45), 0);  // the 20th: nothing left
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{20, 1, 1}}));
}

TEST_F(SceneViewerTest, GoingBackReachesThePlaceLeftInAnEarlierCall) {
  // Leave topic 1 on page 2 with "index" selected, choose topic 2 in the
  // picker, and go back from there.
  EXPECT_TRUE(View(1, {kKeyPgDn, kKeyRight, kKeyEsc}));
  console.AddKeys({kKeyRight, kKeyEnter});
  EXPECT_EQ(PickAsReading(*play->file, play->session).topic, 2);
  EXPECT_TRUE(View(2, {kKeyF1, kKeyEsc}));
  EXPECT_EQ(Header(After(0)), FrameLine(" Act I Scene 2 "));
  EXPECT_EQ(Header(After(1)), FrameLine(" Act I Scene 1 "));
  EXPECT_EQ(RowText(After(1), 3, 3, 24), "the index and nothing.");
  EXPECT_EQ(Attrs(After(1), 3, 7, 5), "SSSSS");
  EXPECT_EQ(Attrs(After(1), 2, 13, 5), "wwwww");
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 2, 5}}));
}

class TopicIndexTest : public SceneViewerTest {
 protected:
  void SetUp() override {
    SceneViewerTest::SetUp();
    playfile::TopicListHeader = " The Test Play-Quillmoor ";
    memory = platform::MemoryInUse();
  }
  void TearDown() override {
    // The index's binding of the GoBack key is gone again, and nothing is held.
    std::uint8_t count = 0;
    platform::KeyWord k1 = 0, k2 = 0;
    tui::FindCommandKeys(tui::PickKeyTable.data(), 17, count, k1, k2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(platform::MemoryInUse(), memory);
    SceneViewerTest::TearDown();
  }
  static std::vector<platform::KeyWord> ToIndex() { return {kKeyPgDn, kKeyRight, kKeyEnter}; }
  std::size_t memory = 0;
};

TEST_F(TopicIndexTest, AnEntryChosenInTheIndexIsShownAndOneStepBackReturnsToThePage) {
  std::vector<platform::KeyWord> keys = ToIndex();
  keys.insert(keys.end(), {kKeyDown, kKeyEnter, kKeyF1, kKeyEsc});
  EXPECT_TRUE(View(1, keys));
  // The index in the viewer's window: two columns of 19 (listColumns), under the list header.
  const ScreenBuffer& index = After(3);
  EXPECT_EQ(Header(index), FrameLine(" The Test Play-Quillmoor "));
  EXPECT_EQ(RowText(index, 2, 2, 39), Pad(" Act I Scene 1", 19) + Pad(" ", 19));
  EXPECT_EQ(RowText(index, 3, 2, 39), Pad(" Act I Scene 2", 19) + Pad(" Next Act/Scene", 19));
  EXPECT_EQ(Attrs(index, 2, 2, 19), std::string(19, 'S'));
  EXPECT_EQ(RowText(index, 4, 2, 39), std::string(38, ' '));
  EXPECT_EQ(Marks(index), "═══════════");
  EXPECT_EQ(play->session.listColumns, 2);

  EXPECT_EQ(Header(After(5)), FrameLine(" Act I Scene 2 "));
  EXPECT_EQ(Header(After(6)), FrameLine(" Act I Scene 1 "));
  EXPECT_EQ(Attrs(After(6), 3, 7, 5), "SSSSS");
  EXPECT_EQ(Marks(After(6)), " PgUp/PgDn ");
  // The follow recorded the page once; the choice did not record it again.
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 2, 5}}));
}

TEST_F(TopicIndexTest, GoBackInTheIndexReturnsAtOnceWithTheOwnHeaderAndSelection) {
  std::vector<platform::KeyWord> keys = ToIndex();
  keys.insert(keys.end(), {kKeyF1, kKeyEsc});
  EXPECT_TRUE(View(1, keys));
  EXPECT_EQ(Header(After(4)), FrameLine(" Act I Scene 1 "));
  EXPECT_EQ(RowText(After(4), 3, 2, 39), Pad(" the index and nothing.", 38));
  EXPECT_EQ(Attrs(After(4), 3, 7, 5), "SSSSS");
  EXPECT_EQ(Marks(After(4)), " PgUp/PgDn ");
  EXPECT_EQ(After(4), After(2));  // the page exactly as before the index
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 2, 5}, {1, 2, 5}}));
}

TEST_F(TopicIndexTest, EscInTheIndexLeavesTheViewerWithoutAFurtherPlace) {
  const ScreenBuffer before = screen.Buffer();
  std::vector<platform::KeyWord> keys = ToIndex();
  keys.push_back(kKeyEsc);
  EXPECT_TRUE(View(1, keys));
  EXPECT_TRUE(SameCells(screen.Buffer(), before));
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 2, 5}}));
}

TEST_F(TopicIndexTest, TheIndexTwiceInOneCall) {
  std::vector<platform::KeyWord> keys = ToIndex();
  keys.insert(keys.end(), {kKeyF1, kKeyEnter, kKeyRight, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(View(1, keys));
  EXPECT_EQ(Header(After(5)), FrameLine(" The Test Play-Quillmoor "));
  // Right goes to the second column: topic 3, whose name is empty: no header.
  EXPECT_EQ(Header(After(7)), "╒══════════════════════════════════════╕");
  EXPECT_EQ(RowText(After(7), 2, 3, 25), "A scene without a name.");
}

TEST_F(TopicIndexTest, TheIndexCommandRecordsThePlaceWhenAnEntryIsChosen) {
  // With the default keys F1 is TopicIndex and Alt+F1 GoBack.
  playfile::ViewerKeyTable = playfile::DefaultViewerKeyTable();
  EXPECT_TRUE(View(1, {kKeyRight, kKeyF1, kKeyDown, kKeyEnter, kKeyEsc}));
  EXPECT_EQ(Header(After(2)), FrameLine(" The Test Play-Quillmoor "));
  EXPECT_EQ(Header(After(4)), FrameLine(" Act I Scene 2 "));
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{2, 1, 1}, {1, 1, 2}}));
}

TEST_F(TopicIndexTest, BackFromTheIndexOverATopicWithoutPagesLeavesItsTextAreaEmpty) {
  playfile::ViewerKeyTable = playfile::DefaultViewerKeyTable();
  EXPECT_TRUE(View(4, {kKeyF1, kKeyAltF1, kKeyEsc}));
  EXPECT_EQ(RowText(After(1), 2, 2, 39), Pad(" Act I Scene 1", 19) + Pad(" ", 19));
  EXPECT_EQ(Header(After(2)), FrameLine(" Empty "));
  EXPECT_TRUE(SameCells(After(2), After(0)));
}

TEST_F(SceneViewerTest, ACrossReferenceToATopicThatCannotBeShownEndsTheViewer) {
  const ScreenBuffer before = screen.Buffer();
  const std::size_t memory = platform::MemoryInUse();
  tui::FrameChars = tui::kDoubleLineFrameChars;
  EXPECT_FALSE(
      View(1, {kKeyPgDn, kKeyRight, kKeyRight, kKeyEnter}));  // "nothing": topic 23 has no text
  EXPECT_TRUE(SameCells(screen.Buffer(), before));
  EXPECT_FALSE(View(1, {kKeyPgDn, kKeyLeft, kKeyEnter}));  // "far": topic 401, past the last
  EXPECT_TRUE(SameCells(screen.Buffer(), before));
  EXPECT_EQ(tui::FrameChars, tui::kDoubleLineFrameChars);
  EXPECT_EQ(platform::MemoryInUse(), memory);
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{1, 2, 7}, {1, 2, 6}}));
}

TEST_F(SceneViewerTest, ATopicOfOnlyTheEndCodeShowsAnEmptyTextArea) {
  EXPECT_TRUE(View(4, {kKeyPgDn, kKeyPgUp, kKeyHome, kKeyEnd, kKeyRight, kKeyEnter, kKeyEsc}));
  EXPECT_EQ(Header(After(0)), FrameLine(" Empty "));
  for (int row = 2; row < kBottom; ++row)
    EXPECT_EQ(RowText(After(0), row, 2, 39), std::string(38, ' '));
  EXPECT_EQ(RowText(After(0), kBottom, 1, 40), "╘══════════════════════════════════════╛");
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(ChangedAfter(n), 0) << n;
  EXPECT_EQ(DrainHistory(), (std::vector<HistoryEntry>{{4, 0, 0}}));
}

TEST_F(SceneViewerTest, GoingBackToATopicWithoutPagesEmptiesTheTextArea) {
  EXPECT_TRUE(View(4, {kKeyEsc}));
  EXPECT_TRUE(View(1, {kKeyF1, kKeyEsc}));
  EXPECT_EQ(Header(After(1)), FrameLine(" Empty "));
  for (int row = 2; row < kBottom; ++row)
    EXPECT_EQ(RowText(After(1), row, 2, 39), std::string(38, ' ')) << row;
}

TEST_F(SceneViewerTest, ATopicWithAnEmptyNameHasNoHeader) {
  EXPECT_TRUE(View(3, {kKeyEsc}));
  EXPECT_EQ(Header(After(0)), "╒══════════════════════════════════════╕");
}

TEST_F(SceneViewerTest, StartFailuresLeaveTheScreenAndTheSettingsAsTheyWere) {
  viewertest::OpenPlay* wide = Open("@width 100\n@topic 1 Wide\ntext\n", 1, kBottom);
  ASSERT_NE(wide->file, nullptr);
  // What one window box record takes, to let the record succeed and the
  // saved screen fail.
  const std::size_t base = platform::MemoryInUse();
  std::size_t boxRecord = 0;
  {
    const tui::WindowBox probe(1, 1, 40, kBottom, true, true, 0, 0, 0, "");
    ASSERT_TRUE(probe.Created());
    boxRecord = platform::MemoryInUse() - base;
  }

  screen.DrawFrame(30, 5, 60, 20, 0x4F, 0x4F, " beneath ");
  tui::FrameChars = tui::kDoubleLineFrameChars;
  const ScreenBuffer before = screen.Buffer();
  viewertest::OpenPlay notOpen{std::make_unique<PlayFile>(), play->session};
  // A record that is refused before anything of it is read.
  notOpen.file->header = play->file->header;
  notOpen.file->header.magic = {'X', 'P', 'H', '2'};

  struct Case {
    const char* what;
    viewertest::OpenPlay* play;
    std::uint16_t topic;
    std::size_t memoryLimit;  // above what is in use; SIZE_MAX: none
  };
  const Case cases[] = {
      {"not a play file", &notOpen, 1, SIZE_MAX},     {"topic 0", play, 0, SIZE_MAX},
      {"past the last topic", play, 401, SIZE_MAX},   {"a topic without text", play, 23, SIZE_MAX},
      {"a window off the screen", wide, 1, SIZE_MAX}, {"no memory for the box", play, 1, 0},
      {"no memory to show it", play, 1, boxRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t memory = platform::MemoryInUse();
    if (c.memoryLimit != SIZE_MAX) platform::SetMemoryLimit(memory + c.memoryLimit);
    EXPECT_FALSE(ViewAsReading(*c.play->file, c.play->session, c.topic));
    platform::SetMemoryLimit(SIZE_MAX);
    EXPECT_EQ(screen.Buffer(), before);
    EXPECT_EQ(tui::FrameChars, tui::kDoubleLineFrameChars);
    EXPECT_FALSE(screen.CursorHidden());
    EXPECT_EQ(platform::MemoryInUse(), memory);
    EXPECT_EQ(screen.TopWindowBox(), nullptr);
  }
  EXPECT_EQ(console.KeysRead(), 0);
  EXPECT_TRUE(play->session.HistoryEmpty());
}

// The headless console ends a run by throwing when its keys run out. The
// frame characters the viewer and the picker change for their duration come
// back while the exception passes, their boxes are taken down, nothing is
// held and the shared pick-list keys are as they were.
TEST_F(SceneViewerTest, SettingsComeBackWhenTheKeysRunOut) {
  tui::FrameChars = tui::kDoubleLineFrameChars;  // the play keeps the default ones
  const auto pickKeys = tui::PickKeyTable;
  struct Case {
    const char* what;
    std::vector<platform::KeyWord> keys;
    bool picker;  // else the viewer on topic 1
  };
  const Case cases[] = {
      {"the viewer", {kKeyPgDn}, false},
      {"the topic index in the viewer", {kKeyPgDn, kKeyRight, kKeyEnter, kKeyRight}, false},
      {"the topic picker", {kKeyRight}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t memory = platform::MemoryInUse();
    console.AddKeys(c.keys);
    if (c.picker) {
      EXPECT_THROW(PickAsReading(*play->file, play->session, kBottom, 2),
                   platform::ScriptExhausted);
    } else {
      EXPECT_THROW(ViewAsReading(*play->file, play->session, 1), platform::ScriptExhausted);
    }
    EXPECT_EQ(tui::FrameChars, tui::kDoubleLineFrameChars);
    EXPECT_EQ(tui::PickKeyTable, pickKeys);
    EXPECT_EQ(screen.TopWindowBox(), nullptr);
    EXPECT_EQ(platform::MemoryInUse(), memory);
  }
}

TEST_F(PlayTest, NarrowAndTinyWindowsWriteNothingOutsideThemselves) {
  RebindAsReadingAPlay();
  struct Case {
    int width, top, bottom;
  };
  const Case cases[] = {{16, 3, 9}, {10, 3, 5}, {4, 3, 5}, {5, 3, 4}, {4, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.bottom - c.top + 1);
    viewertest::OpenPlay* p =
        Open("@width " + std::to_string(c.width) +
                 "\n@topic 1 A long name for a small window\n"
                 "a [[b|2]] [[c|2]] long line of text\n[[d|2]]\n@page\ntwo\n"
                 "@topic 2 B\n[[e|1]] end\n",
             static_cast<std::uint8_t>(c.top), static_cast<std::uint8_t>(c.bottom), 3);
    ASSERT_NE(p->file, nullptr);
    const ScreenBuffer before = screen.Buffer();
    const int right = 3 + c.width - 1;
    console.AddKeys({kKeyRight, kKeyDown, kKeyPgDn, kKeyPgUp, kKeyEnter, kKeyRight, kKeyEnter,
                     kKeyF1, kKeyEnd, kKeyUp, kKeyEsc});
    const int firstRead = console.KeysRead();
    EXPECT_TRUE(ViewAsReading(*p->file, p->session, 1));
    for (int read = firstRead; read < console.KeysRead(); ++read)
      for (int r = 1; r <= platform::ScreenRows; ++r)
        for (int col = 1; col <= platform::ScreenColumns; ++col)
          if (r < c.top || r > c.bottom || col < 3 || col > right) {
            ASSERT_EQ(AtRead(std::size_t(read)).At(col, r), before.At(col, r)) << col << "," << r;
          }
    if (c.width == 16) {
      // Two pages but too narrow for the marks: the bottom line stays frame.
      EXPECT_EQ(RowText(AtRead(std::size_t(firstRead + 3)), c.bottom, 3, right),
                "╘══════════════╛");
    }
    EXPECT_TRUE(SameCells(screen.Buffer(), before));
  }
}

}  // namespace
