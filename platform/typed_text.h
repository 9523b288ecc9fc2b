// A search text as it is typed, at the prompt or on the command line, in the
// characters of a play (code page 437): a character the code page lacks is
// written as the import writes it where it can be, so that a search for it
// finds what the play holds, and said where it cannot.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code page 437 bytes a typed character stands for: its own byte; for
// a Latin letter the code page lacks, its base letters (BaseLetters: 'Ë'
// "E", 'Œ' "OE"); for a typographic quote, dash, ellipsis or blank, its
// plain form ('’' "'", '—' "--", '…' "..."). Nothing for any other
// character (a Cyrillic letter, a CJK ideograph, a tab).
std::optional<std::string> TypedCharacterForm(char32_t c);

// The plain form of a typographic quote, dash, ellipsis or blank that code
// page 437 lacks ('’' "'", '—' "--", '…' "...", a thin blank " "), as the
// import writes it too; empty for any other character.
std::string_view PlainFormOf(char32_t c);

// A typed UTF-8 text, each character as TypedCharacterForm gives it.
// `withoutForm` is the first character that has no form (0: none), and
// `malformed` tells bytes that are not UTF-8; `cp437` holds the forms of
// the characters before either.
struct TypedText {
  std::string cp437;
  char32_t withoutForm = 0;
  bool malformed = false;
};
TypedText TypedTextForm(std::string_view utf8);

// What a search says of a typed character without a form: "Not in the
// play's alphabet: ж", the character in UTF-8 when `utf8`, else (on the
// reader's screen, which shows code page 437 only) as its code, U+0436; a
// control character always by its code.
std::string NotInAlphabetMessage(char32_t c, bool utf8);

}  // namespace platform
