/*
 * Builds the end for a memory shortage and carries out whichever end the program's loop was given,
 * through the screen's console.
 */
#include "app/program_end.h"

#include <cstdlib>

#include "app/plain_screen.h"

namespace app {

ProgramEnd EndForMemory(std::string_view what) {
  const std::string reason =
      what.empty() ? "not enough memory" : "not enough memory for " + std::string(what);
  return {1, true, reason, true};
}

void EndProgram(tui::Screen& screen, const ProgramEnd& end) {
  // Written before the console ends the program, since the buffer handed over below must already
  // hold this line.
  if (end.memoryShort) {
    ResetFullScreen(screen);
    screen.WriteLine("Insufficient Memory");
  }
  // An empty reason gives an empty message, not a bare "playreader: ".
  const std::string message = end.reason.empty() ? std::string() : "playreader: " + end.reason;
  screen.Console().EndProgram(end.exitCode, end.keepScreenText ? &screen.Buffer() : nullptr,
                              message);
  std::abort();  // a console's EndProgram never returns
}

void KeepReasonForTheEnd(tui::Screen& screen, std::string_view reason) {
  screen.Console().KeepLineForTheEnd("playreader: " + std::string(reason));
}

}  // namespace app
