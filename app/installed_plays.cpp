#include "app/installed_plays.h"

#include "app/program.h"
#include "build_config.h"

namespace app {

const char* InstalledPlaysFolder() { return PLAYREADER_PLAYS_DIR; }

std::string SamplePlaysHint(const platform::FileSystem& files) {
  // A reader that was built but never installed has no such folder; naming
  // it would send the user to look for nothing.
  if (!FileExists(files, InstalledPlaysFolder())) return {};
  return std::string("; the sample plays are in ") + InstalledPlaysFolder();
}

}  // namespace app
