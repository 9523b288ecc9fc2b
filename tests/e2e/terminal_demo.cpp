// A small program on the terminal console for the end-to-end tests of the
// terminal layer. It draws a few cells in colour and CP437 glyphs, shows the
// word of the last key and how many keys it read, and ends on request:
//   q  ends with code 0, keeping a line of text on the terminal;
//   x  ends with code 3, leaving nothing behind;
//   t  throws an exception nobody catches;
//   h  hides or shows the cursor; b  switches blinking.
// Without a terminal it prints the console's reason and ends with code 64.
// With --own-process-group it first puts itself in a process group of its
// own in the terminal's foreground, as a job-control shell starts a job, so
// that a stop signal really stops it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/console.h"
#include "platform/screen_buffer.h"
#include "platform/terminal_console.h"

namespace {

using platform::ScreenBuffer;

// The screen the demo shows.
ScreenBuffer screen;

void Write(int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text)
    if (column <= platform::ScreenColumns)
      screen.At(column++, row) = {static_cast<std::uint8_t>(c), attr};
}

void DrawKey(platform::KeyWord key, int count) {
  char line[40];
  std::snprintf(line, sizeof line, "Last key: %04X  keys: %d   ", key, count);
  Write(1, 4, line, 0x07);
}

void TakeForeground() {
  signal(SIGTTOU, SIG_IGN);
  setpgid(0, 0);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  signal(SIGTTOU, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--own-process-group") == 0) TakeForeground();
  std::string error;
  std::unique_ptr<platform::Console> console = platform::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "terminal_demo: %s\n", error.c_str());
    return 64;
  }

  Write(1, 1, " Terminal demo ", 0x1E);
  Write(1, 2, "\x01 \xb0\xb1\xb2 \xc9\xcd\xbb \x82t\x82", 0x4F);
  Write(20, 2, "blinking", 0x9A);
  Write(1, 5, "q end, keep a line  x end with 3  t throw  h cursor  b blink", 0x03);
  DrawKey(0, 0);
  screen.cursorColumn = 11;
  screen.cursorRow = 4;

  int count = 0;
  for (;;) {
    platform::KeyWord key = console->ReadKey(screen);
    DrawKey(key, ++count);
    if (key == 'q') {
      screen = ScreenBuffer{};
      Write(1, 1, "!!!! Demo ended \xcd kept line", 0x1E);
      console->EndProgram(0, &screen, {});
    }
    if (key == 'x') console->EndProgram(3, nullptr, {});
    if (key == 't') throw std::runtime_error("demo exception");
    if (key == 'h')
      screen.cursorShape = screen.cursorShape == platform::CursorShape::Hidden
                               ? platform::CursorShape::Underline
                               : platform::CursorShape::Hidden;
    if (key == 'b') screen.blinkOn = !screen.blinkOn;
  }
}
