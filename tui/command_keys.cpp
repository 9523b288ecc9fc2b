#include "tui/command_keys.h"

#include <algorithm>
#include <cstddef>

#include "tui/default_key_tables.h"
#include "tui/screen_service.h"

namespace tui {

namespace {

using platform::ExtendedKey;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kScanMouseBoth;
using platform::kScanMouseLeft;
using platform::kScanMouseRight;

// MatchCommand collects at most this many key bytes. A table's sequences are
// at most two keys of two bytes, so a well-formed table never fills it.
constexpr int kMaxKeyBytes = 6;

constexpr std::uint8_t kDisabledKeyByte = 0xFF;

// The movement keys, then F1 for help among them, Esc and Enter, and the
// mouse buttons.
constexpr MovementCommands kPickMovements = {.up = kUp,
                                             .down = kDown,
                                             .pageUp = kPageUp,
                                             .pageDown = kPageDown,
                                             .left = kLeft,
                                             .right = kRight,
                                             .first = kFirst,
                                             .last = kLast};
constexpr std::array<std::uint8_t, kPickKeyTableCapacity + 1> kDefaultPickKeyTable =
    KeyTableWriter<kPickKeyTableCapacity + 1>()
        .Bind(MovementRun::kSteps, kPickMovements)
        .Bind(kKeyF1, kHelp)
        .Bind(MovementRun::kEnds, kPickMovements)
        .Bind(MovementRun::kControlSteps, kPickMovements)
        .Bind(kKeyEsc, kQuit)
        .Bind(kKeyEnter, kSelect)
        .Bind(MovementRun::kControlEnds, kPickMovements)
        .Bind(ExtendedKey(kScanMouseLeft), kMouseSelect)
        .Bind(ExtendedKey(kScanMouseRight), kQuit)
        .Bind(ExtendedKey(kScanMouseBoth), kHelp)
        .Table();
static_assert(kDefaultPickKeyTable[kPickKeyTableCapacity] == 0, "the table keeps its last byte 0");

// The menu binds the keys of the pick list, in the same order, except those
// of the page commands, which a menu does not have.
constexpr std::array<std::uint8_t, kMenuKeyTableCapacity + 1> MenuTableFrom(
    const std::array<std::uint8_t, kPickKeyTableCapacity + 1>& pick) {
  std::array<std::uint8_t, kMenuKeyTableCapacity + 1> menu{};
  std::size_t out = 0;
  for (std::size_t pos = 0; pick[pos] != 0; pos += pick[pos] + 1u) {
    const std::uint8_t command = pick[pos + pick[pos]];
    if (command == kPageUp || command == kPageDown) continue;
    for (std::size_t i = 0; i <= pick[pos]; ++i) menu[out++] = pick[pos + i];
  }
  return menu;  // the rest, the terminator included, stays 0
}
static_assert(MenuTableFrom(kDefaultPickKeyTable)[kMenuKeyTableCapacity - 1] != 0,
              "the menu's entries fill its table up to the terminator");

// The offset of the first entry for which `wanted(offset)` holds, else that
// of the terminator.
template <typename Wanted>
std::size_t FindEntry(const std::uint8_t* table, Wanted wanted) {
  std::size_t pos = 0;
  while (table[pos] != 0 && !wanted(pos)) pos += table[pos] + 1u;
  return pos;
}

enum class SearchResult { kNoMatch, kPartial, kFull };

// Walks the entries in order; the first whose keys agree with `keys` over
// their common length decides. On a full match `entry` is its offset.
SearchResult SearchTable(const std::uint8_t* table, const std::uint8_t* keys, int length,
                         std::size_t& entry) {
  for (std::size_t pos = 0; table[pos] != 0; pos += table[pos] + 1u) {
    const int keyBytes = table[pos] - 1;
    const int common = std::min(length, keyBytes);
    bool agrees = true;
    for (int i = 0; i < common && agrees; ++i) agrees = keys[i] == table[pos + 1 + i];
    if (!agrees) continue;
    if (keyBytes != length) return SearchResult::kPartial;
    entry = pos;
    return SearchResult::kFull;
  }
  return SearchResult::kNoMatch;
}

// A later key typed as a letter counts as its control key (Ctrl+Q then r is
// Ctrl+Q Ctrl+R): upper case, then 0x41..0x5F (A to _) down to 1..31.
std::uint8_t AsControl(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
  if (c >= 0x41 && c <= 0x5F) c = static_cast<std::uint8_t>(c - 0x40);
  return c;
}

}  // namespace

std::array<std::uint8_t, kPickKeyTableCapacity + 1> PickKeyTable = kDefaultPickKeyTable;

const std::array<std::uint8_t, kMenuKeyTableCapacity + 1> MenuKeyTable =
    MenuTableFrom(kDefaultPickKeyTable);

std::uint8_t MatchCommand(const std::uint8_t* table, Screen& screen, KeyWord& lastKey) {
  std::uint8_t keys[kMaxKeyBytes];
  int length = 0;
  for (;;) {
    const KeyWord key = screen.ReadKeyWord();
    lastKey = key;
    if (platform::KeyChar(key) == 0 || length == 0) {
      length = AppendKey(key, keys, length);
    } else {
      keys[length++] = AsControl(platform::KeyChar(key));
    }
    std::size_t entry = 0;
    const SearchResult result = SearchTable(table, keys, length, entry);
    if (result == SearchResult::kFull) return table[entry + table[entry]];
    // A partial match that could not take another two-byte key can only come
    // from a table that breaks the prefix rule; it ends as no match.
    if (result == SearchResult::kPartial && length + 2 <= kMaxKeyBytes) continue;
    if (length == 1 && keys[0] >= 32 && keys[0] != 127) return kChar;
    return kNone;
  }
}

bool RebindKey(std::uint8_t* table, int capacity, std::uint8_t command, std::uint8_t keyCount,
               KeyWord key1, KeyWord key2) {
  if (keyCount != 1 && keyCount != 2) return false;
  std::uint8_t keys[4];
  int length = AppendKey(key1, keys, 0);
  if (keyCount == 2) length = AppendKey(key2, keys, length);

  std::size_t entry = 0;
  switch (SearchTable(table, keys, length, entry)) {
    case SearchResult::kFull:
      if (command == 0) std::fill_n(table + entry + 1, length, kDisabledKeyByte);
      table[entry + table[entry]] = command;
      return true;
    case SearchResult::kPartial:
      return false;
    case SearchResult::kNoMatch:
      break;
  }

  // The first disabled entry of the same key-byte length, else the terminator.
  const std::size_t place = FindEntry(table, [&](std::size_t pos) {
    return table[pos] - 1 == length && table[pos + table[pos]] == 0;
  });
  if (capacity - static_cast<int>(place) < length + 2) return false;
  table[place] = static_cast<std::uint8_t>(length + 1);
  std::copy_n(keys, length, table + place + 1);
  table[place + length + 1] = command;
  return true;
}

void FindCommandKeys(const std::uint8_t* table, std::uint8_t command, std::uint8_t& count,
                     KeyWord& key1, KeyWord& key2) {
  count = 0;
  const std::size_t pos =
      FindEntry(table, [&](std::size_t entry) { return table[entry + table[entry]] == command; });
  if (table[pos] == 0) return;
  const std::size_t end = pos + table[pos];
  for (std::size_t i = pos + 1; i < end && count < 2; ++i) {
    KeyWord key = table[i];
    if (key == 0 && i + 1 < end) key = ExtendedKey(table[++i]);
    (count == 0 ? key1 : key2) = key;
    ++count;
  }
}

}  // namespace tui
