// Where the running program's own file is: the start of the folders a copy
// finds its data from, wherever it was built or installed.
#pragma once

#include <string>

namespace platform {

// The folder of the running program's file, symbolic links resolved; empty
// when the system does not tell it.
std::string ProgramFolder();

}  // namespace platform
