// The fixed catalogue of twelve plays, the plays of it found in the current
// directory, and the play chosen in the main menu.
#pragma once

#include <vector>

#include "format/play_catalogue.h"
#include "platform/file_system.h"

namespace app {

// The catalogue itself lies in format, where scrtool's check reads it too.
using format::PlayCatalogue;
using format::PlayEntry;

// The catalogue rows whose files exist, in catalogue order.
using FoundPlays = std::vector<PlayEntry>;

// The play last chosen in the main menu.
extern PlayEntry CurrentPlay;

// The rows of the catalogue whose files are in the current directory of
// `files` (letter case of the file names ignored: the catalogue's names have
// fixed spellings), asked afresh at each call.
FoundPlays ScanPlayCatalogue(const platform::FileSystem& files);

}  // namespace app
