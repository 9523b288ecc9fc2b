#include "app/program.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/file_service.h"
#include "tui/screen_service.h"

namespace app {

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

void StopForMemory() {
  tui::SetTextWindow(1, 1, tui::ScreenColumns, tui::ScreenRows);
  ResetScreen();
  tui::WriteLine("Insufficient Memory");
  EndProgram(1, true);
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  return platform::FileAttributesExist(name);
}

void EndProgram(int exitCode, bool keepScreenText) {
  platform::ActiveConsole().ResetMouse();
  platform::ActiveConsole().EndProgram(exitCode, keepScreenText);
  std::abort();  // a console's EndProgram never returns
}

void WaitForKeystroke() {
  if (tui::ReadKeyCode() == 0) tui::ReadKeyCode();
}

}  // namespace app
