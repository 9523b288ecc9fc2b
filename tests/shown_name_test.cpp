#include "platform/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
  std::string name;
  std::string inUtf8;   // as a UTF-8 locale's message writes it
  std::string inOther;  // as a message in another character set writes it
};

TEST(ShownNameTest, ControlCharactersAndNonCharactersAreWrittenAsEscapes) {
  const ShownCase kCases[] = {
      {"Plays/LANTERN.SCR", "Plays/LANTERN.SCR", "Plays/LANTERN.SCR"},
      {"", "", ""},
      // ESC sequences: the clear screen, an OSC title ended by BEL, and by ST.
      {"\x1b[2J", "\\x1B[2J", "\\x1B[2J"},
      {"\x1b]0;TITLE\a\x1b[2J", "\\x1B]0;TITLE\\x07\\x1B[2J", "\\x1B]0;TITLE\\x07\\x1B[2J"},
      {"a\x1b]0;T\x1b\\b", "a\\x1B]0;T\\x1B\\\\b", "a\\x1B]0;T\\x1B\\\\b"},
      // C1 CSI as a byte, and as the character U+009B.
      {"\x9b"
       "2J",
       "\\x9B2J", "\\x9B2J"},
      {"\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J", "\xc2\\x9B2J"},
      // A lone 0xFF: no UTF-8; a letter of another character set.
      {"a\xff.SCR", "a\\xFF.SCR", "a\xff.SCR"},
      {"line\nforged", "line\\x0Aforged", "line\\x0Aforged"},
      {"tab\there\x7f", "tab\\x09here\\x7F", "tab\\x09here\\x7F"},
      {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
      // Characters stay as they are; a backslash is doubled, so that no name
      // passes for an escape.
      // (Bytes 0x80-0x9F of UTF-8 are C1 in other character sets.)
      {"Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xad", "Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xad",
       "Caf\xc3\xa9 \xe2\\x80\\x94 \xf0\\x9F\\x8E\xad"},
      {"a\\x1B", "a\\\\x1B", "a\\\\x1B"},
      // Not UTF-8: overlong, a surrogate, past U+10FFFF, cut short, a stray
      // continuation byte. Each byte that begins no character is escaped, and
      // what follows it is looked at afresh.
      {"\xc0\xaf", "\\xC0\\xAF", "\xc0\xaf"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\xed\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\xf4\\x90\\x80\\x80"},
      {"\xe2\x80", "\\xE2\\x80", "\xe2\\x80"},
      {"\xe2\x80z", "\\xE2\\x80z", "\xe2\\x80z"},
      {"\xa9\xc3\xa9", "\\xA9\xc3\xa9", "\xa9\xc3\xa9"},
  };
  for (const ShownCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(platform::ShownName(c.name, true), c.inUtf8);
    EXPECT_EQ(platform::ShownName(c.name, false), c.inOther);
  }
}

}  // namespace
