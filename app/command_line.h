// The reader's command line: no argument (the main menu), --help, --version,
// or a play file opened by name with its title and last scene; anything else
// is a wrong use, named in one line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/read_play.h"

namespace app {

struct CommandLine {
  enum class Action { kMainMenu, kReadFile, kHelp, kVersion, kWrongUse };
  Action action = Action::kMainMenu;
  std::string fileName;                    // kReadFile: as given
  std::optional<std::string> title;        // kReadFile: --title, in code page 437
  std::optional<std::uint16_t> lastScene;  // kReadFile: --last, 1 to 65535
  std::string fault;                       // kWrongUse: what is wrong, without the program's name
};

// The arguments after the program's name, read with getopt_long
// (platform/option_parser.h): --help (or -h) and --version stand alone;
// --title and --last take a value (--title=T as well), each at most once
// and only with a file; one file at most; -- ends the options. The first
// fault found is the one named.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// What a kReadFile command line reads: the file under the header " TITLE ",
// TITLE its --title, else the title the file records (TitleFromPlayFile),
// else TitleFromFileName; and its --last if given.
PlayToRead PlayFromCommandLine(const CommandLine& commandLine);

}  // namespace app
