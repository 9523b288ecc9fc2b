// The folders a copy of the reader finds its sample plays, its manual and its
// documents in, from the place of its own file: an installed copy from its
// prefix (bin/ beside share/), wherever the prefix was moved; a copy run from
// its build folder from that build (its plays) and its source tree (the
// manual and the documents). Only folders and files that exist are given.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace app {

struct DataFolders {
  std::string plays;       // the sample plays; empty when there are none
  std::string docs;        // the documents (play-source-format.md and the others)
  std::string readerPage;  // the manual pages, playreader.1 and scrtool.1
  std::string toolPage;
};

// From `programFolder` (platform::ProgramFolder()), as `files` has them.
DataFolders FindDataFolders(const platform::FileSystem& files, const std::string& programFolder);

// The folders of this copy.
const DataFolders& ThisCopysFolders();

// The file to open for the play file `name` of the command line: `name`
// itself where the reader's own lookup finds it (platform::LocateFile: the
// name as given, beside the program, on PATH) or where it names a folder;
// else the file of that name (letter case aside) in the sample plays folder
// `plays`, where there is one; else `name`, which then is not found.
std::string PlayFileToOpen(const platform::FileSystem& files, const std::string& name,
                           const std::string& plays);

// "; the sample plays are in FOLDER" when this copy has sample plays, else
// empty: the end of the line that says no play file of the catalogue was found.
std::string SamplePlaysHint(const platform::FileSystem& files);

}  // namespace app
