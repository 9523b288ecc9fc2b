#include "app/program.h"

#include <cstdlib>
#include <string>

#include "app/colour_settings.h"
#include "app/main_menu.h"
#include "app/read_play.h"
#include "platform/console.h"
#include "platform/file_service.h"
#include "playfile/scene_viewer.h"
#include "tui/menu.h"
#include "tui/pick_list.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace app {

namespace {

void StartUp() {
  // The services set up their own state, each relying on those before it.
  tui::InitScreenService();
  platform::ActiveConsole().ResetMouse();
  tui::HideMouse();
  tui::InitWindowService();
  tui::InitMenuService();
  // File lookup keeps no state of its own: LocateFile asks the system each time.
  tui::InitPickList();
  playfile::InitPlayFileService();

  tui::BreakCheck = false;
  tui::SetBackColour(0);
  tui::SetTextColour(15);
  tui::ClearScreen();
  LoadColourSettings();
}

}  // namespace

void RunProgram() {
  StartUp();
  // The loop has no exit of its own: "Exit To DOS" and the fatal conditions
  // end the program from inside.
  for (;;) {
    RunMainMenu();
    ReadPlay();
  }
}

void RunPreview(const PlayEntry& play) {
  StartUp();
  CurrentPlay = play;
  ReadPlay();
  ResetScreen();
  EndProgram(0, false);
}

void ResetScreen() {
  tui::NormalColours();
  tui::ClearScreen();
  tui::NormalCursor();
  tui::SetBlinkMode(true);
}

void ResetFullScreen() {
  tui::SetTextWindow(1, 1, tui::ScreenColumns, tui::ScreenRows);
  ResetScreen();
}

void StopForMemory(std::string_view what) {
  tui::SetTextWindow(1, 1, tui::ScreenColumns, tui::ScreenRows);
  ResetScreen();
  tui::WriteLine("Insufficient Memory");
  EndProgram(1, true, "not enough memory for " + std::string(what));
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  return platform::FileAttributesExist(name);
}

void EndProgram(int exitCode, bool keepScreenText, std::string_view reason) {
  platform::ActiveConsole().ResetMouse();
  const std::string message = reason.empty() ? std::string() : "playreader: " + std::string(reason);
  platform::ActiveConsole().EndProgram(exitCode, keepScreenText, message);
  std::abort();  // a console's EndProgram never returns
}

void WaitForKeystroke() {
  if (tui::ReadKeyCode() == 0) tui::ReadKeyCode();
}

}  // namespace app
