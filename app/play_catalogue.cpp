#include "app/play_catalogue.h"

#include "app/program.h"

namespace app {

std::array<PlayEntry, 12> FoundPlays{};
int foundCount = 0;
PlayEntry CurrentPlay{"", "", 0};

void ScanPlayCatalogue(const platform::FileSystem& files) {
  foundCount = 0;
  for (const PlayEntry& row : PlayCatalogue)
    if (FileExists(files, row.fileName)) FoundPlays[foundCount++] = row;
}

}  // namespace app
