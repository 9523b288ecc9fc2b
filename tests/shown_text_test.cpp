#include "tools/scr_file/shown_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "platform/cp437.h"
#include "test_support.h"
#include "tools/source/play_file_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using testsupport::MustBuild;

// A window 20 wide: text columns 2 to 17, sixteen characters a line.
const std::string kPlay =
    "@width 20\n"
    "@list 1 2 3\n"
    "@topic 1 The Quay\n"
    "NELL  The {1}tide{1} is in.\n"
    "JOSS  Then the [[boat|3]] can go.\n"
    "This line is far longer than the window.\n"
    "\n"
    "@page\n"
    "JOSS  Salt\\\n"
    "    road, at last.\n"
    "\n"
    "\n"
    "@name 2 the quay\n"
    "@topic 3 Boat\n"
    "A boat of tarred planks.\n";

TEST(PlayText, ShowsTheLinesOfEachPageAsTheViewerDrawsThem) {
  const Bytes file = MustBuild(kPlay);
  const format::PlayFileView view(file);
  const auto text = scrtool::LoadShownText(view, 1);
  ASSERT_TRUE(text);
  const std::vector<scrtool::ShownPage> pages = scrtool::ShownPages(*text, 20);
  ASSERT_EQ(pages.size(), 2u);
  // Codes are not there, a line is cut at the last text column, and the line
  // the closing page break or line end begins is there, empty.
  EXPECT_EQ(pages[0], (scrtool::ShownPage{"NELL  The tide i", "JOSS  Then the b",
                                          "This line is far", "", "", ""}));
  EXPECT_EQ(pages[1], (scrtool::ShownPage{"JOSS  Salt    ro", "", "", ""}));
  EXPECT_EQ(scrtool::PagesAsText(pages, true),
            "NELL  The tide i\nJOSS  Then the b\nThis line is far\n\f\nJOSS  Salt    ro\n");
  EXPECT_EQ(scrtool::TopicNameOf(view, 1), "The Quay");
  EXPECT_EQ(scrtool::TopicNameOf(view, 2), "the quay");
}

TEST(PlayText, NamesATopicByNumberOrByNameInEitherCase) {
  const Bytes file = MustBuild(kPlay);
  const format::PlayFileView view(file);
  using Topics = std::vector<std::uint16_t>;
  EXPECT_EQ(scrtool::TopicsNamed(view, "3").topics, Topics{3});
  EXPECT_EQ(scrtool::TopicsNamed(view, "003").topics, Topics{3});
  EXPECT_EQ(scrtool::TopicsNamed(view, "THE QUAY").topics, (Topics{1, 2}));
  EXPECT_EQ(scrtool::TopicsNamed(view, "bOAT").topics, Topics{3});
  for (const char* none : {"0", "4", "99999999999999999999", "Boat ", "Quay", ""})
    EXPECT_EQ(scrtool::TopicsNamed(view, none).topics, Topics{}) << none;
}

TEST(PlayText, NamesATopicByTheFirstWholeWordsOfItsName) {
  const Bytes file = MustBuild(
      "@topic 1 I.1 Quay\nx\n@topic 2 I.10 Dock\nx\n@topic 3 II.1 Caf\xC3\xA9\nx\n"
      "@topic 4 II.2 Road\nx\n@topic 5 II.2 Road, dusk\nx\n@topic 6 12 Bay\nx\n");
  const format::PlayFileView view(file);
  using Topics = std::vector<std::uint16_t>;
  struct Case {
    const char* name;  // in code page 437
    Topics topics, candidates;
  };
  const Case kCases[] = {
      {"I.1", {1}, {}},
      {"i.1 QUAY", {1}, {}},
      {"I.10", {2}, {}},
      {"II.1 CAF\x90", {3}, {}},  // É folds to é as the play's search folds it
      {"II.2 Road", {4}, {}},     // a whole name wins over the longer one it begins
      {"II.2", {}, {4, 5}},       // ambiguous: the candidates, none named
      {"II.2 road,", {5}, {}},    // words as the names write them, the comma too
      {"12", {}, {}},             // a bare number is a topic number, never the start of a name
      {"2", {2}, {}},
      {"I", {}, {}},  // "I.1" is a word of its own
      {"I.1 Qu", {}, {}},
      {"Quay", {}, {}},
      {"I.1 ", {}, {}},
      {" I.1", {}, {}},
      {"II.2  Road", {}, {}},
  };
  for (const Case& c : kCases) {
    const scrtool::NamedTopics named = scrtool::TopicsNamed(view, c.name);
    EXPECT_EQ(named.topics, c.topics) << c.name;
    EXPECT_EQ(named.candidates, c.candidates) << c.name;
  }
}

TEST(PlayText, SearchFindsEachHitOnItsShownLineAcrossLinesAndCase) {
  const Bytes file = MustBuild(kPlay);
  const scrtool::PlaySearch found =
      scrtool::SearchPlayFile(file, format::SearchPattern("SALT ROAD"));
  ASSERT_TRUE(found.playFile);
  ASSERT_EQ(found.hits.size(), 1u);
  const scrtool::ShownHit& h = found.hits[0];
  EXPECT_EQ(h.topic, 1);
  EXPECT_EQ(h.name, "The Quay");
  EXPECT_EQ(h.page, 2);
  EXPECT_EQ(h.line, 1);
  EXPECT_EQ(h.shownLine, "JOSS  Salt    ro");

  // Overlapping hits each count; a hit inside a cross-reference's words too.
  const scrtool::PlaySearch as = scrtool::SearchPlayFile(file, format::SearchPattern("a"));
  std::vector<std::uint16_t> topics;
  for (const scrtool::ShownHit& hit : as.hits) topics.push_back(hit.topic);
  EXPECT_EQ(topics, (std::vector<std::uint16_t>{1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3}));
  EXPECT_EQ(scrtool::SearchPlayFile(file, format::SearchPattern("tidal")).hits.size(), 0u);
  EXPECT_FALSE(scrtool::SearchPlayFile(Bytes(40, 'x'), format::SearchPattern("x")).playFile);
}

TEST(PlayText, SearchesOnlyWhatTheReaderCanShow) {
  // Topic 1 runs to 50 pages, of which the viewer shows 49.
  std::string source = "@list 1 2\n@topic 1 Long\n";
  for (int page = 1; page <= 50; ++page)
    source += "page " + std::to_string(page) + (page < 50 ? "\n@page\n" : "\n");
  source += "@topic 2 Short\npage 51\n";
  Bytes file = MustBuild(source);
  const format::SearchPattern pattern("page");
  std::vector<int> pages;
  for (const scrtool::ShownHit& h : scrtool::SearchPlayFile(file, pattern).hits)
    pages.push_back(h.topic == 1 ? h.page : 100 + h.page);
  std::vector<int> expected;
  for (int page = 1; page <= 49; ++page) expected.push_back(page);
  expected.push_back(101);
  EXPECT_EQ(pages, expected);

  // A buffer too small for the blocks: the reader loads no text, so nothing is found.
  file[format::kBufferSizeOffset] = 4;
  file[format::kBufferSizeOffset + 1] = 0;
  const format::PlayFileView view(file);
  EXPECT_FALSE(scrtool::LoadShownText(view, 2));
  EXPECT_TRUE(scrtool::SearchPlayFile(file, pattern).hits.empty());
}

TEST(PlayText, WritesUtf8OrTheReadersAsciiForms) {
  // é, a box corner, a line, a shade, ±, and the byte 10 (a glyph, not a line end).
  const std::string shown = "Caf\x82 \xDA\xC4\xB3\xB1\xF1\x0A";
  EXPECT_EQ(scrtool::ForOutput(shown, true),
            "Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x82"
            "\xE2\x96\x92\xC2\xB1\xE2\x97\x99");
  EXPECT_EQ(scrtool::ForOutput(shown, false), "Cafe +-|#??");
  EXPECT_EQ(platform::Utf8ToCp437("Caf\xC3\xA9"), "Caf\x82");
  EXPECT_EQ(platform::Utf8ToCp437("a\tb"), std::nullopt);
  EXPECT_EQ(platform::Utf8ToCp437("\xC3"), std::nullopt);
}

}  // namespace
