/*
 * Reads decimal digits; the nine-digit cap keeps the value at 999999999 or less, so the arithmetic
 * cannot overflow.
 */
#include "tools/source/play_source_format.h"

namespace scrtool {

std::optional<unsigned> ParseNumber(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  unsigned value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace scrtool
