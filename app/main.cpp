// The reader's entry: it runs on a terminal and nowhere else. Without an
// argument it shows the main menu; with a play file it opens that play at
// its topic list; --help and --version need no terminal.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/installed_plays.h"
#include "app/program.h"
#include "build_config.h"
#include "platform/console.h"
#include "platform/posix_file_system.h"
#include "platform/program_location.h"
#include "platform/shown_name.h"
#include "platform/terminal_console.h"
#include "tui/screen_service.h"

namespace {

// Documented in the README and playreader(1).
constexpr int kUsageError = 2;
// Returned whenever the console cannot be opened, with the reason on standard error. It differs
// from kUsageError so that a calling script can tell the two apart.
constexpr int kNotATerminal = 64;  // the program was not started on a terminal

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: playreader [--help | --version]\n"
               "       playreader FILE.SCR [--title TITLE] [--last N]\n"
               "\n"
               "A full-screen reader for the scripts of stage plays. It lists the plays of\n"
               "its catalogue whose files (.SCR) are in the current directory, so start it\n"
               "in the folder of the plays. It runs on an 80 x 25 screen in the terminal.\n"
               "\n"
               "Keys: the arrows move, Enter chooses, Esc goes back (in the main menu Esc\n"
               "leaves at once). In a scene PgUp and PgDn turn the pages, Left and Right\n"
               "select a glossary word, Enter follows it and F1 comes back.\n"
               "/ searches the play, ? searches it backward: in a scene it shows the next\n"
               "hit in reverse video, every other hit on the page marked, and where it\n"
               "stands among all (\"3 of 12\"); n goes on in the search's direction, N the\n"
               "other way. In the topic list either lists every hit.\n"
               "\n"
               "With FILE.SCR (any name, in any folder) it opens that play at its topic\n"
               "list, and Esc there ends the program; a name without a folder that is not\n"
               "in the current folder is looked for among the sample plays (below) too.\n"
               "--title: the title in the topic list's header (default: the title the file\n"
               "records, in capitals, else the file name without its extension, in\n"
               "capitals, '_' as blanks). --last: the last scene of Next Act/Scene, 1 to\n"
               "65535 (default: the highest topic below 400 that the topic list offers and\n"
               "that has a text).\n"
               "\n"
               "In the colour editor F1 to F10 change the colours, Alt+F1 saves them and\n"
               "leaves, Alt+F2 leaves; where the terminal keeps Alt+F1 and Alt+F2 for\n"
               "itself, press Esc and then F1 or F2.\n"
               "\n");
  // This copy's manual, documents and sample plays, where it has them.
  const app::DataFolders& folders = app::ThisCopysFolders();
  if (folders.readerPage.empty())
    std::fputs("Manual (all screens and keys): man playreader\n", out);
  else
    std::fprintf(out, "Manual (all screens and keys): man playreader, or man -l %s\n",
                 platform::ShownName(folders.readerPage).c_str());
  if (!folders.docs.empty())
    std::fprintf(out, "Documents: %s\n", platform::ShownName(folders.docs).c_str());
  if (!folders.plays.empty())
    std::fprintf(out, "Sample plays: %s\n", platform::ShownName(folders.plays).c_str());
}

// Memory ran short outside the program's run (before the console is open,
// or while the screen over it is made): the end a shortage in the run gives,
// written on the terminal as the terminal is.
int EndForMemoryOutsideTheRun() {
  std::fputs("Insufficient Memory\n", stdout);
  std::fflush(stdout);
  std::fputs("playreader: not enough memory\n", stderr);
  return 1;
}

int Run(const std::vector<std::string_view>& args) {
  const app::CommandLine commandLine = app::ParseCommandLine(args);
  using Action = app::CommandLine::Action;
  switch (commandLine.action) {
    case Action::kHelp:
      PrintUsage(stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Action::kVersion:
      std::printf("playreader %s\n", PLAYREADER_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Action::kWrongUse:
      std::fprintf(stderr, "playreader: %s\nTry 'playreader --help' for more information.\n",
                   commandLine.fault.c_str());
      return kUsageError;
    case Action::kMainMenu:
    case Action::kReadFile:
      break;
  }

  std::string error;
  std::unique_ptr<platform::Console> console = platform::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "playreader: %s\n", error.c_str());
    return kNotATerminal;
  }
  platform::PosixFileSystem files;
  if (commandLine.action == Action::kReadFile) {
    // A play named without a folder and found nowhere else may be a sample.
    app::PlayToRead play = app::PlayFromCommandLine(commandLine);
    play.fileName = app::PlayFileToOpen(files, play.fileName, app::ThisCopysFolders().plays);
    app::RunPlayByName(*console, files, play);
  }
  tui::Screen screen(*console);
  app::RunProgram(screen, files);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0) platform::RememberProgramName(argv[0]);
  try {
    return Run(std::vector<std::string_view>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    // The console, where one was open, has given the terminal back on the way.
    return EndForMemoryOutsideTheRun();
  }
}
