/*
 * Checks searching in decoded topic text, from raw bytes to the place on a page. SearchableText
 * folds the bytes to upper case with each run of blanks as one, a SearchPattern is looked for in
 * that folded form, and a match comes back as offsets into the original bytes. A random test holds
 * the folding against TopicTextWalker's events. The last test lays a topic out first, since
 * PlaceOfOffset needs that layout to turn a match's offset into page, line and column.
 */
#include "format/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "format/cp437_letters.h"
#include "format/topic_text_walker.h"

namespace {

using format::SearchableText;
using format::SearchPattern;
using format::TextMatch;

// The length comes from the view, so zero bytes inside a topic text are kept.
std::vector<std::uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

struct MatchCase {
  const char* rule;
  std::string_view text;  // decoded topic text
  std::string_view pattern;
  // Begin is inclusive and end exclusive: "salt" in "The salt road" is {4, 8}. Codes and extra
  // blanks inside a match count, so end minus begin can exceed the pattern's length; nullopt means
  // no match.
  std::optional<TextMatch> first;  // of FindNext from 0
};

TEST(TextSearch, MatchesWhatTheReaderShows) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded zeros; a plain literal would end at the first one, losing the
  // end code and what follows it.
  const MatchCase kCases[] = {
      {"plain", "The salt road\r\0"sv, "salt", TextMatch{4, 8}},
      {"letter case", "The SALT road\r\0"sv, "sAlT", TextMatch{4, 8}},
      {"accented letters: \x90 matches \x82", "caf\x82 \x90t\x82\r\0"sv, "\x82T\x90",
       TextMatch{5, 8}},
      {"an accent is not another letter", "cafe\r\0"sv, "caf\x82", std::nullopt},
      {"across a line end", "the salt\r   road\r\0"sv, "salt road", TextMatch{4, 16}},
      {"across a page break", "salt\r\x0croad\0"sv, "salt road", TextMatch{0, 10}},
      {"a run of blanks is one blank, typed or shown", "salt     road\0"sv, "salt  road",
       TextMatch{0, 13}},
      {"switches inside a word are not there", "sa\x01lt\x01 road\0"sv, "salt", TextMatch{0, 5}},
      {"across a cross-reference's edge", "the \x04\x07\x00\x05salt\x05 road\0"sv, "the salt r",
       TextMatch{0, 15}},
      {"a cross-reference's topic bytes are not there", "a\x04\x41\x42\x05x\x05\0"sv, "ab",
       std::nullopt},
      {"the last character of a topic", "a lantern\0"sv, "ern", TextMatch{6, 9}},
      {"nothing after the end code", "salt\0road\0"sv, "road", std::nullopt},
      {"a text cut short ends where it ends", "road\x04\x01"sv, "road", TextMatch{0, 4}},
      {"an empty pattern finds nothing", "road\0"sv, "", std::nullopt},
      {"a pattern longer than the text", "ab\0"sv, "abc", std::nullopt},
  };
  for (const MatchCase& c : kCases) {
    const std::vector<std::uint8_t> text = Text(c.text);
    EXPECT_EQ(SearchableText(text).FindNext(SearchPattern(c.pattern)), c.first) << c.rule;
  }
}

TEST(TextSearch, NextPreviousAndAllGoThroughTheMatchesInOrder) {
  // The explicit 9 takes in the closing zero. "aa" begins at 0, 3 and 6.
  const std::vector<std::uint8_t> text = Text(std::string_view("aa aa\raa\0", 9));
  const SearchableText s(text);
  const SearchPattern p("aa");
  EXPECT_EQ(s.FindNext(p, 0), (TextMatch{0, 2}));
  // FindNext accepts a match beginning at the given offset or later, so from 7 the one at 6 is
  // already passed.
  EXPECT_EQ(s.FindNext(p, 1), (TextMatch{3, 5}));
  EXPECT_EQ(s.FindNext(p, 7), std::nullopt);
  // FindPrevious wants a match beginning strictly before the offset: from 6 it gives the one at 3,
  // not the one at 6.
  EXPECT_EQ(s.FindPrevious(p, 6), (TextMatch{3, 5}));
  EXPECT_EQ(s.FindPrevious(p, 3), (TextMatch{0, 2}));
  EXPECT_EQ(s.FindPrevious(p, 0), std::nullopt);
  std::vector<TextMatch> all;
  EXPECT_EQ(s.FindAll(p, 2, all), 3u);  // the count goes on past the limit
  EXPECT_EQ(all, (std::vector<TextMatch>{{0, 2}, {3, 5}}));
  // Overlapping matches are each found: "aaa" holds "aa" twice.
  const std::vector<std::uint8_t> three = Text(std::string_view("aaa\0", 4));
  all.clear();
  EXPECT_EQ(SearchableText(three).FindAll(p, 10, all), 2u);
}

// The searchable text reads the bytes in a loop of its own; it must read
// them as the walker does, on any bytes: the codes, cut cross-references,
// blanks of every kind and letters of both cases, in random texts.
TEST(TextSearch, ReadsAnyBytesAsTheWalkerDoes) {
  const std::uint8_t kAlphabet[] = {0, 1, 2, 3, 4, 5, 12, 13, ' ', 0xFF, 'a', 'B', 0x82, 0x90, '.'};
  // The fixed seed gives the same texts on every run, so a failing round number can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> text(random() % 40);
    for (std::uint8_t& b : text) b = kAlphabet[random() % sizeof kAlphabet];
    std::vector<std::uint8_t> folded;
    std::vector<TextMatch> blanks;  // where each folded blank begins, as a match of " "
    format::TopicTextWalker walk(text);
    format::TextEvent e;
    while (walk.Next(e)) {
      const bool character = e.kind == format::TextEventKind::kCharacter;
      // Switches and cross-reference events leave nothing behind, not even a blank, so the letters
      // on both sides of them join.
      if (!character && e.kind != format::TextEventKind::kNewLine &&
          e.kind != format::TextEventKind::kNewPage)
        continue;
      const bool blank = !character || e.byte == ' ' || e.byte == 0xFF;
      // Only the first blank of a run is kept, so the recorded offset is where the run begins.
      if (blank && !folded.empty() && folded.back() == ' ') continue;
      folded.push_back(blank ? ' ' : format::Cp437ToUpper(e.byte));
      // The match covers just that first byte: the run in "salt\r   road" gives {8, 9}, not {8,
      // 12}.
      if (blank) blanks.push_back({e.offset, e.offset + 1});
    }
    const SearchableText searchable(text);
    const std::span<const std::uint8_t> got = searchable.Folded();
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), folded) << "round " << round;
    std::vector<TextMatch> found;
    // Texts have at most 39 bytes, so the limit of 100 cannot cut the list short.
    searchable.FindAll(SearchPattern(" "), 100, found);
    EXPECT_EQ(found, blanks) << "round " << round;
  }
}

TEST(TextSearch, APlaceIsThePageLineAndColumnTheViewerDrawsItAt) {
  // Two pages of 3 lines (window height 5): "one", "two", "three" | "four".
  using namespace std::string_view_literals;
  const std::vector<std::uint8_t> text =
      Text("one\rtwo\r\x01th\x01ree\rfour \x04\x02\x00\x05word\x05\r\0"sv);
  format::TopicLayout layout{};
  format::LayOutTopic(text, {40, 5}, {7, 11, {14, 14, 14}}, layout);
  ASSERT_EQ(layout.pageCount, 2);
  const SearchableText searchable(text);
  const auto place = [&](std::string_view pattern) {
    const std::optional<TextMatch> m = searchable.FindNext(SearchPattern(pattern));
    EXPECT_TRUE(m.has_value()) << pattern;
    // A pattern that isn't found gives nullopt, which also fails the caller's comparison.
    return m ? format::PlaceOfOffset(text, layout, m->begin) : std::nullopt;
  };
  EXPECT_EQ(place("one"), (format::TextPlace{1, 1, 2}));
  // Text starts in column 2 and switches take no column: t is at 2, h at 3, so "ree" begins at 4.
  EXPECT_EQ(place("ree"), (format::TextPlace{1, 3, 4}));
  EXPECT_EQ(place("word"), (format::TextPlace{2, 1, 7}));
  EXPECT_EQ(format::PlaceOfOffset(text, layout, text.size() + 5), std::nullopt);
}

}  // namespace
