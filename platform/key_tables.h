// The key decoder's tables: the keys without a character and their key words
// plain and with one modifier, the modifier parameters, the numbers and
// finals of CSI and SS3 sequences, the keypad, and the words of Alt and Ctrl
// with a character. Each function is a pure look-up.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/key_word.h"

namespace platform::key_tables {

inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr KeyWord kEscKey = 27;
inline constexpr KeyWord kEnterKey = 13;
inline constexpr KeyWord kBackspaceKey = 8;

// The keys without a character. The grey keys carry no Shift in their key word.
// clang-format off
enum NamedKey : std::uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kBackTab,
};
// clang-format on

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

// The key word of a named key; with several modifiers Alt wins over Ctrl and
// Ctrl over Shift.
KeyWord WordOf(NamedKey key, Modifiers mods);

// xterm's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4) + Meta(8), Meta
// taken as Alt; the keyboard protocol may add its lock bits, which count for
// nothing. Nothing for a value out of range.
std::optional<Modifiers> ModifiersOf(int parameter);

// The keyboard protocol's modifier parameter: 1 + Shift(1) + Alt(2) +
// Ctrl(4) + Super(8) + Hyper(16) + Meta(32) + the lock bits. Super and Meta
// count as Alt, as xterm's Meta does; Hyper and the locks count for nothing.
std::optional<Modifiers> ProtocolModifiersOf(int parameter);

// The key word of Alt with the key that types `c`; 0 when there is none.
KeyWord AltWordOf(std::uint8_t c);

// The key of a byte typed alone (no sequence).
KeyWord PlainWordOf(std::uint8_t c);

// The numbers of CSI n ~: VT220 and rxvt editing keys, function keys, and
// rxvt's and the Linux console's F13-F20, which are Shift+F3..F10.
struct VtKey {
  int number;
  NamedKey key;
  bool shifted;
};
// The key of CSI number ~; null for a number without one.
const VtKey* VtKeyOf(int number);

// The final of CSI 1;m X or SS3 X for the keys that have one.
std::optional<NamedKey> LetterKeyOf(std::uint8_t final);

// Keypad keys in application keypad mode (SS3 p..y and the operators); 0 for none.
std::uint8_t KeypadCharOf(std::uint8_t final);

// The key of the keyboard protocol's CSI code ; mods u: code is the key's
// code point (a letter's lower-case one). Gives the same words as the
// terminal's own forms of the key; 0 for a key without one.
KeyWord ProtocolWordOf(int code, Modifiers mods);

}  // namespace platform::key_tables
