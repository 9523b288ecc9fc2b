#include "app/program.h"

#include <new>
#include <string>

#include "app/colour_settings.h"
#include "app/main_menu.h"
#include "app/plain_screen.h"
#include "app/play_catalogue.h"
#include "app/program_end.h"
#include "platform/shown_name.h"
#include "platform/status.h"
#include "tui/search_prompt.h"

namespace app {

namespace {

// The start on a screen as new: the screen's colours, then the colour
// settings from `files`.
void StartUp(tui::Screen& screen, const platform::FileSystem& files) {
  screen.SetBackColour(0);
  screen.SetTextColour(15);
  screen.ClearScreen();
  LoadColourSettings(screen, files);
}

// The main loop, to the end a screen gives back.
ProgramEnd RunMainLoop(tui::Screen& screen, platform::FileSystem& files) {
  StartUp(screen, files);
  // The searches of the run, recalled at the search prompt in every play.
  tui::SearchHistory searches;
  for (;;) {
    if (EndOrGoOn end = RunMainMenu(screen, files)) return *end;
    // A topic list that cannot be shown ends the reading as Esc in it does:
    // the main menu comes back.
    if (ReadingEnd read = ReadPlay(screen, files, CataloguePlay(CurrentPlay), searches);
        read.programEnd)
      return *read.programEnd;
  }
}

ProgramEnd ReadOnePlay(tui::Screen& screen, platform::FileSystem& files, const PlayToRead& play) {
  StartUp(screen, files);
  ReadingEnd read = ReadPlay(screen, files, play);
  if (read.programEnd) return *read.programEnd;
  ResetScreen(screen);
  // Only leaving the topic list ends with 0; a list that could not be shown
  // at all is a failure, told as a failed open is.
  if (!read.listNotShown.Ok())
    return {1, false, platform::ShownName(play.fileName) + ": " + read.listNotShown.reason, false};
  return {};
}

// Runs `run` to the end it gives and carries that out; an allocation that
// fails on the way ends the program as a shortage of memory does.
template <typename Run>
[[noreturn]] void RunToTheEnd(tui::Screen& screen, Run run) {
  ProgramEnd end;
  try {
    end = run();
  } catch (const std::bad_alloc&) {
    end = EndForMemory({});
  }
  EndProgram(screen, end);
}

}  // namespace

void RunProgram(tui::Screen& screen, platform::FileSystem& files) {
  RunToTheEnd(screen, [&] { return RunMainLoop(screen, files); });
}

void RunPlayByName(tui::Screen& screen, platform::FileSystem& files, const PlayToRead& play) {
  RunToTheEnd(screen, [&] { return ReadOnePlay(screen, files, play); });
}

void RunPlayByName(platform::Console& console, platform::FileSystem& files,
                   const PlayToRead& play) {
  tui::Screen screen(console);
  RunPlayByName(screen, files, play);
}

}  // namespace app
