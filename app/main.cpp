// The reader's entry: it runs on a terminal and nowhere else.
#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/console.h"
#include "platform/terminal_console.h"

namespace {
// Documented in the README: the program was not started on a terminal.
constexpr int kNotATerminal = 64;
}  // namespace

int main() {
  std::string error;
  std::unique_ptr<platform::Console> console = platform::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "playreader: %s\n", error.c_str());
    return kNotATerminal;
  }
  platform::SetActiveConsole(console.get());
  app::RunProgram();
}
