// Searching in the scene viewer: the prompt on the bottom frame line, the hit
// in reverse video on its page, in another topic, n and N round the play,
// the messages, and what the prompt sends to the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_header.h"
#include "platform/renderer.h"
#include "playfile/scene_viewer.h"
#include "tui/search_prompt.h"
#include "viewer_test_support.h"

namespace {

using platform::KeyWord;
using platform::RowText;
using platform::ScreenBuffer;
using playfile::HistoryEntry;
using namespace viewertest;

// The viewer window spans columns 1 to 40 and rows 1 to 10: text line L is
// screen row 1 + L, text column c screen column 1 + c (the text from
// column 3). "salt" is on page 1 and 2 of topic 1 and in topic 2; "road" in
// topic 2 only; topic 3 has no text.
constexpr char kPlay[] = R"(@width 40
@list 1 2 3 400
@topic 1 Act I Scene 1
The lamp is lit by the [[stair|20]].
Salt on the sill.
@page
Page two: more salt here.
@page
Page three holds nothing.
@topic 2 Act I Scene 2
The road of salt and the quay.
@name 3 Nothing
@topic 20 Stair
Stone steps.
@name 400 Next Act/Scene
)";

constexpr int kBottom = 10;

std::string Header(const ScreenBuffer& s) { return RowText(s, 1, 1, 40); }
std::string BottomLine(const ScreenBuffer& s) { return RowText(s, kBottom, 1, 40); }
std::string Marks(const ScreenBuffer& s) { return RowText(s, kBottom, 27, 37); }

std::vector<KeyWord> Typed(const std::string& text) { return {text.begin(), text.end()}; }

class ViewerSearchTest : public PlayTest {
 protected:
  virtual const char* PlaySource() const { return kPlay; }
  void SetUp() override {
    PlayTest::SetUp();
    play = Open(PlaySource(), 1, kBottom);
    ASSERT_NE(play->file, nullptr);
    RebindAsReadingAPlay();
  }
  bool View(std::uint16_t topic, const std::vector<KeyWord>& keys) {
    QueueKeys(keys);
    return playfile::ViewTopic(screen, *play->file, play->session, topic, history);
  }
  // Topic 1 on a monochrome console after a search for `text`.
  const ScreenBuffer& SearchedInMonochrome(const std::string& text) {
    console.monochrome = true;
    tui::Screen mono(console);
    QueueKeys(Search(text) + std::vector<KeyWord>{kKeyEsc});
    EXPECT_TRUE(playfile::ViewTopic(mono, *play->file, play->session, 1, history));
    return After(static_cast<int>(text.size()) + 2);
  }

  OpenPlay* play = nullptr;
  tui::SearchHistory history;
};

TEST_F(ViewerSearchTest, SlashOpensThePromptOnTheBottomFrameLineAndEscLeavesThePageAsItWas) {
  EXPECT_TRUE(View(1, std::vector<KeyWord>{'n', 'N', '/'} + Typed("sa") +
                          std::vector<KeyWord>{kKeyEsc, kKeyEsc}));
  // n and N before any search do nothing.
  EXPECT_EQ(ChangedAfter(1), 0);
  EXPECT_EQ(ChangedAfter(2), 0);
  EXPECT_EQ(BottomLine(After(3)), "╘═/" + std::string(35, ' ') + "═╛");
  EXPECT_EQ(RowText(After(5), kBottom, 3, 6), "/sa ");
  EXPECT_EQ(After(5).cursorColumn, 6);
  EXPECT_EQ(After(5).At(3, kBottom).attr, kColours.frameAttr);
  EXPECT_EQ(After(6).cells, After(0).cells);
  EXPECT_TRUE(play->session.search.text.empty());
  EXPECT_TRUE(history.Entries().empty());
}

TEST_F(ViewerSearchTest, AHitIsDrawnInReverseVideoOnThePageThatHoldsIt) {
  EXPECT_TRUE(View(1, Search("lamp") + Search("SALT") + Search("more  salt") +
                          std::vector<KeyWord>{kKeyPgUp, kKeyEsc}));
  // On the page on view: the page stays, the cross-reference selection too.
  const ScreenBuffer& lamp = After(6);
  EXPECT_EQ(RowText(lamp, 2, 3, 31), "The lamp is lit by the stair.");
  EXPECT_EQ(HitAttrs(lamp, 2, 3, 10), "ttttRRRRtt");
  EXPECT_EQ(HitAttrs(lamp, 2, 26, 5), "SSSSS");
  EXPECT_EQ(Marks(lamp), "═════ PgDn ");
  // The next search starts from the top of the page again; letter case is
  // not looked at, and the last hit is drawn away.
  const ScreenBuffer& salt = After(12);
  EXPECT_EQ(HitAttrs(salt, 3, 3, 5), "RRRRt");
  EXPECT_EQ(HitAttrs(salt, 2, 7, 4), "tttt");
  // On a later page: the page is shown with its marks, the blanks of the
  // hit as the text has them.
  const ScreenBuffer& later = After(24);
  EXPECT_EQ(RowText(later, 2, 3, 27), "Page two: more salt here.");
  EXPECT_EQ(HitAttrs(later, 2, 12, 12), "tRRRRRRRRRtt");
  EXPECT_EQ(Marks(later), " PgUp/PgDn ");
  // Leaving the page takes the hit with it.
  EXPECT_EQ(HitAttrs(After(25), 3, 3, 4), "tttt");
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"lamp", "SALT", "more  salt"}));
}

TEST_F(ViewerSearchTest, UnderMonochromeTheHitIsReverseBesideNormalText) {
  const ScreenBuffer& shown = SearchedInMonochrome("lamp");
  for (int column = 3; column <= 12; ++column)
    EXPECT_EQ(shown.At(column, 2).attr, column >= 7 && column <= 10 ? 0x70 : 0x07) << column;
}

TEST_F(ViewerSearchTest, AHitInAnotherTopicIsReachedAsACrossReferenceAndF1ComesBack) {
  EXPECT_TRUE(View(
      1, std::vector<KeyWord>{kKeyPgDn} + Search("road") + std::vector<KeyWord>{kKeyF1, kKeyEsc}));
  const ScreenBuffer& hit = After(7);
  EXPECT_NE(Header(hit).find(" Act I Scene 2 "), std::string::npos) << Header(hit);
  EXPECT_EQ(HitAttrs(hit, 2, 3, 9), "ttttRRRRt");
  EXPECT_NE(Header(After(8)).find(" Act I Scene 1 "), std::string::npos);
  EXPECT_EQ(RowText(After(8), 2, 3, 27), "Page two: more salt here.");
  EXPECT_EQ(HitAttrs(After(8), 2, 18, 4), "tttt");
  // F1 took the place the search left; Esc recorded it again.
  HistoryEntry left{};
  ASSERT_TRUE(play->session.PopHistory(left));
  EXPECT_EQ(left, (HistoryEntry{1, 2, 0}));
  EXPECT_TRUE(play->session.HistoryEmpty());
}

TEST_F(ViewerSearchTest, NAndNGoRoundThePlayAndSayWhenTheyPassItsEnd) {
  EXPECT_TRUE(View(1, Search("salt") + std::vector<KeyWord>{'n', 'n', 'n', 'N', 'N', kKeyEsc}));
  struct Step {
    int after;
    const char* topic;
    int row, column;     // of the hit, four cells
    std::string bottom;  // the message; empty: none
  };
  const Step steps[] = {
      {6, " Act I Scene 1 ", 3, 3, ""},
      {7, " Act I Scene 1 ", 2, 18, ""},
      {8, " Act I Scene 2 ", 2, 15, ""},
      {9, " Act I Scene 1 ", 3, 3, "Went round the end of the play"},
      {10, " Act I Scene 2 ", 2, 15, "Went round the start of the play"},
      {11, " Act I Scene 1 ", 2, 18, ""},
  };
  for (const Step& step : steps) {
    const ScreenBuffer& shown = After(step.after);
    EXPECT_NE(Header(shown).find(step.topic), std::string::npos) << step.after;
    EXPECT_EQ(HitAttrs(shown, step.row, step.column - 1, 6), "tRRRRt") << step.after;
    // A message stands on the bottom frame line; else the frame is there.
    const std::string bottom = step.bottom.empty() ? "═" : step.bottom;
    EXPECT_EQ(
        RowText(shown, kBottom, 3, 2 + static_cast<int>(step.bottom.empty() ? 1 : bottom.size())),
        bottom)
        << step.after;
  }
  // The marks come back at the next key.
  EXPECT_EQ(Marks(After(11)), " PgUp/PgDn ");
}

TEST_F(ViewerSearchTest, NotFoundIsSaidUntilTheNextKeyAndAnEmptyPromptRepeatsTheSearch) {
  EXPECT_TRUE(View(1, Search("xyz") + std::vector<KeyWord>{'x', 'n'} + Search("salt") +
                          std::vector<KeyWord>{'/', kKeyEnter, kKeyEsc}));
  EXPECT_EQ(RowText(After(5), kBottom, 1, 20), "╘═Not found: xyz    ");
  EXPECT_EQ(After(5).At(3, kBottom).attr, kColours.frameAttr);
  EXPECT_EQ(BottomLine(After(6)), BottomLine(After(0)));
  EXPECT_EQ(RowText(After(7), kBottom, 3, 16), "Not found: xyz");
  EXPECT_EQ(RowText(After(7), 2, 3, 31), "The lamp is lit by the stair.");
  // "salt" from the top of page 1, then Enter on an empty prompt: the next hit.
  EXPECT_EQ(HitAttrs(After(13), 3, 3, 4), "RRRR");
  EXPECT_EQ(HitAttrs(After(15), 2, 18, 4), "RRRR");
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"xyz", "salt"}));
}

// Typed as a terminal sends them: Ş, which the code page lacks, is searched
// as S; ж, which no play can hold, is said on the bottom line by its code
// until the next key, and nothing is searched.
TEST_F(ViewerSearchTest, ALetterTheCodePageLacksIsItsBaseLetterAndOneWithNoFormIsSaid) {
  QueueKeys({'/'});
  console.AddTypedText(
      "\xc5\x9e"
      "ALT");  // ŞALT
  console.AddKeys({kKeyEnter, '/'});
  console.AddTypedText("\xd0\xb6");
  console.AddKeys({'x', kKeyEsc});
  EXPECT_TRUE(playfile::ViewTopic(screen, *play->file, play->session, 1, history));
  EXPECT_EQ(RowText(After(5), kBottom, 3, 7), "/SALT");
  EXPECT_EQ(HitAttrs(After(6), 3, 3, 4), "RRRR");
  EXPECT_EQ(RowText(After(8), kBottom, 1, 38), "╘═Not in the play's alphabet: U+0436  ");
  EXPECT_EQ(BottomLine(After(9)), BottomLine(After(0)));
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"SALT"}));
}

TEST_F(ViewerSearchTest, ThePromptSendsOneByteForEachCharacterTyped) {
  EXPECT_TRUE(
      View(1, std::vector<KeyWord>{'/'} + Typed("salt") + std::vector<KeyWord>{kKeyEsc, kKeyEsc}));
  platform::Renderer renderer;
  renderer.Render(After(1));  // the prompt, "/" alone
  for (int n = 2; n <= 5; ++n) {
    const std::string bytes = renderer.Render(After(n));
    EXPECT_EQ(bytes, std::string(1, "salt"[n - 2])) << n;
  }
}

// A play of the format's most topics, 10,923, a line each; "quillon" only in
// the middle one.
constexpr int kMostTopics = 10923;
constexpr int kQuillonTopic = 5462;

std::vector<std::uint8_t> MostTopicsPlay() {
  std::string source = "@namesize 5\n@list 1\n";
  for (int t = 1; t <= kMostTopics; ++t)
    source += "@topic " + std::to_string(t) + " T" + std::to_string(t % 1000) + "\n" +
              (t == kQuillonTopic ? "The quillon.\n" : "A line.\n");
  std::vector<std::uint8_t> bytes;
  std::vector<scrtool::Diagnostic> errors;
  EXPECT_TRUE(BuildPlayFile(source, "most.play", bytes, errors))
      << (errors.empty() ? "" : scrtool::FormatDiagnostic(errors.front()));
  return bytes;
}

// The hits of a pattern are known once the searches have read each topic:
// n and N after the first search (and a search of the same pattern again)
// read no topic a second time, whatever the number of presses queued. A
// topic's reading is the read of its index entry; the viewer reads topic 1
// to open it, besides the searches, and shows the topic of a hit from the
// text and layout the search read it into, without reading it again.
TEST_F(PlayTest, NAndNAfterASearchReadNoTopicAgain) {
  static const std::vector<std::uint8_t> bytes = MostTopicsPlay();
  const CountingReadFile* file = nullptr;
  OpenPlay* play = OpenBytes(bytes, 1, 25, 1, &file);
  ASSERT_NE(play->file, nullptr);
  RebindAsReadingAPlay();
  const format::PlayFileHeader& header = play->file->header;
  ASSERT_EQ(header.topicCount, kMostTopics);
  const struct {
    const char* what;
    std::string text, again;  // searched for, then as typed the second time
    std::string lastMessage;  // after the last N
  } kCases[] = {
      {"no hit", "morvex", "MORVEX", "Not found: MORVEX"},
      {"one hit", "quillon", "Quillon", "Went round the start of the play"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = file->Reads().size();
    std::vector<KeyWord> presses;
    for (int i = 0; i < 20; ++i) presses.insert(presses.end(), {'n', 'N'});
    tui::SearchHistory history;
    QueueKeys(Search(c.text) + presses + Search(c.again) + std::vector<KeyWord>{'N', kKeyEsc});
    EXPECT_TRUE(playfile::ViewTopic(screen, *play->file, play->session, 1, history));
    const int pressesFrom = keysBefore + static_cast<int>(c.text.size()) + 2;

    std::vector<int> readings(kMostTopics + 1);
    int readAfterFirstPress = 0;
    for (std::size_t r = before; r < file->Reads().size(); ++r) {
      const CountingReadFile::Read& read = file->Reads()[r];
      const std::uint32_t index = format::TopicIndexOffset(header);
      if (read.offset >= index && read.offset < format::TopicListOffset(header) &&
          (read.offset - index) % format::kIndexEntrySize == 0)
        ++readings[(read.offset - index) / format::kIndexEntrySize + 1];
      if (read.keysRead > pressesFrom + 1) ++readAfterFirstPress;
    }
    EXPECT_EQ(readAfterFirstPress, 0);
    int otherwise = 0, first = 0;  // topics read another number of times, the first of them
    for (int t = kMostTopics; t >= 1; --t)
      if (readings[t] != 1 + (t == 1 ? 1 : 0)) ++otherwise, first = t;
    EXPECT_EQ(otherwise, 0) << "topic " << first << " read " << readings[first] << " times";
    const platform::ScreenBuffer& last =
        After(static_cast<int>(console.KeysRead() - keysBefore) - 1);
    EXPECT_EQ(RowText(last, 25, 3, 2 + static_cast<int>(c.lastMessage.size())), c.lastMessage);
  }
}

// The marks of the hits: the viewer window spans columns 1 to 60 and rows 1
// to 10 (text line L on row 1 + L, text column c on column 2 + c). "salt" is
// three times on page 1 of topic 1, once on its page 2 and twice in topic
// 2: six hits. "said four" runs over a line end into an indent, "gull
// wings" over a page break.
constexpr char kMarksPlay[] = R"(@width 60
@list 1 2 400
@topic 1 Act I Scene 1
Salt and salt, and salt once more.
NOBODY    Nobody said
          four words at sea.
The last line of the page ends: gull
@page
wings go by, and salt.
@topic 2 Act I Scene 2
No salt here? Yes: salt.
@name 400 Next Act/Scene
)";

// One letter a cell: t text, R the current hit (swapped, bold), o another hit, ? else.
std::string HitMarks(const ScreenBuffer& s, int row, int column, int length) {
  std::string marks;
  for (int c = column; c < column + length; ++c) {
    const platform::Cell& cell = s.At(c, row);
    if (cell.attr == kColours.textAttr && cell.look == 0)
      marks += 't';
    else if (cell.attr == 0x71 && cell.look == platform::kLookBold)
      marks += 'R';
    else if (cell.attr == kColours.textAttr && cell.look == platform::kLookUnderline)
      marks += 'o';
    else
      marks += '?';
  }
  return marks;
}

class ViewerMarksTest : public ViewerSearchTest {
 protected:
  const char* PlaySource() const override { return kMarksPlay; }
  // The count on the bottom frame line, two columns left of the page marks.
  static std::string Count(const ScreenBuffer& s) { return RowText(s, kBottom, 38, 45); }
  static std::string PageMarks(const ScreenBuffer& s) { return RowText(s, kBottom, 47, 57); }
};

TEST_F(ViewerMarksTest, EveryHitOfThePageIsMarkedTheCurrentOneReversedAndTheCountSaysWhichItIs) {
  EXPECT_TRUE(View(1, Search("salt") + std::vector<KeyWord>{'n', kKeyRight, kKeyEsc}));
  const ScreenBuffer& first = After(6);
  EXPECT_EQ(RowText(first, 2, 3, 36), "Salt and salt, and salt once more.");
  EXPECT_EQ(HitMarks(first, 2, 3, 24), "RRRRtttttoooottttttoooot");
  EXPECT_EQ(Count(first), " 1 of 6 ");
  EXPECT_EQ(PageMarks(first), "═════ PgDn ");
  const ScreenBuffer& second = After(7);
  EXPECT_EQ(HitMarks(second, 2, 3, 24), "ooootttttRRRRttttttoooot");
  EXPECT_EQ(Count(second), " 2 of 6 ");
  // The next key takes the count away; the marks stay.
  EXPECT_EQ(Count(After(8)), "════════");
  EXPECT_EQ(HitMarks(After(8), 2, 3, 24), "ooootttttRRRRttttttoooot");
}

TEST_F(ViewerMarksTest, AHitMarksItsCharactersOnlyAcrossALineEndAndOnBothPagesOfAPageBreak) {
  EXPECT_TRUE(View(1, Search("said four") + Search("gull wings") +
                          std::vector<KeyWord>{kKeyPgDn, kKeyPgUp, kKeyEsc}));
  // Over the line end: not the indent. Over the page break: the end of page
  // 1 and the start of page 2, both current while the hit is on the page
  // shown, and PgUp shows it again.
  const struct {
    int after, row;
    std::string text;  // the row's text from column 3
    int column;
    std::string marks;  // from the column
  } kRows[] = {
      {11, 3, "NOBODY    Nobody said", 19, "tRRRR"},
      {11, 4, "          four words at sea.", 3, "ttttttttttRRRRt"},
      {23, 5, "The last line of the page ends: gull", 34, "tRRRR"},
      {24, 2, "wings go by, and salt.", 3, "RRRRRt"},
      {25, 5, "The last line of the page ends: gull", 34, "tRRRR"},
  };
  for (const auto& r : kRows) {
    const ScreenBuffer& shown = After(r.after);
    EXPECT_EQ(RowText(shown, r.row, 3, 2 + static_cast<int>(r.text.size())), r.text) << r.after;
    EXPECT_EQ(HitMarks(shown, r.row, r.column, static_cast<int>(r.marks.size())), r.marks)
        << r.after << " row " << r.row;
  }
}

TEST_F(ViewerMarksTest, UnderMonochromeTheOtherHitsAreUnderlinedInReverseBesideTheCurrentOne) {
  const ScreenBuffer& shown = SearchedInMonochrome("salt");
  using platform::kLookReverse;
  using platform::kLookUnderline;
  const struct {
    int column;
    std::uint8_t look;
  } kCells[] = {{3, kLookReverse}, {7, 0}, {12, kLookUnderline | kLookReverse}, {16, 0}};
  for (const auto& c : kCells) EXPECT_EQ(shown.At(c.column, 2).look, c.look) << c.column;
}

// '?' reads a backward search: from the top of the page shown it takes the
// last hit before it; after it n goes on backward, N forward.
TEST_F(ViewerMarksTest, QuestionMarkSearchesBackwardAndTurnsNAndNRound) {
  EXPECT_TRUE(View(1, std::vector<KeyWord>{kKeyPgDn, '?'} + Typed("salt") +
                          std::vector<KeyWord>{kKeyEnter, 'n', 'N', 'N', kKeyEsc}));
  EXPECT_EQ(RowText(After(6), kBottom, 1, 8), "╘═?salt ");
  const struct {
    int after;
    int row, column;  // of the current hit
    const char* count;
  } kSteps[] = {
      {7, 2, 22, " 3 of 6 "},  // before page 2
      {8, 2, 12, " 2 of 6 "},  // n: backward
      {9, 2, 22, " 3 of 6 "},  // N: forward
      {10, 2, 20, " 4 of 6 "},
  };
  for (const auto& step : kSteps) {
    EXPECT_EQ(HitMarks(After(step.after), step.row, step.column, 4), "RRRR") << step.after;
    EXPECT_EQ(Count(After(step.after)), step.count) << step.after;
  }
  EXPECT_TRUE(play->session.search.backward);
}

// Once the page of the hit is left, n and N go on from the page shown: n
// takes the first hit at or after its top, N the last before it.
TEST_F(ViewerMarksTest, AfterPagingAwayFromTheHitNAndNGoOnFromThePageShown) {
  EXPECT_TRUE(View(
      1, Search("salt") + std::vector<KeyWord>{kKeyPgDn, 'n', kKeyPgUp, kKeyPgDn, 'N', kKeyEsc}));
  EXPECT_EQ(HitMarks(After(7), 2, 20, 4), "oooo");  // paged away: no current hit
  EXPECT_EQ(RowText(After(8), 2, 3, 24), "wings go by, and salt.");
  EXPECT_EQ(HitMarks(After(8), 2, 20, 4), "RRRR");
  EXPECT_EQ(Count(After(8)), " 4 of 6 ");
  EXPECT_EQ(HitMarks(After(11), 2, 22, 4), "RRRR");
  EXPECT_EQ(Count(After(11)), " 3 of 6 ");
}

// Enter on an empty prompt repeats the search from the page shown: in a
// topic opened again, from the top of its first page.
TEST_F(ViewerMarksTest, AnEmptyPromptInATopicOpenedAgainFindsTheHitOnItsFirstPage) {
  EXPECT_TRUE(View(1, Search("salt") + std::vector<KeyWord>{'n', kKeyEsc}));
  EXPECT_TRUE(View(1, std::vector<KeyWord>{'/', kKeyEnter, kKeyEsc}));
  EXPECT_EQ(HitMarks(After(2), 2, 3, 24), "RRRRtttttoooottttttoooot");
  EXPECT_EQ(Count(After(2)), " 1 of 6 ");
}

// A message and the count share the bottom frame line until the next key,
// over the page marks, which then come back.
TEST_F(ViewerMarksTest, TheCountFollowsAMessageOfGoingRoundThePlay) {
  EXPECT_TRUE(View(2, Search("salt") + std::vector<KeyWord>{'n', 'n', kKeyRight, kKeyEsc}));
  const ScreenBuffer& round = After(8);
  EXPECT_EQ(RowText(round, kBottom, 1, 33), "╘═Went round the end of the play ");
  EXPECT_EQ(Count(round), " 1 of 6 ");
  EXPECT_EQ(PageMarks(round), "           ");
  EXPECT_EQ(PageMarks(After(9)), "═════ PgDn ");
}

}  // namespace
