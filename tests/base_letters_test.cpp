/*
 * Checks platform::BaseLetters one character at a time against a table of expected plain letters.
 */
#include "platform/base_letters.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(BaseLetters, ALatinLetterWithADiacriticIsItsBaseLettersInItsCase) {
  struct Case {
    char32_t letter;
    std::string_view base;
  };
  // One character may give two letters, and title case is kept: 'ǅ' gives "Dz". A plain 'A' gives
  // an empty text, just as a sign does.
  const Case kCases[] = {
      {U'Ë', "E"},
      {U'ë', "e"},
      {U'Ł', "L"},
      {U'ł', "l"},
      {U'ą', "a"},
      {U'ć', "c"},
      {U'ő', "o"},
      {U'Ő', "O"},
      {U'Ø', "O"},
      {U'Đ', "D"},
      {U'đ', "d"},
      {U'ț', "t"},
      {U'Ș', "S"},
      {U'ı', "i"},
      {U'İ', "I"},
      {U'ơ', "o"},
      {U'Ư', "U"},
      {U'ệ', "e"},
      {U'Œ', "OE"},
      {U'œ', "oe"},
      {U'Þ', "TH"},
      {U'ß', "ss"},
      {U'ǅ', "Dz"},
      {U'ﬁ', "fi"},
      // Not Latin letters with a base letter: nothing.
      {U'A', ""},
      {U'ə', ""},
      {U'Ж', ""},
      {U'\u00D7', ""},
      {U'€', ""},
      {U'\u0308', ""},
  };
  // The cast prints the code point as a number, since C++20 streams refuse a char32_t.
  for (const Case& c : kCases)
    EXPECT_EQ(platform::BaseLetters(c.letter), c.base) << static_cast<unsigned>(c.letter);
}

}  // namespace
