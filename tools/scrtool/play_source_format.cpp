/*
 * Turns a byte into its \xNN escape and reads plain decimal digits as a number.
 */
#include "tools/scrtool/play_source_format.h"

#include <cstdio>

namespace scrtool {

void AppendHexEscape(std::string& out, std::uint8_t b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

std::optional<unsigned> ParseNumber(std::string_view s) {
  // Nine digits give at most 999,999,999, so the sum below cannot overflow a 32-bit unsigned.
  if (s.empty() || s.size() > 9) return std::nullopt;
  unsigned value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace scrtool
