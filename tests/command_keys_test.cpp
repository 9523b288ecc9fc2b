/*
 * Checks byte-coded key tables through three operations: MatchCommand turns keys into a command,
 * RebindKey edits a table in place, and FindCommandKeys goes from a command back to its keys.
 * Tests that rebind work on a local copy, so the shared tables keep their contents from one test
 * to the next. Several tests depend on fixed offsets in the pick table, whose terminator sits at
 * byte 86; a changed default entry shifts those numbers. Within a test, order matters too, since
 * later rebinds reuse slots that earlier ones freed.
 */
#include "tui/command_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "test_support.h"

namespace {

using platform::CtrlKey;
using platform::kKeyEnd;
using platform::kKeyEsc;
using platform::kKeyF2;
using platform::kKeyHome;
using platform::kKeyPgUp;
using platform::kKeyUp;
using tui::KeyWord;

using testsupport::MatchResult;

// Appends one extra key and then subtracts it from the count, so keysLeft is 0 exactly when
// matching read the given keys and stopped. Had the extra key been consumed, the subtraction would
// give something other than 0.
MatchResult Match(const std::uint8_t* table, std::vector<KeyWord> keys) {
  keys.push_back(0x0161);  // 'a': must stay unread
  MatchResult result = testsupport::MatchKeys(table, std::move(keys));
  --result.keysLeft;
  return result;
}

TEST(CommandKeys, DefaultTablesByteForByte) {
  // An entry is a length byte, the key bytes and a command; the length counts the bytes after
  // itself, and a 0 length ends the table. So 3, 0, 72, 2 is an extended key (0, then scan code
  // 72) giving command 2, while 2, 5, 2 is the single byte 5 giving the same command. In 3, 17,
  // 18, 11 the two key bytes are two keys pressed in turn.
  const std::vector<std::uint8_t> pick = {
      3,  0,  72, 2,  3,  0,  80, 3,  3,  0,  73,  4,  3,  0,  81,  5, 3, 0,  75,  6,  3,  0,
      77, 7,  3,  0,  59, 10, 3,  0,  71, 11, 3,   0,  79, 12, 2,   5, 2, 2,  23,  2,  2,  24,
      3,  2,  26, 3,  2,  18, 4,  2,  3,  5,  2,   19, 6,  2,  4,   7, 2, 27, 8,   2,  13, 9,
      3,  17, 18, 11, 3,  17, 3,  12, 3,  0,  239, 13, 3,  0,  238, 8, 3, 0,  237, 10, 0};
  // Same order as the pick table without its four page entries (73, 81, 18 and 3): two of 4 bytes
  // and two of 3, hence 87 - 14 = 73 bytes.
  const std::vector<std::uint8_t> menu = {
      3,  0, 72, 2,  3,  0,   80, 3,  3,  0,   75, 6, 3,  0,   77, 7,  3,  0,  59,
      10, 3, 0,  71, 11, 3,   0,  79, 12, 2,   5,  2, 2,  23,  2,  2,  24, 3,  2,
      26, 3, 2,  19, 6,  2,   4,  7,  2,  27,  8,  2, 13, 9,   3,  17, 18, 11, 3,
      17, 3, 12, 3,  0,  239, 13, 3,  0,  238, 8,  3, 0,  237, 10, 0};
  ASSERT_EQ(pick.size(), 87u);
  ASSERT_EQ(menu.size(), 73u);

  // The 25 bytes after the 87 used ones are zero, which leaves room for appended entries.
  EXPECT_EQ(tui::PickKeyTable.size(), 112u);
  std::vector<std::uint8_t> pickExpected = pick;
  pickExpected.resize(112, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(tui::PickKeyTable.begin(), tui::PickKeyTable.end()),
            pickExpected);
  EXPECT_EQ(std::vector<std::uint8_t>(tui::MenuKeyTable.begin(), tui::MenuKeyTable.end()), menu);
}

TEST(CommandKeys, MatchCommandTurnsKeysIntoCommands) {
  const std::uint8_t* pick = tui::PickKeyTable.data();
  const std::uint8_t* menu = tui::MenuKeyTable.data();
  struct Case {
    const char* what;
    const std::uint8_t* table;
    std::vector<KeyWord> keys;
    std::uint8_t command;
  };
  // A word with a nonzero low byte matches by that byte alone: 0x011B finds the entry for 27. With
  // a low byte of 0 the scan code follows, so 'H' (72) cannot be taken for Up (0, 72). An
  // unmatched first key gives kChar if it is a printable character, otherwise kNone; a failed
  // sequence gives kNone even when it ends in a letter.
  const Case cases[] = {
      {"Up", pick, {kKeyUp}, tui::kUp},
      {"Esc", pick, {0x011B}, tui::kQuit},
      {"Enter", menu, {0x1C0D}, tui::kSelect},
      {"PgUp in the pick list", pick, {kKeyPgUp}, tui::kPageUp},
      {"PgUp is not bound in the menu", menu, {kKeyPgUp}, tui::kNone},
      {"Ctrl+R in the menu", menu, {CtrlKey('R')}, tui::kNone},
      {"Ctrl+Q Ctrl+R", pick, {CtrlKey('Q'), CtrlKey('R')}, tui::kFirst},
      {"Ctrl+Q R", pick, {CtrlKey('Q'), 'R'}, tui::kFirst},
      {"Ctrl+Q r", menu, {CtrlKey('Q'), 'r'}, tui::kFirst},
      {"Ctrl+Q c", pick, {CtrlKey('Q'), 'c'}, tui::kLast},
      {"Ctrl+Q X: no sequence", pick, {CtrlKey('Q'), 'X'}, tui::kNone},
      {"Ctrl+Q Ctrl+Q", pick, {CtrlKey('Q'), CtrlKey('Q')}, tui::kNone},
      {"Ctrl+Q Up", pick, {CtrlKey('Q'), kKeyUp}, tui::kNone},
      {"a letter as the first key stays a letter", pick, {'r'}, tui::kChar},
      {"digit", pick, {'7'}, tui::kChar},
      {"space", pick, {' '}, tui::kChar},
      {"character 255", pick, {0xFF}, tui::kChar},
      {"unbound control character", pick, {0x01}, tui::kNone},
      {"character 127", pick, {0x7F}, tui::kNone},
      {"unbound extended key", pick, {kKeyF2}, tui::kNone},
      {"H has the value of Up's scan code", pick, {'H'}, tui::kChar},
      {"; has the value of F1's scan code", pick, {';'}, tui::kChar},
  };
  for (const Case& c : cases) {
    const MatchResult r = Match(c.table, c.keys);
    EXPECT_EQ(r.command, c.command) << c.what;
    // The last key is reported as it was typed, not in its control form: Ctrl+Q R matches the byte
    // 18 but still returns 'R'.
    EXPECT_EQ(r.lastKey, c.keys.back()) << c.what;
    EXPECT_EQ(r.keysLeft, 0u) << c.what;
  }
}

TEST(CommandKeys, LaterKeysAsControlConvertsOnlyUpToUnderscore) {
  // Ctrl+Q then 0x1F, and Ctrl+Q then '@' (which has no control form).
  const std::uint8_t table[] = {3, 0x11, 0x1F, 14, 3, 0x11, 0x40, 15, 3, 0x11, 0x60, 16, 0};
  // '_' is 0x5F and becomes 0x1F, the upper end of the conversion. '@' (0x40) and '`' (0x60) lie
  // just outside the converted ranges and must match their own bytes.
  EXPECT_EQ(Match(table, {CtrlKey('Q'), '_'}).command, 14);
  EXPECT_EQ(Match(table, {CtrlKey('Q'), 0x1F}).command, 14);
  EXPECT_EQ(Match(table, {CtrlKey('Q'), '@'}).command, 15);
  EXPECT_EQ(Match(table, {CtrlKey('Q'), '`'}).command, 16);
}

TEST(CommandKeys, DisabledEntryMatchesNothingAndIsReused) {
  auto table = tui::PickKeyTable;
  std::uint8_t* t = table.data();
  ASSERT_TRUE(tui::RebindKey(t, 111, 9, 1, 'a', 0));  // appended at 86
  EXPECT_EQ(Match(t, {'a'}).command, 9);

  // Command 0 disables a binding: the key bytes become 0xFF and the command 0, but the length
  // stays, so a walk over the table still reaches the entries behind it.
  ASSERT_TRUE(tui::RebindKey(t, 111, 0, 1, 'a', 0));
  ASSERT_TRUE(tui::RebindKey(t, 111, 0, 1, kKeyUp, 0));
  EXPECT_EQ((std::vector<std::uint8_t>(t + 86, t + 90)),
            (std::vector<std::uint8_t>{2, 0xFF, 0, 0}));
  EXPECT_EQ((std::vector<std::uint8_t>(t, t + 4)), (std::vector<std::uint8_t>{3, 0xFF, 0xFF, 0}));
  EXPECT_EQ(Match(t, {'a'}).command, tui::kChar);
  EXPECT_EQ(Match(t, {kKeyUp}).command, tui::kNone);
  // Disabling works on one entry, not on the command: Ctrl+E has its own entry for kUp and keeps
  // working.
  EXPECT_EQ(Match(t, {CtrlKey('E')}).command, tui::kUp);

  // Only a disabled entry of the new key-byte length is taken, the first one:
  // Up's two-byte slot at 0 comes first but does not fit a one-byte key.
  ASSERT_TRUE(tui::RebindKey(t, 111, 15, 1, 'b', 0));
  EXPECT_EQ((std::vector<std::uint8_t>(t, t + 4)), (std::vector<std::uint8_t>{3, 0xFF, 0xFF, 0}));
  EXPECT_EQ((std::vector<std::uint8_t>(t + 86, t + 90)),
            (std::vector<std::uint8_t>{2, 'b', 15, 0}));
  ASSERT_TRUE(tui::RebindKey(t, 111, 14, 1, kKeyF2, 0));
  EXPECT_EQ((std::vector<std::uint8_t>(t, t + 4)), (std::vector<std::uint8_t>{3, 0, 0x3C, 14}));
  EXPECT_EQ(Match(t, {'b'}).command, 15);
  EXPECT_EQ(Match(t, {kKeyF2}).command, 14);
  // Two key bytes of one key or of two: the same length, the same slot rules.
  ASSERT_TRUE(tui::RebindKey(t, 111, 0, 1, kKeyEnd, 0));  // End, at 32
  // 0x0B and 0x02 take one byte each, so together they fill the two-byte slot that End left. The
  // match below types 'b', which as a second key converts to 0x02.
  ASSERT_TRUE(tui::RebindKey(t, 111, 16, 2, 0x0B, 0x02));
  EXPECT_EQ((std::vector<std::uint8_t>(t + 32, t + 36)),
            (std::vector<std::uint8_t>{3, 0x0B, 0x02, 16}));
  EXPECT_EQ(Match(t, {0x0B, 'b'}).command, 16);
  EXPECT_EQ(t[89], 0);  // nothing was appended
}

TEST(CommandKeys, RebindRefusalsLeaveTheTableUnchanged) {
  // The terminator is at 3 and the capacity passed is 9, so the 4 bytes of a new entry would fit;
  // the refusal comes from the prefix conflict, not from lack of room.
  const std::uint8_t ctrlQAlone[] = {2, 0x11, 5, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> table;
    std::uint8_t count;
    KeyWord key1, key2;
  };
  // A key may not be bound alone and also begin a longer sequence, whichever of the two came
  // first, because matching could not tell whether to wait for another key. Counts other than 1
  // and 2 are refused as well.
  const Case cases[] = {
      {"Ctrl+Q begins Ctrl+Q Ctrl+R",
       {tui::PickKeyTable.begin(), tui::PickKeyTable.end()},
       1,
       CtrlKey('Q'),
       0},
      {"Ctrl+Q alone begins Ctrl+Q Ctrl+R",
       {std::begin(ctrlQAlone), std::end(ctrlQAlone)},
       2,
       CtrlKey('Q'),
       CtrlKey('R')},
      {"Esc begins Esc x", {tui::PickKeyTable.begin(), tui::PickKeyTable.end()}, 2, kKeyEsc, 'x'},
      {"key count 0", {tui::PickKeyTable.begin(), tui::PickKeyTable.end()}, 0, 'x', 0},
      {"key count 3", {tui::PickKeyTable.begin(), tui::PickKeyTable.end()}, 3, 'x', 'y'},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> table = c.table;
    // The capacity is the index of the last byte, not the size, hence the - 1.
    EXPECT_FALSE(tui::RebindKey(table.data(), static_cast<int>(table.size()) - 1, 14, c.count,
                                c.key1, c.key2))
        << c.what;
    EXPECT_EQ(table, c.table) << c.what;
  }
}

TEST(CommandKeys, BoundSequenceTakesTheNewCommandInPlace) {
  auto table = tui::PickKeyTable;
  ASSERT_TRUE(tui::RebindKey(table.data(), 111, 17, 2, CtrlKey('Q'), CtrlKey('R')));
  // The Ctrl+Q Ctrl+R entry starts at 66, so its command is at 69. Putting the old command back
  // and comparing whole tables shows that no other byte changed.
  EXPECT_EQ(table[69], 17);
  table[69] = tui::kFirst;
  EXPECT_EQ(table, tui::PickKeyTable);

  // Rebinding takes key words as they are: a plain r is not Ctrl+R here.
  ASSERT_TRUE(tui::RebindKey(table.data(), 111, 17, 2, CtrlKey('Q'), 'r'));
  EXPECT_EQ((std::vector<std::uint8_t>(&table[86], &table[91])),
            (std::vector<std::uint8_t>{3, 0x11, 'r', 17, 0}));
}

TEST(CommandKeys, RoomUpToTheCapacity) {
  // One entry, terminator at 3, capacity 3 + room.
  struct Case {
    int room;
    KeyWord key;
    bool accepted;
  };
  // A one-byte key needs 3 more bytes (length, key, command) and an extended key 4. With room 3,
  // 'x' moves the terminator from 3 to 6, which is the capacity itself.
  const Case cases[] = {{2, 'x', false}, {3, 'x', true}, {3, kKeyF2, false}, {4, kKeyF2, true}};
  for (const Case& c : cases) {
    std::array<std::uint8_t, 16> table{2, 'a', 9};
    const auto before = table;
    const int capacity = 3 + c.room;
    EXPECT_EQ(tui::RebindKey(table.data(), capacity, 14, 1, c.key, 0), c.accepted)
        << "room " << c.room << " key " << c.key;
    if (c.accepted) {
      EXPECT_EQ(Match(table.data(), {c.key}).command, 14);
    } else {
      EXPECT_EQ(table, before);
    }
    // Holds in both outcomes: the byte at the capacity is either the new terminator or still
    // unused.
    EXPECT_EQ(table[capacity], 0);
  }
}

TEST(CommandKeys, PickKeyTableFillsToItsLastByte) {
  // 86 + 4 x 4 + 2 x 3 = 108; one more one-byte key fits exactly (111 - 108 = 3).
  auto table = tui::PickKeyTable;
  const auto rebind = [&table](std::uint8_t command, KeyWord key) {
    return tui::RebindKey(table.data(), tui::kPickKeyTableCapacity, command, 1, key, 0);
  };
  // Scan codes 0x85 to 0x88 are not in the default table, so each is appended as a 4-byte entry,
  // although they share one command.
  for (std::uint8_t scan = 0x85; scan < 0x89; ++scan)
    ASSERT_TRUE(rebind(tui::kExit1, static_cast<KeyWord>(scan << 8)));
  ASSERT_TRUE(rebind(tui::kExit2, 'x'));
  ASSERT_TRUE(rebind(tui::kExit3, 'y'));
  ASSERT_TRUE(rebind(tui::kExit4, 'z'));
  EXPECT_EQ(table[108], 2);
  EXPECT_EQ(table[110], tui::kExit4);
  EXPECT_EQ(table[111], 0);
  const auto full = table;
  EXPECT_FALSE(rebind(tui::kExit4, 'w'));
  EXPECT_EQ(table, full);
  EXPECT_EQ(Match(table.data(), {'z'}).command, tui::kExit4);
  // The default table does not know 'z', since the bindings went into the copy.
  EXPECT_EQ(Match(tui::PickKeyTable.data(), {'z'}).command, tui::kChar);
}

TEST(CommandKeys, FindCommandKeysGivesTheFirstBoundEntry) {
  auto table = tui::PickKeyTable;
  std::uint8_t count = 9;
  KeyWord key1 = 0xAAAA, key2 = 0xBBBB;

  tui::FindCommandKeys(table.data(), tui::kUp, count, key1, key2);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(key1, 18432);
  // A one-key result leaves key2 as the caller set it, so count must be looked at before key2.
  EXPECT_EQ(key2, 0xBBBB);

  tui::FindCommandKeys(table.data(), tui::kFirst, count, key1, key2);  // Home comes first
  EXPECT_EQ(count, 1);
  EXPECT_EQ(key1, kKeyHome);

  // With Home disabled, the search passes over its slot and reaches the next entry for kFirst, the
  // two-key sequence.
  ASSERT_TRUE(tui::RebindKey(table.data(), 111, 0, 1, kKeyHome, 0));
  tui::FindCommandKeys(table.data(), tui::kFirst, count, key1, key2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(key1, CtrlKey('Q'));
  EXPECT_EQ(key2, CtrlKey('R'));

  // The key bytes are 0x0B, 0, 0x3C: three, so the two-byte slot freed by Home does not fit and
  // the entry is appended. Reading it back must take the 0 as the start of an extended key to get
  // two keys rather than three.
  ASSERT_TRUE(tui::RebindKey(table.data(), 111, 16, 2, 0x0B, kKeyF2));
  tui::FindCommandKeys(table.data(), 16, count, key1, key2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(key1, 0x0B);
  EXPECT_EQ(key2, kKeyF2);

  key1 = 0xAAAA;
  key2 = 0xBBBB;
  // No entry has command 15: count becomes 0 and both key words keep their old values.
  tui::FindCommandKeys(table.data(), 15, count, key1, key2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(key1, 0xAAAA);
  EXPECT_EQ(key2, 0xBBBB);
}

}  // namespace
