// Command key tables: compact byte tables that turn key sequences of one or
// two keys into one-byte commands.
//
// Table format: a sequence of entries, each a count byte (key bytes + 1, 2 to
// 5), the key bytes and the command byte, ended by a 0 count. A key is its
// character (1 to 255) or 0 followed by its scan (or mouse) code. A disabled
// entry keeps its place; its key bytes are 0xFF and its command 0. The array is
// zero-filled beyond the terminator; a table's capacity is the index of its
// last byte, which always stays 0. No entry's keys are a proper prefix of
// another's.
#pragma once

#include <array>
#include <cstdint>

#include "platform/key_word.h"

namespace tui {

using platform::KeyWord;
class Screen;

// Commands of the pick list and the menu.
enum ListCommand : std::uint8_t {
  kNone = 0,
  kChar = 1,
  kUp = 2,
  kDown = 3,
  kPageUp = 4,
  kPageDown = 5,
  kLeft = 6,
  kRight = 7,
  kQuit = 8,
  kSelect = 9,
  kHelp = 10,
  kFirst = 11,
  kLast = 12,
  kMouseSelect = 13,
  // The exit commands, unbound in the tables: a pick list ends on them when
  // its caller binds keys to them.
  kExit1 = 14,
  kExit2 = 15,
  kExit3 = 16,
  kExit4 = 17,
};

inline constexpr int kPickKeyTableCapacity = 111;
inline constexpr int kMenuKeyTableCapacity = 72;
extern std::array<std::uint8_t, kPickKeyTableCapacity + 1> PickKeyTable;
extern const std::array<std::uint8_t, kMenuKeyTableCapacity + 1> MenuKeyTable;

// Reads keys from the screen (Screen::ReadKeyWord) until they form a command
// of the table, or match nothing. Returns the command, 1 for an unbound
// printable character typed alone, else 0. lastKey receives the last key
// read. Every key read is consumed, also those of a sequence that matches
// nothing. A letter (or one of [ \ ] ^ _) typed as a later key of a sequence
// counts as its control key: Ctrl+Q then R, r or Ctrl+R are all Ctrl+Q Ctrl+R.
std::uint8_t MatchCommand(const std::uint8_t* table, Screen& screen, KeyWord& lastKey);

// Binds the sequence (1 or 2 keys; key2 is ignored for 1) to the command;
// command 0 disables it. A bound sequence gets the new command; a new one
// takes the first disabled entry of its key-byte length, else goes at the
// terminator if capacity - terminator >= key bytes + 2. Fails, leaving the
// table unchanged, for a count other than 1 or 2, a sequence that begins a
// bound one or that a bound one begins, or no room.
bool RebindKey(std::uint8_t* table, int capacity, std::uint8_t command, std::uint8_t keyCount,
               KeyWord key1, KeyWord key2);

// The keys of the first entry bound to the command. count 0 (keys untouched) if none.
void FindCommandKeys(const std::uint8_t* table, std::uint8_t command, std::uint8_t& count,
                     KeyWord& key1, KeyWord& key2);

}  // namespace tui
