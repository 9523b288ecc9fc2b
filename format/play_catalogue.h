// The fixed catalogue of twelve plays: the file names the reader's main menu
// lists, the title each is shown under and the last scene "Next Act/Scene"
// steps to. The reader's menu and scrtool's check both take it from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace format {

struct PlayEntry {
  const char* fileName;  // without a directory, up to 12 characters
  const char* title;     // up to 40 characters
  // N: topics 1 to N of the play file hold the play's text in reading order.
  std::uint16_t lastSceneTopic;
};

// In menu order.
inline constexpr std::array<PlayEntry, 12> PlayCatalogue = {{
    {"LANTERN.SCR", "THE SILVER LANTERN", 12},
    {"HARBOUR.SCR", "THE HARBOUR WALL", 39},
    {"ORCHARD.SCR", "THE WINTER ORCHARD", 24},
    {"BELLTOWR.SCR", "THE BELL TOWER", 21},
    {"FERRY.SCR", "THE LAST FERRY", 19},
    {"MILLRACE.SCR", "THE MILL RACE", 27},
    {"GLASSHSE.SCR", "THE GLASS HOUSE", 27},
    {"TIDEMARK.SCR", "TIDEMARK", 16},
    {"FOX&HARE.SCR", "THE FOX AND THE HARE", 26},
    {"WEAVERS.SCR", "THE WEAVERS GUILD", 21},
    {"KESTREL.SCR", "THE KESTREL AND THE CROWN", 15},
    {"FROST.SCR", "FIRST FROST", 19},
}};

// The row whose file name is `fileName` (without a directory), the letters A
// to Z in either case; nothing for any other name.
const PlayEntry* FindCatalogueEntry(std::string_view fileName);

}  // namespace format
