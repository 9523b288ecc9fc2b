#include "format/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "format/cp437_letters.h"
#include "format/topic_text_walker.h"
#include "platform/typed_text.h"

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
      // Letters as people type them: \x89 is ë, \x82 é, \x90 É, \x8a è, \x91 æ.
      {"a plain letter finds it with a diacritic", "Zo\x89 came\0"sv, "zoe", TextMatch{0, 3}},
      {"and in either case", "ZO\x89\0"sv, "Zoe", TextMatch{0, 3}},
      {"and without one", "The ZOE\0"sv, "zoe", TextMatch{4, 7}},
      {"e finds é è and ë alike", "\x8a\x82\x89\0"sv, "eee", TextMatch{0, 3}},
      {"a letter typed with its diacritic finds it in either case", "\x90t\x82\0"sv, "\x82t\x82",
       TextMatch{0, 3}},
      {"but not the plain letter", "ete\0"sv, "\x82t\x82", std::nullopt},
      {"nor the letter with another diacritic", "\x8at\x82\0"sv, "\x82t\x82", std::nullopt},
      {"a diacritic in the middle of a pattern", "the caf\x82 was\0"sv, "caf\x82 w",
       TextMatch{4, 10}},
      {"a plain letter first, an accented one after", "caf\x82 cafe\0"sv, "cafe", TextMatch{0, 4}},
      {"æ is not written as a plain letter", "\x91\0"sv, "a", std::nullopt},
  };
  for (const MatchCase& c : kCases) {
    const std::vector<std::uint8_t> text = Text(c.text);
    EXPECT_EQ(SearchableText(text).FindNext(SearchPattern(c.pattern)), c.first) << c.rule;
  }
}

// A typed search text, in UTF-8, as the prompt and scrtool give it to the
// match: a letter the code page lacks is searched as its base letters.
TEST(TextSearch, TypedLettersTheCodePageLacksAreSearchedAsTheirBaseLetters) {
  using namespace std::string_view_literals;
  const std::vector<std::uint8_t> text = Text("ZOE Zoe Zo\x89 cue\0"sv);  // \x89: ë
  const SearchableText searchable(text);
  const platform::TypedText typed =
      platform::TypedTextForm("ZO\xc3\x8b");  // ZOË: no Ë in code page 437
  EXPECT_EQ(typed.cp437, "ZOE");
  std::vector<TextMatch> all;
  EXPECT_EQ(searchable.FindAll(SearchPattern(typed.cp437), 10, all), 3u);
  // A letter the code page has stays itself: ë is \x89, found once.
  EXPECT_EQ(platform::TypedTextForm("zo\xc3\xab").cp437, "zo\x89");
  all.clear();
  EXPECT_EQ(searchable.FindAll(SearchPattern("zo\x89"), 10, all), 1u);

  struct TypedCase {
    std::string_view utf8;
    std::string_view cp437;
    char32_t withoutForm;
  };
  const TypedCase kCases[] = {
      {"\xc5\x92uvre", "OEuvre", 0},                                        // Œ: two base letters
      {"it\xe2\x80\x99s \xe2\x80\x94 so\xe2\x80\xa6", "it's -- so...", 0},  // punctuation
      {"\xd0\xb6"
       "ena",
       "", 0x436},  // no form: said, never dropped
      {"a\tb", "a", U'\t'},
  };
  for (const TypedCase& c : kCases) {
    const platform::TypedText t = platform::TypedTextForm(c.utf8);
    EXPECT_EQ(t.cp437, c.cp437) << c.utf8;
    EXPECT_EQ(t.withoutForm, c.withoutForm) << c.utf8;
  }
  EXPECT_EQ(platform::NotInAlphabetMessage(0x436, true), "Not in the play's alphabet: \xd0\xb6");
  EXPECT_EQ(platform::NotInAlphabetMessage(0x436, false), "Not in the play's alphabet: U+0436");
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

// The scan of a whole play's search finds, in one pass over the bytes,
// what the searchable text finds on the pages the layout records, and the
// characters a row of the hit list shows are the searchable text's: on
// random texts of every code, with pages enough to pass the last recorded.
TEST(TextSearch, TheOnePassScanFindsTheSearchableTextsMatchesOnTheLayoutsPages) {
  const std::uint8_t kAlphabet[] = {0,    1,    2,    4,   5,   12,  13,  13,  13,
                                    ' ',  ' ',  0xFF, 'a', 'A', 'b', 'e', 'E', 0x82,
                                    0x90, 0x89, 0x8A, 'a', 'b', 'e', '.'};
  const std::string_view kPatterns[] = {"a", "ab", "a b", " b", "e", "\x82", "E a", "b ", "ee"};
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    // Up to 500 bytes: past 49 pages of one or two lines now and then.
    std::vector<std::uint8_t> text(random() % 500);
    for (std::uint8_t& b : text) b = kAlphabet[random() % sizeof kAlphabet];
    // The end code mostly late, so that the pages run on.
    for (std::uint8_t& b : text)
      if (b == 0 && random() % 8 != 0) b = 'a';
    const std::uint8_t rows = static_cast<std::uint8_t>(3 + random() % 2);
    format::TopicLayout layout{};
    format::LayOutTopic(text, {40, rows}, {7, 11, {14, 14, 14}}, layout);
    const SearchableText searchable(text);
    for (const std::string_view pattern : kPatterns) {
      const SearchPattern p(pattern);
      std::vector<TextMatch> all;
      searchable.FindAll(p, 1000, all);
      std::vector<format::PagedMatch> expected;
      for (const TextMatch& m : all)
        if (const std::optional<format::TextPlace> place =
                format::PlaceOfOffset(text, layout, m.begin))
          expected.push_back({m, static_cast<std::uint8_t>(place->page)});
      std::vector<format::PagedMatch> scanned;
      format::FindPagedMatches(text, p, rows, scanned);
      EXPECT_EQ(scanned, expected) << "round " << round << ", pattern '" << pattern << "'";
    }
    std::vector<std::uint8_t> shown;
    std::vector<std::uint32_t> offsets;
    for (format::ShownCharacters c(text); c.More(); c.Advance()) {
      shown.push_back(format::Cp437ToUpper(c.Character() == 0xFF ? ' ' : c.Character()));
      offsets.push_back(static_cast<std::uint32_t>(c.Offset()));
    }
    const auto folded = searchable.Folded();
    const auto foldedOffsets = searchable.Offsets();
    EXPECT_EQ(shown, std::vector<std::uint8_t>(folded.begin(), folded.end())) << "round " << round;
    EXPECT_EQ(offsets, std::vector<std::uint32_t>(foldedOffsets.begin(), foldedOffsets.end()));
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
