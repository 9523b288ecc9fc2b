// The byte sequences that start and end the program's use of the terminal,
// and the raw mode. Built once, before any signal handler may send them.
#pragma once

#include <termios.h>

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace platform::terminal {

// Whether the terminal speaks the keyboard enhancement protocol: its flags,
// then the device attributes, which every terminal answers. The replies are
// never waited for; the key decoder takes them as they come.
inline constexpr std::string_view kKeyboardQuery = "\x1b[?u\x1b[c";
// Flag 1, "disambiguate escape codes", pushed on the alternate screen's own
// stack, and popped again before the alternate screen is left.
inline constexpr std::string_view kKeyboardPush = "\x1b[>1u";
inline constexpr std::string_view kKeyboardPop = "\x1b[<u";
// Alt+key as ESC key on xterm, the user's setting saved first: sent only to
// a terminal that answered without the keyboard protocol, which reports Alt
// itself.
inline constexpr std::string_view kAltEscapeOn = "\x1b[?1036s\x1b[?1036h";

inline constexpr std::size_t kSequenceMax = 256;
struct Sequence {
  char bytes[kSequenceMax] = {};
  std::size_t length = 0;
  void Append(std::string_view s) {
    assert(length + s.size() <= kSequenceMax);
    std::memcpy(bytes + length, s.data(), s.size());
    length += s.size();
  }
};

// The sequences that take the terminal: enter[1][] also pushes the keyboard
// protocol's flag, enter[][1] also sets Alt+key as ESC key. Those that give
// it back: restore[1][][] also gives the cursor the terminal's own shape
// back, restore[][1][] pops the keyboard protocol's flag first,
// restore[][][1] puts Alt+key handling back. Without UTF-8 the restore also
// selects ASCII as the character set, where the line-drawing set may have
// been in use.
void BuildSequences(bool utf8, Sequence (&enter)[2][2], Sequence (&restore)[2][2][2]);

// Raw mode made from the terminal's own settings: no echo, no line editing,
// no signal keys, no flow control, no CR/LF translation, 8-bit characters,
// one byte at a time.
termios RawMode(const termios& cooked);

}  // namespace platform::terminal
