#include "format/topic_text_walker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/cross_ref_words.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The walk as one line: characters as themselves, "|" a line end, "/" a page
// break, "{n}" a switch, "<t>" a cross-reference start to topic t, each code
// with "@offset"; then the stop.
std::string Walk(const Bytes& text, std::size_t from = 0) {
  format::TopicTextWalker walk(text, from);
  format::TextEvent e;
  std::string out;
  while (walk.Next(e)) {
    switch (e.kind) {
      case format::TextEventKind::kCharacter:
        out += static_cast<char>(e.byte);
        continue;
      case format::TextEventKind::kNewLine:
        out += "|";
        break;
      case format::TextEventKind::kNewPage:
        out += "/";
        break;
      case format::TextEventKind::kSwitch:
        out += "{" + std::to_string(e.byte) + "}";
        break;
      case format::TextEventKind::kCrossRef:
        out += "<" + std::to_string(e.target) + ">";
        break;
    }
    out += "@" + std::to_string(e.offset);
  }
  switch (walk.Stop()) {
    case format::TextStop::kEndCode:
      out += " end";
      break;
    case format::TextStop::kEndOfSpan:
      out += " span";
      break;
    case format::TextStop::kCrossRefCut:
      out += " cut";
      break;
    case format::TextStop::kWalking:
      out += " walking";
      break;
  }
  return out + "@" + std::to_string(walk.StopOffset());
}

TEST(TopicTextWalker, YieldsEveryElementWithItsOffsetAndStops) {
  struct Case {
    Bytes text;
    std::size_t from;
    std::string walk;
  };
  const Case cases[] = {
      {{'a', 13, 'b', 12, 'c', 0, 'd'}, 0, "a|@1b/@3c end@5"},
      {{1, 'a', 2, 3, 5}, 0, "{1}@0a{2}@2{3}@3{5}@4 span@5"},
      {{4, 7, 1, 5, 'w', 5, 0}, 0, "<263>@0{5}@3w{5}@5 end@6"},
      {{4, 13, 12, 'x', 0}, 0, "<3085>@0x end@4"},  // topic bytes are never codes
      {{6, 11, 14, 255}, 0, "\x06\x0B\x0E\xFF span@4"},
      {{'a', 4, 7}, 0, "a cut@1"},
      {{4}, 0, " cut@0"},
      {{}, 0, " span@0"},
      {{'a', 'b', 0}, 1, "b end@2"},
      {{'a'}, 5, " span@1"},  // from past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.text, c.from), c.walk) << testing::PrintToString(c.text);
  }
}

TEST(TopicTextWalker, CountsLinesAndColumnsFromItsStart) {
  const Bytes text = {'x', 'a', 1, 'b', 13, 4, 9, 0, 'c', 12, 'd'};
  format::TopicTextWalker walk(text, 1);
  format::TextEvent e;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
  while (walk.Next(e)) places.emplace_back(e.line, e.column);
  // a, {1}, b, line end, <9>, c, page break, d
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0, 0}, {0, 1}, {0, 1}, {0, 2}, {1, 0}, {1, 0}, {1, 1}, {2, 0}};
  EXPECT_EQ(places, expected);
}

// The scan as one line: each part as kind@offset/line, with <crossRef for
// the parts that belong to a cross-reference's words.
std::string Scan(const Bytes& text) {
  format::CrossRefScanner scan(text);
  format::CrossRefPart part;
  std::string out;
  while (scan.Next(part)) {
    if (!out.empty()) out += ' ';
    switch (part.kind) {
      case format::CrossRefPartKind::kWordsOpen:
        out += "open";
        break;
      case format::CrossRefPartKind::kWordsClose:
        out += "close";
        break;
      case format::CrossRefPartKind::kWordsCut:
        out += "cut";
        break;
      case format::CrossRefPartKind::kCodeInWords:
        out += "code" + std::to_string(part.code);
        break;
      case format::CrossRefPartKind::kUnopened:
        out += "unopened";
        break;
      case format::CrossRefPartKind::kStraySwitch:
        out += "stray";
        break;
    }
    out += "@" + std::to_string(part.offset) + "/" + std::to_string(part.line);
    if (part.kind != format::CrossRefPartKind::kUnopened &&
        part.kind != format::CrossRefPartKind::kStraySwitch)
      out += "<" + std::to_string(part.crossRef);
  }
  return out;
}

TEST(CrossRefScanner, ReadsTheFormOfEachCrossReference) {
  struct Case {
    Bytes text;
    std::string scan;
  };
  const Case cases[] = {
      {{'a', 4, 2, 0, 5, 'w', 13, 'x', 12, 'y', 5, 1, 'b', 1, 0}, "open@4/0<1 close@10/2<1"},
      {{4, 5, 5, 5, 'w', 5, 0}, "open@3/0<0 close@5/0<0"},  // topic bytes are never codes
      {{4, 2, 0, 5, 'a', 1, 'b', 13, 3, 5, 0}, "open@3/0<0 code1@5/0<0 code3@8/1<0 close@9/1<0"},
      // A code 5 right after a code 4 among the words opens that one's words.
      {{4, 2, 0, 5, 'a', 4, 3, 0, 5, 'b', 2, 5, 0},
       "open@3/0<0 code4@5/0<0 open@8/0<5 code2@10/0<5 close@11/0<5"},
      {{4, 2, 0, 5, 'a', 4, 3, 0, 'b', 5, 0}, "open@3/0<0 code4@5/0<0 close@9/0<0"},
      {{4, 2, 0, 'w', 5, 0}, "unopened@0/0 stray@4/0"},
      {{4, 2, 0, 4, 3, 0, 5, 'x', 5, 0}, "unopened@0/0 open@6/0<3 close@8/0<3"},
      {{'a', 13, 4, 2, 0}, "unopened@2/1"},  // the text ends right after the code 4
      {{4, 2, 0, 5, 'w', 5, 5, 0}, "open@3/0<0 close@5/0<0 stray@6/0"},
      {{4, 2, 0, 5, 'w', 13, 0, 5}, "open@3/0<0 cut@6/0<0"},  // the end code stops the words
      {{4, 2, 0, 5, 'w'}, "open@3/0<0 cut@5/0<0"},            // and so does the span's end
      {{'a', 4, 2}, ""},  // a code 4 cut by the end is no cross-reference
      {{'a', 5, 0, 5}, "stray@1/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.scan) << testing::PrintToString(c.text);
}

TEST(CrossRefScanner, ReadsWhatTheWriterWrites) {
  struct Case {
    std::uint16_t topic;
    Bytes words;
  };
  const Case cases[] = {
      {1, {'a'}},           {0, {'a', 13, 'b', 12, 'c'}},  // a cross-reference to the topic list
      {0x0504, {'x'}},                                     // topic bytes that are codes
      {0x0D0C, {' ', ' '}}, {0xFFFF, {'w'}},
  };
  for (const Case& c : cases) {
    Bytes text = {'<'};
    format::AppendCrossRef(text, c.topic, c.words);
    text.insert(text.end(), {'>', 0});
    const std::size_t close = 5 + c.words.size();
    ASSERT_EQ(text.size(), close + 3) << c.topic;
    format::CrossRefScanner scan(text);
    format::CrossRefPart part;
    ASSERT_TRUE(scan.Next(part));
    EXPECT_EQ(part.kind, format::CrossRefPartKind::kWordsOpen);
    EXPECT_EQ(part.offset, 4u);
    EXPECT_EQ(part.crossRef, 1u);
    ASSERT_TRUE(scan.Next(part));
    EXPECT_EQ(part.kind, format::CrossRefPartKind::kWordsClose);
    EXPECT_EQ(part.offset, close);
    EXPECT_FALSE(scan.Next(part));
    EXPECT_FALSE(format::HasIrregularCrossRefs(text)) << c.topic;

    format::TopicTextWalker walk(text, 1);
    format::TextEvent e;
    ASSERT_TRUE(walk.Next(e));
    EXPECT_EQ(e.kind, format::TextEventKind::kCrossRef);
    EXPECT_EQ(e.target, c.topic);
    const format::CrossRefWords words = format::FindCrossRefWords(text, 4);
    EXPECT_TRUE(words.opened && words.closed && !words.holdsCodes) << c.topic;
    EXPECT_EQ(Bytes(text.begin() + static_cast<std::ptrdiff_t>(words.begin),
                    text.begin() + static_cast<std::ptrdiff_t>(words.end)),
              c.words);
  }
}

TEST(CrossRefWords, FindsTheWordsAndTheCodesThatDoNotBelongThere) {
  struct Case {
    Bytes text;
    std::vector<std::pair<std::size_t, std::uint8_t>> codes;  // offset, code
  };
  const Case cases[] = {
      {{4, 2, 0, 5, 'a', 13, 'b', 5, 0}, {}},  // a line end belongs there
      {{4, 2, 0, 5, 'a', 1, 'b', 1, 'c', 5, 0}, {{5, 1}, {7, 1}}},
      {{4, 2, 0, 5, 'a', 4, 3, 0, 5, 'b', 5, 0}, {{5, 4}}},  // the next 5 ends the first words
      {{4, 2, 0, 5, 'w', 5, 1, 'x', 1, 0}, {}},              // switches after the words
      {{4, 2, 0, 'a', 1, 5, 0}, {}},                         // no words without the opening 5
      {{4, 5, 0, 5, 'a', 2, 0}, {{5, 2}}},                   // words cut by the end code
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::size_t, std::uint8_t>> found;
    for (const format::CodeInCrossRefWords& code : format::FindCodesInCrossRefWords(c.text)) {
      EXPECT_EQ(code.crossRef, 0u) << testing::PrintToString(c.text);
      found.emplace_back(code.offset, code.code);
    }
    EXPECT_EQ(found, c.codes) << testing::PrintToString(c.text);
    const format::CrossRefWords words = format::FindCrossRefWords(c.text, 3);
    EXPECT_EQ(words.opened && words.holdsCodes, !c.codes.empty()) << testing::PrintToString(c.text);
  }
  const Bytes good = {4, 2, 0, 5, 'a', 'b', 5, 0};
  const format::CrossRefWords words = format::FindCrossRefWords(good, 3);
  EXPECT_TRUE(words.opened && words.closed);
  EXPECT_EQ(words.begin, 4u);
  EXPECT_EQ(words.end, 6u);
}

TEST(CrossRefWords, TellsATextWhoseCrossReferencesLeaveTheirForm) {
  struct Case {
    Bytes text;
    bool irregular;
  };
  const Case cases[] = {
      {{'a', 4, 2, 0, 5, 'w', 13, 'x', 12, 'y', 5, 1, 'b', 1, 0}, false},
      {{'a', 0, 5}, false},                        // nothing after the end code counts
      {{4, 2, 0, 5, 'w', 1, 'x', 1, 5, 0}, true},  // a switch among the words
      {{4, 2, 0, 5, 'w', 4, 3, 0, 5, 0}, true},    // a start among the words
      {{4, 2, 0, 'w', 5, 0}, true},                // no opening code 5
      {{'a', 5, 'b', 5, 0}, true},                 // codes 5 of no cross-reference
      {{4, 2, 0, 5, 'w', 0}, true},                // the text ends among the words
  };
  for (const Case& c : cases)
    EXPECT_EQ(format::HasIrregularCrossRefs(c.text), c.irregular) << testing::PrintToString(c.text);
}

}  // namespace
