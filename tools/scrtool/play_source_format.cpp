#include "tools/scrtool/play_source_format.h"

#include <cstdio>

namespace scrtool {

void AppendHexEscape(std::string& out, std::uint8_t b) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

}  // namespace scrtool
