// Where an installed reader keeps its sample plays: named on standard error
// when a run started in a folder without play files ends.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace app {

// The folder cmake --install puts the sample plays in, for the configured prefix.
const char* InstalledPlaysFolder();

// "; the sample plays are in FOLDER" when that folder exists in `files`, else empty: the
// end of the line that says no play file of the catalogue was found.
std::string SamplePlaysHint(const platform::FileSystem& files);

}  // namespace app
