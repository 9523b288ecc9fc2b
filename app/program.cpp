#include "app/program.h"

#include <cstdlib>
#include <string>

#include "app/colour_settings.h"
#include "app/main_menu.h"
#include "app/read_play.h"
#include "platform/console.h"
#include "platform/posix_file_system.h"
#include "playfile/scene_viewer.h"
#include "tui/menu.h"
#include "tui/pick_list.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace app {

namespace {

void StartUp(const platform::FileSystem& files) {
  // The services set up their own state, each relying on those before it.
  tui::InitScreenService();
  platform::ActiveConsole().ResetMouse();
  tui::HideMouse();
  tui::InitWindowService();
  tui::InitMenuService();
  // File lookup keeps no state of its own: LocateFile asks the file system each time.
  tui::InitPickList();
  playfile::InitPlayFileService();

  tui::BreakCheck = false;
  tui::SetBackColour(0);
  tui::SetTextColour(15);
  tui::ClearScreen();
  LoadColourSettings(files);
}

}  // namespace

void RunProgram() {
  platform::PosixFileSystem files;
  StartUp(files);
  // The loop has no exit of its own: "Exit To DOS" and the fatal conditions
  // end the program from inside.
  for (;;) {
    RunMainMenu(files);
    ReadPlay(files);
  }
}

void RunPreview(platform::FileSystem& files, const PlayEntry& play) {
  StartUp(files);
  CurrentPlay = play;
  ReadPlay(files);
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

bool FileExists(const platform::FileSystem& files, std::string_view name) {
  if (name.empty()) return false;
  return files.Exists(name);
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
