#include "app/program.h"

#include <cstdlib>
#include <string>

#include "app/colour_settings.h"
#include "app/main_menu.h"
#include "app/play_catalogue.h"
#include "app/read_play.h"
#include "platform/shown_name.h"
#include "platform/status.h"
#include "tui/screen_service.h"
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

}  // namespace

void RunProgram(tui::Screen& screen, platform::FileSystem& files) {
  StartUp(screen, files);
  // The searches of the run, recalled at the search prompt in every play.
  tui::SearchHistory searches;
  // The loop has no exit of its own: "Exit To DOS" and the fatal conditions
  // end the program from inside.
  for (;;) {
    RunMainMenu(screen, files);
    // A topic list that cannot be shown ends the reading as Esc in it does:
    // the main menu comes back.
    ReadPlay(screen, files, CataloguePlay(CurrentPlay), searches);
  }
}

void RunPlayByName(tui::Screen& screen, platform::FileSystem& files, const PlayToRead& play) {
  StartUp(screen, files);
  const platform::Status read = ReadPlay(screen, files, play);
  ResetScreen(screen);
  // Only leaving the topic list ends with 0; a list that could not be shown
  // at all is a failure, told as a failed open is.
  if (!read.Ok())
    EndProgram(screen, 1, false, platform::ShownName(play.fileName) + ": " + read.reason);
  EndProgram(screen, 0, false);
}

void RunPlayByName(platform::Console& console, platform::FileSystem& files,
                   const PlayToRead& play) {
  tui::Screen screen(console);
  RunPlayByName(screen, files, play);
}

void ResetScreen(tui::Screen& screen) {
  screen.NormalColours();
  screen.ClearScreen();
  screen.NormalCursor();
  screen.SetBlinkMode(true);
}

void ResetFullScreen(tui::Screen& screen) {
  screen.SetTextWindow(1, 1, tui::ScreenColumns, tui::ScreenRows);
  ResetScreen(screen);
}

void StopForMemory(tui::Screen& screen, std::string_view what) {
  screen.SetTextWindow(1, 1, tui::ScreenColumns, tui::ScreenRows);
  ResetScreen(screen);
  screen.WriteLine("Insufficient Memory");
  EndProgram(screen, 1, true, "not enough memory for " + std::string(what));
}

bool FileExists(const platform::FileSystem& files, std::string_view name) {
  if (name.empty()) return false;
  return files.Exists(name);
}

void EndProgram(tui::Screen& screen, int exitCode, bool keepScreenText, std::string_view reason) {
  const std::string message = reason.empty() ? std::string() : "playreader: " + std::string(reason);
  screen.Console().EndProgram(exitCode, keepScreenText ? &screen.Buffer() : nullptr, message);
  std::abort();  // a console's EndProgram never returns
}

void KeepReasonForTheEnd(tui::Screen& screen, std::string_view reason) {
  screen.Console().KeepLineForTheEnd("playreader: " + std::string(reason));
}

void WaitForKeystroke(tui::Screen& screen) {
  if (screen.ReadKeyCode() == 0) screen.ReadKeyCode();
}

}  // namespace app
