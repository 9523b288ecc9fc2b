// What the default key tables are written from (command_keys.h has their
// format). The pick list's table and the viewer's bind the same keys for
// moving -- the arrows, PgUp and PgDn, Home and End, their control-key twins
// and Ctrl+Q with R or C -- each to its own commands: kMovementKeys lists
// those keys once, and KeyTableWriter writes a table from its runs with the
// table's own keys between them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/key_word.h"

namespace tui {

using platform::KeyWord;

// Appends the key bytes of `key` (its character, or 0 and its scan code) to
// bytes[0, length); returns the new length.
constexpr int AppendKey(KeyWord key, std::uint8_t* bytes, int length) {
  if (platform::KeyChar(key) == 0) {
    bytes[length++] = 0;
    bytes[length++] = platform::KeyScan(key);
  } else {
    bytes[length++] = platform::KeyChar(key);
  }
  return length;
}

// A table's command for each movement.
struct MovementCommands {
  std::uint8_t up, down, pageUp, pageDown, left, right, first, last;
};

// The runs of kMovementKeys, in the order the tables take them.
enum class MovementRun : std::uint8_t {
  kSteps,         // the arrows, PgUp and PgDn
  kEnds,          // Home and End
  kControlSteps,  // the control-key twins of the steps
  kControlEnds,   // Ctrl+Q Ctrl+R and Ctrl+Q Ctrl+C, the twins of Home and End
};

struct MovementKey {
  MovementRun run;
  std::uint8_t keyCount;  // 1 or 2
  KeyWord key1, key2;
  std::uint8_t MovementCommands::*command;  // the field of the table's command for it
};

inline constexpr MovementKey kMovementKeys[] = {
    {MovementRun::kSteps, 1, platform::kKeyUp, 0, &MovementCommands::up},
    {MovementRun::kSteps, 1, platform::kKeyDown, 0, &MovementCommands::down},
    {MovementRun::kSteps, 1, platform::kKeyPgUp, 0, &MovementCommands::pageUp},
    {MovementRun::kSteps, 1, platform::kKeyPgDn, 0, &MovementCommands::pageDown},
    {MovementRun::kSteps, 1, platform::kKeyLeft, 0, &MovementCommands::left},
    {MovementRun::kSteps, 1, platform::kKeyRight, 0, &MovementCommands::right},
    {MovementRun::kEnds, 1, platform::kKeyHome, 0, &MovementCommands::first},
    {MovementRun::kEnds, 1, platform::kKeyEnd, 0, &MovementCommands::last},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('E'), 0, &MovementCommands::up},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('W'), 0, &MovementCommands::up},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('X'), 0, &MovementCommands::down},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('Z'), 0, &MovementCommands::down},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('R'), 0, &MovementCommands::pageUp},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('C'), 0, &MovementCommands::pageDown},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('S'), 0, &MovementCommands::left},
    {MovementRun::kControlSteps, 1, platform::CtrlKey('D'), 0, &MovementCommands::right},
    {MovementRun::kControlEnds, 2, platform::CtrlKey('Q'), platform::CtrlKey('R'),
     &MovementCommands::first},
    {MovementRun::kControlEnds, 2, platform::CtrlKey('Q'), platform::CtrlKey('C'),
     &MovementCommands::last},
};

// Writes a default table of kSize bytes at compile time, an entry at a time
// in the order of the calls; the bytes after the last entry stay 0, the
// terminator among them. Its user checks that the last byte stays 0.
template <std::size_t kSize>
class KeyTableWriter {
 public:
  constexpr KeyTableWriter& Bind(KeyWord key, std::uint8_t command) {
    return Entry(1, key, 0, command);
  }
  // The entries of the run, in kMovementKeys' order.
  constexpr KeyTableWriter& Bind(MovementRun run, const MovementCommands& commands) {
    for (const MovementKey& k : kMovementKeys)
      if (k.run == run) Entry(k.keyCount, k.key1, k.key2, commands.*k.command);
    return *this;
  }
  constexpr std::array<std::uint8_t, kSize> Table() const { return table_; }

 private:
  constexpr KeyTableWriter& Entry(std::uint8_t keyCount, KeyWord key1, KeyWord key2,
                                  std::uint8_t command) {
    std::uint8_t keys[4] = {};
    int length = AppendKey(key1, keys, 0);
    if (keyCount == 2) length = AppendKey(key2, keys, length);
    table_[end_++] = static_cast<std::uint8_t>(length + 1);
    for (int i = 0; i < length; ++i) table_[end_++] = keys[i];
    table_[end_++] = command;
    return *this;
  }

  std::array<std::uint8_t, kSize> table_{};
  std::size_t end_ = 0;
};

}  // namespace tui
