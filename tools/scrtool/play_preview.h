// What `scrtool view` shows a play file under: the title of the topic list's
// header and the last scene that "Next Act/Scene" stops at, as the reader
// would take them from its catalogue, or made up for a file it does not know.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scrtool {

// The catalogue's title when the file name (the path's last part, in any
// letter case) is in the catalogue; else app::FileNameInCapitals of the path.
// Cut to the 40 characters of a title.
std::string PreviewTitle(std::string_view path);

// The catalogue's last scene for a file name in it; else the highest topic
// the file's topic list offers that has a text (0 when it offers none).
std::uint16_t PreviewLastScene(std::string_view path, std::span<const std::uint8_t> file);

}  // namespace scrtool
