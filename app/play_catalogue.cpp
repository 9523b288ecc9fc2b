/*
 * Filters the fixed catalogue by which files exist; CurrentPlay, shared program-wide, starts
 * blank.
 */
#include "app/play_catalogue.h"

namespace app {

PlayEntry CurrentPlay{"", "", 0};

FoundPlays ScanPlayCatalogue(const platform::FileSystem& files) {
  FoundPlays found;
  for (const PlayEntry& row : PlayCatalogue)
    if (files.Exists(row.fileName)) found.push_back(row);
  return found;
}

}  // namespace app
