// The top of the program: start-up and the main loop, the one place the
// program ends (program_end.h).
#pragma once

#include "app/read_play.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "tui/screen_service.h"

namespace app {

// The program on a new screen (made on the console the program was given)
// with the files it reads and writes: sets the screen's start-up colours,
// loads the colour settings from `files` and runs the main loop: main menu,
// then the chosen play, then the main menu again. Never returns: the program
// ends as the screen that ends it says, or for want of memory
// (EndForMemory) when an allocation fails anywhere in the run
// (std::bad_alloc).
[[noreturn]] void RunProgram(tui::Screen& screen, platform::FileSystem& files);

// Starts as RunProgram does, then reads the one play as if it had been chosen
// in the main menu (its file under any name, with the header and last scene
// given), and ends with exit code 0 once the reader leaves its topic list.
// A play that cannot be opened ends the program as a catalogue play does; a
// play whose topic list cannot be shown ends it with exit code 1 on the
// cleared screen, the reason for stderr ("NAME: the play offers no topic
// list"). A shortage of memory ends it as in RunProgram.
[[noreturn]] void RunPlayByName(tui::Screen& screen, platform::FileSystem& files,
                                const PlayToRead& play);
// RunPlayByName on a screen of its own over `console`: the one entry through
// which the reader's command line and the authors' tool open a play by name.
[[noreturn]] void RunPlayByName(platform::Console& console, platform::FileSystem& files,
                                const PlayToRead& play);

}  // namespace app
