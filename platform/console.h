// The one place the program meets its terminal. The tty backend and the
// headless test backend both stand behind this interface; everything above
// platform/ only sees the ScreenBuffer and these calls.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // the program's is left behind. The lines kept for the end
  // (KeepLineForTheEnd), then a message that is not empty, are written after
  // all that, each as one line on standard error.
  [[noreturn]] virtual void EndProgram(int exitCode, const ScreenBuffer* keptScreen,
                                       std::string_view message) = 0;

  // Keeps a line for standard error until the end (EndProgram): the reason
  // of a failure the program goes on after, which cannot be written while
  // the screen is the program's. A line already kept is not kept again.
  void KeepLineForTheEnd(std::string line) {
    if (std::find(linesForTheEnd_.begin(), linesForTheEnd_.end(), line) == linesForTheEnd_.end())
      linesForTheEnd_.push_back(std::move(line));
  }
  const std::vector<std::string>& LinesForTheEnd() const { return linesForTheEnd_; }

  // The character of the last kKeyNoGlyph key ReadKey gave (0 before any):
  // a typed character that code page 437 has no glyph for.
  char32_t CharacterWithoutGlyph() const { return withoutGlyph_; }

  // Whether the display shows colours through the monochrome mapping
  // (MapColour); fixed for the console's life.
  virtual bool Monochrome() const { return false; }

 protected:
  void SetCharacterWithoutGlyph(char32_t c) { withoutGlyph_ = c; }

 private:
  std::vector<std::string> linesForTheEnd_;
  char32_t withoutGlyph_ = 0;
};

}  // namespace platform
