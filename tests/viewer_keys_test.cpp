/*
 * Checks the viewer's key table from three sides: its exact bytes, the command that typed keys
 * lead to, and the effect of rebinding. Expected tables are built from a hex listing kept here and
 * then patched at fixed offsets, so a change in entry order or length shifts the offsets used
 * further down. Typed keys go through the test matcher, which reads the same global table that
 * RebindViewerKey edits. Because that table is shared, the fixture restores it after a test, and
 * the table-driven cases reset it between rows.
 */
#include "playfile/viewer_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tui/command_keys.h"
#include "tui/scoped_settings.h"

namespace {

using playfile::KeyWord;
using Table = std::array<std::uint8_t, 100>;
using platform::CtrlKey;
using platform::kKeyAltF1;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyF2;
using platform::kKeyF3;
using platform::kKeyF4;
using platform::kKeyPgDn;
using platform::kKeyRight;
using platform::kKeyUp;

// The value is read as unsigned because extracting into a uint8_t would take one character, not a
// number. Runs of blanks are skipped, so double spaces can group entries; reading stops at the end
// or at the first word that is not hexadecimal.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::uint8_t> bytes;
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

// Each entry starts with the number of bytes that follow it: the key bytes, then the command. 03
// 00 48 02 is an extended key (a zero, then its scan code) for command 2, 02 05 02 a single key
// byte, and 03 11 12 0B the sequence Ctrl+Q, Ctrl+R. A length of 0 ends the table.
const std::vector<std::uint8_t> kDefaultBytes =
    Hex("03 00 48 02  03 00 50 03  03 00 49 04  03 00 51 05  03 00 4B 06"
        "  03 00 4D 07  03 00 68 0A  03 00 47 0B  03 00 4F 0C  03 00 3B 0D"
        "  02 05 02  02 17 02  02 18 03  02 1A 03  02 12 04  02 03 05  02 13 06"
        "  02 04 07  02 1B 08  02 0D 09  03 11 12 0B  03 11 03 0C"
        "  03 00 EF 0E  03 00 EE 08  03 00 ED 0D  00");

// The array starts zeroed, so the bytes behind the 91 copied ones are 0, as the whole-table
// comparisons expect.
Table DefaultTable() {
  Table table{};
  std::copy(kDefaultBytes.begin(), kDefaultBytes.end(), table.begin());
  return table;
}

// The command the viewer reads for the keys, all of which must be consumed.
std::uint8_t ViewerCommandFor(std::vector<KeyWord> keys) {
  const testsupport::MatchResult result =
      testsupport::MatchKeys(playfile::ViewerKeyTable.data(), std::move(keys));
  EXPECT_EQ(result.keysLeft, 0u);
  return result.command;
}

// The rebindings a test makes are undone when it ends.
class ViewerKeys : public testing::Test {
 protected:
  tui::ScopedSetting<decltype(playfile::ViewerKeyTable)> table{playfile::ViewerKeyTable};
};

TEST_F(ViewerKeys, DefaultTableByteForByte) {
  // With 91 bytes the end mark sits at index 90, which is where the rebinding cases expect a new
  // entry to begin.
  ASSERT_EQ(kDefaultBytes.size(), 91u);
  EXPECT_EQ(playfile::ViewerKeyTable.size(), 100u);
  EXPECT_EQ(playfile::kViewerKeyTableCapacity, 99);
  EXPECT_EQ(playfile::ViewerKeyTable, DefaultTable());
  EXPECT_EQ(playfile::DefaultViewerKeyTable(), DefaultTable());
}

TEST_F(ViewerKeys, DefaultBindings) {
  using namespace playfile;
  struct Case {
    std::vector<KeyWord> keys;
    std::uint8_t command;
  };
  // The second key of a Ctrl+Q sequence matches as a letter of either case or as the control key.
  // An unbound character alone gives kPlainCharacter, but after Ctrl+Q it gives kNoCommand, with
  // both keys still consumed.
  const Case cases[] = {
      {{kKeyUp}, kCrossRefUp},
      {{CtrlKey('W')}, kCrossRefUp},
      {{kKeyPgDn}, kNextPage},
      {{kKeyRight}, kNextCrossRef},
      {{kKeyAltF1}, kGoBack},
      {{kKeyF1}, kTopicIndex},
      {{kKeyEsc}, kLeaveViewer},
      {{kKeyEnter}, kFollowCrossRef},
      {{CtrlKey('Q'), 'r'}, kFirstPage},
      {{CtrlKey('Q'), 'C'}, kLastPage},
      {{CtrlKey('Q'), CtrlKey('C')}, kLastPage},
      {{'g'}, kPlainCharacter},
      {{CtrlKey('Q'), 'g'}, kNoCommand},
      {{kKeyF2}, kNoCommand},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ViewerCommandFor(c.keys), c.command) << testing::PrintToString(c.keys);
}

struct Rebinding {
  std::uint8_t command, keyCount;
  KeyWord firstKey, secondKey;
  bool result;
};

struct Patch {
  std::size_t offset;
  const char* bytes;
};

struct Typed {
  std::vector<KeyWord> keys;
  std::uint8_t command;
};

// The calls run in order on one table, so a later call can depend on the slot an earlier one left.
// An empty patch list means the table must come through unchanged, which is how refused calls are
// checked.
struct RebindCase {
  const char* what;
  std::vector<Rebinding> calls;
  std::vector<Patch> patches;  // the expected table is the default with these
  std::vector<Typed> typed;
};

TEST_F(ViewerKeys, Rebinding) {
  using namespace playfile;
  // Offsets follow from the entry lengths: six four-byte entries precede Alt+F1, putting it at 24,
  // and F1 starts at 36 with its command at 39. New keys go over the end mark at 90: two extended
  // keys fill 90 to 97 and leave the mark at 98, while a third would need bytes 98 to 101 of a
  // 100-byte table.
  const RebindCase cases[] = {
      {"Alt+F1 to nothing",
       {{0, 1, kKeyAltF1, 0, true}},
       {{24, "03 FF FF 00"}},
       {{{kKeyAltF1}, kNoCommand}}},
      {"Alt+F1 to nothing twice: the disabled slot takes it again",
       {{0, 1, kKeyAltF1, 0, true}, {0, 1, kKeyAltF1, 0, true}},
       {{24, "03 00 68 00"}},
       {{{kKeyAltF1}, kNoCommand}}},
      {"Ctrl+Q alone begins two bound sequences",
       {{5, 1, CtrlKey('Q'), 0, false}},
       {},
       {{{CtrlKey('Q'), 'R'}, kFirstPage}}},
      {"key counts 3 and 0",
       {{5, 3, CtrlKey('Q'), CtrlKey('R'), false}, {5, 0, kKeyF2, 0, false}},
       {},
       {}},
      {"two extended keys fit at 90 and 94, a third does not",
       {{5, 1, kKeyF2, 0, true}, {4, 1, kKeyF3, 0, true}, {6, 1, kKeyF4, 0, false}},
       {{90, "03 00 3C 05 03 00 3D 04"}},
       {{{kKeyF2}, kNextPage}, {{kKeyF3}, kPreviousPage}, {{kKeyF4}, kNoCommand}}},
      {"a disabled slot of the same length is reused",
       {{0, 1, kKeyAltF1, 0, true}, {5, 1, kKeyF2, 0, true}},
       {{24, "03 00 3C 05"}},
       {{{kKeyF2}, kNextPage}, {{kKeyAltF1}, kNoCommand}}},
      {"capital G to the first page",
       {{11, 1, 'G', 0, true}},
       {{90, "02 47 0B"}},
       {{{'G'}, kFirstPage}, {{'g'}, kPlainCharacter}}},
      {"F1 to going back", {{10, 1, kKeyF1, 0, true}}, {{39, "0A"}}, {{{kKeyF1}, kGoBack}}},
  };
  for (const RebindCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture restores the table only when the whole test ends, so without this reset one
    // case's rebindings would leak into the next.
    ViewerKeyTable = DefaultViewerKeyTable();
    for (const Rebinding& r : c.calls)
      EXPECT_EQ(RebindViewerKey(r.command, r.keyCount, r.firstKey, r.secondKey), r.result)
          << "command " << int{r.command} << " key " << r.firstKey;
    Table expected = DefaultTable();
    for (const Patch& p : c.patches) {
      const std::vector<std::uint8_t> bytes = Hex(p.bytes);
      std::copy(bytes.begin(), bytes.end(), expected.begin() + p.offset);
    }
    EXPECT_EQ(ViewerKeyTable, expected);
    for (const Typed& t : c.typed)
      EXPECT_EQ(ViewerCommandFor(t.keys), t.command) << testing::PrintToString(t.keys);
  }
}

// The reading loop makes the same two rebindings each time a play is opened.
// Alt+F1's entry alternates between its disabled form and a fresh entry bound
// to nothing, in the same place; every other byte stays put.
TEST_F(ViewerKeys, ReadingLoopRebindingsRepeat) {
  using namespace playfile;
  // Byte 24, the entry's length, is left alone in both forms, so a walk over the table still finds
  // the entries behind it.
  Table disabled = DefaultTable();
  disabled[25] = disabled[26] = 0xFF;
  disabled[27] = 0;
  disabled[39] = kGoBack;
  Table freshNothing = disabled;
  freshNothing[25] = 0x00;
  freshNothing[26] = 0x68;

  // The table is deliberately not reset between passes, since each pass must start from what the
  // previous one left. Six passes meet both forms three times.
  for (int opening = 1; opening <= 6; ++opening) {
    SCOPED_TRACE(opening);
    EXPECT_TRUE(RebindViewerKey(0, 1, kKeyAltF1, 0));
    EXPECT_TRUE(RebindViewerKey(10, 1, kKeyF1, 0));
    EXPECT_EQ(ViewerKeyTable, opening % 2 == 1 ? disabled : freshNothing);
    EXPECT_EQ(ViewerCommandFor({kKeyAltF1}), kNoCommand);
    EXPECT_EQ(ViewerCommandFor({kKeyF1}), kGoBack);

    std::uint8_t count = 0;
    KeyWord first = 0, second = 0;
    // Alt+F1's slot comes first in the table but carries command 0 in both forms, so the lookup
    // for kGoBack has to pass it and arrive at F1.
    tui::FindCommandKeys(ViewerKeyTable.data(), kGoBack, count, first, second);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, kKeyF1);
    // Only the never-arriving mouse entry still shows the topic index.
    tui::FindCommandKeys(ViewerKeyTable.data(), kTopicIndex, count, first, second);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, platform::ExtendedKey(platform::kScanMouseBoth));
  }
}

}  // namespace
