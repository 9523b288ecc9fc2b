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

  // Waits for the next key. Before waiting, `screen` is presented (only the
  // cells that changed since the last presentation are sent).
  virtual KeyWord ReadKey(const ScreenBuffer& screen) = 0;

  // Ends the program with the exit code. The terminal is restored first.
  // With a keptScreen, its text (PlainScreenText) is then written to the
  // terminal, so that it stays readable after the end; with none, nothing of
  // the program's is left behind. A message that is not empty is written
  // after all that as one line on standard error.
  [[noreturn]] virtual void EndProgram(int exitCode, const ScreenBuffer* keptScreen,
                                       std::string_view message) = 0;

  // Whether the display shows colours through the monochrome mapping
  // (MapColour); fixed for the console's life.
  virtual bool Monochrome() const { return false; }
};

}  // namespace platform
