// Searching from the topic list: the prompt on its bottom frame line, the
// list of every hit, the viewer opened on a hit and left back to the list,
// a search without hits, and the hits a search of the play leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playfile/hit_list.h"
#include "playfile/play_search.h"
#include "playfile/topic_picker.h"
#include "tui/search_prompt.h"
#include "viewer_test_support.h"

namespace {

using platform::KeyWord;
using platform::RowText;
using platform::ScreenBuffer;
using namespace viewertest;

// The topic list: one row of four names from column 1 to 70, rows 1 to 3.
// The viewer's window, where the hits are listed: columns 1 to 40, rows 1 to
// 10. "salt" is on pages 1 and 2 of topic 1 and in topic 2.
constexpr char kPlay[] = R"(@width 40
@namesize 16
@list 1 2 3 400
@topic 1 Act I Scene 1
The lamp is lit by the [[stair|20]].
Salt on the sill.
@page
Page two: more salt here.
@topic 2 Act I Scene 2
The road of salt and the quay.
@name 3 Nothing
@topic 20 Stair
Stone steps.
@name 400 Next Act/Scene
)";

class TopicListSearchTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    RebindAsReadingAPlay();
    playfile::TopicListHeader = " The Test Play ";
  }
  std::uint16_t Choose(OpenPlay* p, const std::vector<KeyWord>& keys) {
    QueueKeys(keys);
    return playfile::PickTopic(screen, *p->file, p->session, 1, 1, 14, 4,
                               playfile::TopicListSearchOf(screen, *p->file, p->session, history))
        .topic;
  }

  tui::SearchHistory history;
};

TEST_F(TopicListSearchTest, EveryHitIsListedAndEnterOpensTheViewerOnItUntilItIsLeft) {
  OpenPlay* p = Open(kPlay, 1, 10);
  EXPECT_EQ(Choose(p, Search("salt") + std::vector<KeyWord>{kKeyDown, kKeyEnter, 'n', kKeyEsc,
                                                            kKeyEsc, kKeyEsc}),
            0);
  EXPECT_EQ(RowText(After(5), 3, 1, 8), "╘═/salt ");
  // The list of hits over the viewer's window: the name in a column of its
  // own, the page, and the hit at a fixed column of the text around it.
  const ScreenBuffer& list = After(6);
  EXPECT_EQ(RowText(list, 1, 1, 40), "╒══════════ 3 hits for salt ═══════════╕");
  EXPECT_EQ(RowText(list, 2, 2, 39), " Act I Scene 1   p.1   ir. Salt on th ");
  EXPECT_EQ(RowText(list, 3, 2, 39), " Act I Scene 1   p.2   ore salt here. ");
  EXPECT_EQ(RowText(list, 4, 2, 39), " Act I Scene 2   p.1    of salt and t ");
  EXPECT_EQ(RowText(list, 5, 1, 40), "╘══════════════════════════════════════╛");
  EXPECT_EQ(HitAttrs(list, 2, 2, 3), "SSS");
  // Enter on the second: its page with the hit; n goes on from it.
  EXPECT_NE(RowText(After(8), 1, 1, 40).find(" Act I Scene 1 "), std::string::npos);
  EXPECT_EQ(RowText(After(8), 2, 3, 27), "Page two: more salt here.");
  EXPECT_EQ(HitAttrs(After(8), 2, 17, 6), "tRRRRt");
  EXPECT_NE(RowText(After(9), 1, 1, 40).find(" Act I Scene 2 "), std::string::npos);
  EXPECT_EQ(HitAttrs(After(9), 2, 14, 6), "tRRRRt");
  // Esc in the viewer: the list as it was left; Esc there: the topic list.
  EXPECT_EQ(RowText(After(10), 3, 2, 38), RowText(list, 3, 2, 38));
  EXPECT_EQ(HitAttrs(After(10), 3, 2, 3), "SSS");
  EXPECT_EQ(After(11).cells, After(0).cells);
}

// '?' reads the search after a '?' and lists the same hits as '/'; the
// viewer opened from the list then goes on backward with n.
TEST_F(TopicListSearchTest, AQuestionMarkListsTheSameHitsAsASlash) {
  OpenPlay* p = Open(kPlay, 1, 10);
  EXPECT_EQ(
      Choose(p, Search("salt") + std::vector<KeyWord>{kKeyEsc, '?', kKeyEnter, kKeyEsc, kKeyEsc}),
      0);
  EXPECT_EQ(RowText(After(8), 3, 1, 4), "╘═? ");
  EXPECT_EQ(After(9).cells, After(6).cells);
  EXPECT_TRUE(p->session.search.backward);
}

TEST_F(TopicListSearchTest, EscAtThePromptAndASearchWithoutHitsLeaveTheListAsItWas) {
  OpenPlay* p = Open(kPlay, 1, 10);
  EXPECT_EQ(Choose(p, std::vector<KeyWord>{kKeyRight, '/', 'a', kKeyEsc, kKeyEnter}), 2);
  EXPECT_EQ(RowText(After(3), 3, 1, 6), "╘═/a  ");
  EXPECT_EQ(After(4).cells, After(1).cells);

  EXPECT_EQ(Choose(p, std::vector<KeyWord>{kKeyRight} + Search("xyz") +
                          std::vector<KeyWord>{kKeyRight, kKeyEnter}),
            3);
  EXPECT_EQ(RowText(After(6), 3, 1, 20), "╘═Not found: xyz    ");
  EXPECT_EQ(After(6).At(3, 3).attr, kColours.frameAttr);
  EXPECT_EQ(RowText(After(6), 2, 1, 70), RowText(After(1), 2, 1, 70));
  EXPECT_EQ(RowText(After(7), 3, 1, 70), RowText(After(0), 3, 1, 70));
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"xyz"}));
}

// A topic of a long name, as an import gives them, with two hits on one
// line, and a name with a letter the code page has only with its accent.
constexpr char kGullsPlay[] = R"(@width 40
@namesize 40
@list 1 2 400
@topic 1 I.2 Lighthouse gallery, continuous
Oh the gulls go out and the gulls come in.
@topic 2 Zoë
ZOE  I saw them. Zoë saw them.
@name 400 Next Act/Scene
)";

TEST_F(TopicListSearchTest, EachRowTellsItsHitApartByTheTextAroundItUnderANameCutShort) {
  OpenPlay* p = Open(kGullsPlay, 1, 10);
  EXPECT_EQ(Choose(p, Search("gulls") + std::vector<KeyWord>{kKeyEsc, kKeyEsc}), 0);
  const ScreenBuffer& list = After(7);
  EXPECT_EQ(RowText(list, 1, 1, 40), "╒══════════ 2 hits for gulls ══════════╕");
  EXPECT_EQ(RowText(list, 2, 2, 39), " I.2 Lighthouse  p.1   the gulls go o ");
  EXPECT_EQ(RowText(list, 3, 2, 39), " I.2 Lighthouse  p.1   the gulls come ");
}

// Typed as a terminal sends it: Ë, which the code page lacks, is searched
// as E and finds E and ë alike; ж, which no play can hold, is said on the
// prompt's line until the next key, and nothing is searched.
TEST_F(TopicListSearchTest, ALetterTheCodePageLacksIsItsBaseLetterAndOneWithNoFormIsSaid) {
  OpenPlay* p = Open(kGullsPlay, 1, 10);
  QueueKeys({'/'});
  console.AddTypedText("ZO\xc3\x8b");
  console.AddKeys({kKeyEnter, kKeyEsc, '/'});
  console.AddTypedText("\xd0\xb6");
  console.AddKeys({kKeyRight, kKeyEsc});
  EXPECT_EQ(playfile::PickTopic(screen, *p->file, p->session, 1, 1, 14, 4,
                                playfile::TopicListSearchOf(screen, *p->file, p->session, history))
                .topic,
            0);
  EXPECT_EQ(RowText(After(4), 3, 1, 8), "╘═/ZOE  ");
  std::vector<std::string> list;
  for (int row = 1; row <= 3; ++row) list.push_back(RowText(After(5), row, 1, 40));
  EXPECT_EQ(list,
            (std::vector<std::string>{"╒═══════════ 2 hits for ZOE ═══════════╕",
                                      "│ Zo\xc3\xab             p.1       ZOE I saw  │",
                                      "│ Zo\xc3\xab             p.1   em. Zo\xc3\xab saw th │"}));
  EXPECT_EQ(RowText(After(8), 3, 1, 40), "╘═Not in the play's alphabet: U+0436    ");
  EXPECT_EQ(RowText(After(9), 3, 1, 40), RowText(After(0), 3, 1, 40));
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"ZOE"}));
}

std::string ManyHitsPlay() {
  std::string s = "@width 40\n@list 1 400\n@topic 1 Many\n";
  for (int line = 0; line < 40; ++line) s += "x x x x x x x x x x x x x x x x x\n";  // 17 a line
  return s + "@name 400 Next Act/Scene\n";
}

TEST_F(TopicListSearchTest, MoreThanFiveHundredHitsListTheFirstFiveHundredAndTheCount) {
  OpenPlay* p = Open(ManyHitsPlay(), 1, 10);
  EXPECT_EQ(Choose(p, Search("X") + std::vector<KeyWord>{kKeyEnd, kKeyEsc, kKeyEsc}), 0);
  EXPECT_EQ(RowText(After(3), 1, 1, 40), "╒════ first 500 of 680 hits for X ═════╕");
  // The 500th: the 7th x of line 30, on page 4 (eight lines a page).
  EXPECT_EQ(RowText(After(4), 9, 2, 39), " Many            p.4   x x x x x x x  ");
}

TEST(PlaySearchTest, HitsOnPagesBeyondTheRecordedOnesAreLeftOut) {
  // 51 pages of ten columns: "salt" on the first and on the 51st.
  std::string source = "@width 40\n@list 1 400\n@topic 1 Long\nsalt\n";
  for (int page = 2; page <= 51; ++page)
    source += "@page\n" + std::string(page == 51 ? "salt" : "-") + "\n";
  source += "@name 400 Next Act/Scene\n";
  std::vector<std::uint8_t> bytes;
  std::vector<scrtool::Diagnostic> errors;
  ASSERT_TRUE(scrtool::BuildPlayFile(source, "long.play", bytes, errors))
      << scrtool::FormatDiagnostic(errors.front());
  playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(bytes));
  ASSERT_NE(opened.playFile, nullptr);
  const playfile::ViewerSession session(opened.playFile->header, {1, 1, 10, 80}, kColours,
                                        tui::kDefaultFrameChars);
  playfile::KnownHits salt(format::SearchPattern("salt"));
  const playfile::PlayHits all = playfile::FindAllInPlay(*opened.playFile, session, salt, 500);
  EXPECT_EQ(all.total, 1u);
  ASSERT_EQ(all.hits.size(), 1u);
  EXPECT_EQ(all.hits[0].page, 1);
  // From just after it, the search goes round the play to it again.
  const playfile::PlaySearchResult next =
      playfile::FindInPlay(*opened.playFile, session, salt, {1, all.hits[0].match.begin + 1},
                           playfile::SearchDirection::kForward);
  EXPECT_EQ(next.hit, all.hits[0]);
  EXPECT_TRUE(next.wrapped);
}

// A store that keeps no more hits than its bound: a topic whose hits do not
// fit is read again when they are wanted, and every search finds what it
// finds with room for all.
TEST(PlaySearchTest, HitsPastTheStoresBoundAreFoundByReadingTheirTopicAgain) {
  std::vector<std::uint8_t> bytes;
  std::vector<scrtool::Diagnostic> errors;
  ASSERT_TRUE(scrtool::BuildPlayFile(kPlay, "salt.play", bytes, errors))
      << scrtool::FormatDiagnostic(errors.front());
  playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(bytes));
  ASSERT_NE(opened.playFile, nullptr);
  const playfile::PlayFile& play = *opened.playFile;
  const playfile::ViewerSession session(play.header, {1, 1, 10, 80}, kColours,
                                        tui::kDefaultFrameChars);
  const format::SearchPattern salt("salt");
  playfile::KnownHits roomy(salt);
  playfile::KnownHits tight(salt, 2);  // topic 1's two hits, not topic 2's one
  const playfile::PlayHits all = playfile::FindAllInPlay(play, session, roomy, 500);
  ASSERT_EQ(all.total, 3u);
  for (int pass = 0; pass < 2; ++pass) {
    const playfile::PlayHits found = playfile::FindAllInPlay(play, session, tight, 500);
    EXPECT_EQ(found.total, all.total);
    EXPECT_EQ(found.hits, all.hits);
  }
  EXPECT_EQ(tight.What(1), playfile::KnownHits::Known::kHits);
  EXPECT_EQ(tight.What(2), playfile::KnownHits::Known::kHitsNotKept);
  EXPECT_EQ(tight.What(3), playfile::KnownHits::Known::kHits);  // no text: no hits
  EXPECT_TRUE(tight.Hits(2).empty());
  using Dir = playfile::SearchDirection;
  for (const Dir direction : {Dir::kForward, Dir::kBackward}) {
    for (const playfile::SearchHit& from : all.hits) {
      const playfile::SearchStart start{from.topic, from.match.begin + 1};
      const playfile::PlaySearchResult expected =
          playfile::FindInPlay(play, session, roomy, start, direction);
      const playfile::PlaySearchResult got =
          playfile::FindInPlay(play, session, tight, start, direction);
      EXPECT_EQ(got.hit, expected.hit);
      EXPECT_EQ(got.wrapped, expected.wrapped);
    }
  }
}

}  // namespace
