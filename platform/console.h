// The one place the program meets its terminal. The tty backend and the
// headless test backend both stand behind this interface; everything above
// platform/ only sees the ScreenBuffer and these calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/key_word.h"
#include "platform/screen_buffer.h"

namespace platform {

class Console {
 public:
  virtual ~Console() = default;

  // Waits for the next key. Before waiting, the screen is presented (only the
  // cells that changed since the last presentation are sent).
  virtual KeyWord ReadKey() = 0;

  // Ends the program with the exit code. The terminal is restored first.
  // When keepScreenText is set, the screen's text (PlainScreenText) is then
  // written to the terminal, so that it stays readable after the end;
  // otherwise nothing of the program's is left behind. A message that is not
  // empty is written after all that as one line on standard error.
  [[noreturn]] virtual void EndProgram(int exitCode, bool keepScreenText,
                                       std::string_view message) = 0;

  // Mouse driver stand-in: reset at start and exit, never enabled.
  virtual void ResetMouse() {}
};

// The console in use. The program's entry installs one before anything draws.
Console& ActiveConsole();
void SetActiveConsole(Console* console);

}  // namespace platform
