// The fixed catalogue of twelve plays, the plays of it found in the current
// directory, and the play chosen in the main menu.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/file_system.h"

namespace app {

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

// The catalogue rows whose files exist, in catalogue order.
using FoundPlays = std::vector<PlayEntry>;

// The play last chosen in the main menu.
extern PlayEntry CurrentPlay;

// The rows of the catalogue whose files are in the current directory of
// `files` (letter case of the file names ignored: the catalogue's names have
// fixed spellings), asked afresh at each call.
FoundPlays ScanPlayCatalogue(const platform::FileSystem& files);

}  // namespace app
