// The reader's entry: it runs on a terminal and nowhere else. Its only
// arguments are --help and --version, which need no terminal.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/installed_plays.h"
#include "app/program.h"
#include "build_config.h"
#include "platform/console.h"
#include "platform/posix_file_system.h"
#include "platform/terminal_console.h"
#include "tui/screen_service.h"

namespace {

// Documented in the README and playreader(1).
constexpr int kUsageError = 2;
constexpr int kNotATerminal = 64;  // the program was not started on a terminal

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: playreader [--help | --version]\n"
               "\n"
               "A full-screen reader for the scripts of stage plays. It lists the plays of\n"
               "its catalogue whose files (.SCR) are in the current directory, so start it\n"
               "in the folder of the plays. It runs on an 80 x 25 screen in the terminal.\n"
               "\n"
               "Keys: the arrows move, Enter chooses, Esc goes back (in the main menu Esc\n"
               "leaves at once). In a scene PgUp and PgDn turn the pages, Left and Right\n"
               "select a glossary word, Enter follows it and F1 comes back.\n"
               "\n"
               "Manual: man playreader (all screens and keys); the documents are in\n"
               "%s. Sample plays: %s\n",
               PLAYREADER_DOC_DIR, app::InstalledPlaysFolder());
}

bool IsOption(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
         std::strcmp(arg, "--version") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("playreader %s\n", PLAYREADER_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc > 1) {
    const char* unknown = nullptr;
    for (int i = 1; i < argc && !unknown; ++i)
      if (!IsOption(argv[i])) unknown = argv[i];
    if (unknown)
      std::fprintf(stderr, "playreader: unknown argument '%s'\n", unknown);
    else
      std::fprintf(stderr, "playreader: one option at a time\n");
    PrintUsage(stderr);
    return kUsageError;
  }

  std::string error;
  std::unique_ptr<platform::Console> console = platform::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "playreader: %s\n", error.c_str());
    return kNotATerminal;
  }
  platform::PosixFileSystem files;
  tui::Screen screen(*console);
  app::RunProgram(screen, files);
}
