// Where the running program's own file is: the start of the folders a copy
// finds its data from, wherever it was built or installed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder of the running program's file, symbolic links resolved: the
// system's link to it where there is one, else the folder of the name it
// was started by (RememberProgramName); empty when neither tells it.
std::string ProgramFolder();

// The name the program was started by (argv[0]), for ProgramFolder where
// the system does not tell it.
void RememberProgramName(std::string_view argv0);

// The folder of the program started as `argv0`: a name with a '/' as it
// stands (from the current folder when relative), a bare name looked for in
// the folders of `path` (PATH's form); symbolic links resolved, empty when
// it is not found.
std::string FolderOfProgramNamed(std::string_view argv0, std::string_view path);

}  // namespace platform
