// What the play source format (docs/play-source-format.md) fixes alike for
// the parser that reads a source and the dumper that writes one: the range
// of each value a directive gives, and the escape that stands for any byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrtool {

// @width: the viewer window's width, frame included.
inline constexpr unsigned kMinWindowWidth = 4;
inline constexpr unsigned kMaxWindowWidth = 255;
inline constexpr unsigned kDefaultWindowWidth = 80;
// @namesize: bytes per name slot, length byte included.
inline constexpr unsigned kMinNameSize = 2;
inline constexpr unsigned kMaxNameSize = 255;

// A number written in decimal digits only, at most nine of them (no sign,
// no blanks); nothing for anything else.
std::optional<unsigned> ParseNumber(std::string_view s);

}  // namespace scrtool
