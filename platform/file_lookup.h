// Finding a file the program needs by its name alone: where it is, then
// beside the program, then on PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

// The directory of the running program, with its trailing '/'; empty when the
// system does not say.
std::string ProgramDirectory();

// The name under which `name` exists in `files`, trying in order: the name as
// given; the directory of the running program joined with '/' (skipped when
// it cannot be found); each element of PATH, split at ':', empty elements
// skipped, joined with '/' unless the element ends with one. The letter-case
// rule of the file system applies in each directory. Nothing when none
// exists or the name is empty.
std::optional<std::string> LocateFile(const FileSystem& files, std::string_view name);

}  // namespace platform
