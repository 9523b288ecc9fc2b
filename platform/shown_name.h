// Names and paths as a message writes them: as text, never as commands to
// the terminal that shows the message.
//
// A file name or path comes from the user or the file system and may hold
// any byte but NUL and (in a name) '/'. Written as it is, an ESC sequence in
// it would move the cursor, clear the screen or set the window's title of
// the terminal the message reaches, and a newline would forge a line of its
// own. So every name in a message goes through ShownName: each byte of a
// control character, and each byte that is not part of a character, is
// written as \xHH (two upper-case hex digits, as the play source format
// writes its escapes), a backslash as \\ so that no name can pass for an
// escape, and the rest as it is.
//
// Control characters: C0 (0x00-0x1F), DEL (0x7F) and C1 (U+0080-U+009F).
// In UTF-8 the bytes of a malformed, overlong or surrogate sequence, or of
// one past U+10FFFF, are not characters; a C1 character is U+0080-U+009F
// (0xC2 0x80 to 0xC2 0x9F, both bytes escaped). In any other character set
// the bytes 0x80-0x9F are C1 and the bytes from 0xA0 are characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// `name` for a message in a locale of UTF-8 (`utf8`) or of another
// character set.
std::string ShownName(std::string_view name, bool utf8);

// `name` for a message in the user's locale (LocaleIsUtf8, asked once).
std::string ShownName(std::string_view name);

// Appends the escape \xHH, in upper-case hex digits, that stands for the
// byte: in a shown name, and in a play source's names and texts.
void AppendHexEscape(std::string& out, std::uint8_t byte);

}  // namespace platform
