/*
 * Turns typed UTF-8 into code page 437 bytes, one character at a time, and stops at malformed
 * bytes or a character without a form, keeping what was converted before. Each character is tried
 * as its own byte, then as base letters, then in a small range table. The message builder shares
 * the control test with the conversion.
 */
#include "platform/typed_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/base_letters.h"
#include "platform/cp437.h"

namespace platform {
namespace {

struct PlainForm {
  // Both ends are included: U+2013 still gives "-", U+2014 already "--".
  char32_t from, to;  // a range of code points
  const char* form;
};

// The punctuation and blanks a keyboard or a pasted text brings that code
// page 437 lacks, by their plain forms.
constexpr PlainForm kPlainForms[] = {
    {0x2002, 0x200A, " "},  {0x2010, 0x2013, "-"},   {0x2014, 0x2015, "--"}, {0x2018, 0x201B, "'"},
    {0x201C, 0x201F, "\""}, {0x2026, 0x2026, "..."}, {0x202F, 0x202F, " "},  {0x2032, 0x2032, "'"},
    {0x2033, 0x2033, "\""}, {0x205F, 0x205F, " "},   {0x2212, 0x2212, "-"},  {0x3000, 0x3000, " "},
};

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

std::optional<std::string> TypedCharacterForm(char32_t c) {
  // Tested before the lookups, so a tab is refused whatever they would give.
  if (IsControl(c)) return std::nullopt;
  if (const std::optional<std::uint8_t> b = UnicodeToCp437(c))
    return std::string(1, static_cast<char>(*b));
  if (const std::string_view base = BaseLetters(c); !base.empty()) return std::string(base);
  if (const std::string_view plain = PlainFormOf(c); !plain.empty()) return std::string(plain);
  return std::nullopt;
}

std::string_view PlainFormOf(char32_t c) {
  for (const PlainForm& p : kPlainForms)
    if (c >= p.from && c <= p.to) return p.form;
  return {};
}

TypedText TypedTextForm(std::string_view utf8) {
  TypedText typed;
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8Character(utf8, c);
    if (length == 0) {
      typed.malformed = true;
      break;
    }
    const std::optional<std::string> form = TypedCharacterForm(c);
    if (!form) {
      typed.withoutForm = c;
      break;
    }
    typed.cp437 += *form;
    // The length is not 0 here, so each round shortens the text and the loop ends.
    utf8.remove_prefix(length);
  }
  return typed;
}

std::string NotInAlphabetMessage(char32_t c, bool utf8) {
  std::string shown;
  if (utf8 && !IsControl(c)) {
    AppendUtf8(shown, c);
  } else {
    // Eight hex digits, "U+" and the final zero take 11 bytes at most.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    shown = code;
  }
  return "Not in the play's alphabet: " + shown;
}

}  // namespace platform
