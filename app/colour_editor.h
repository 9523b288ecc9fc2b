// The colour editor: a full-screen page on which the reader steps the
// background and foreground of each of the five colours with F1 to F10,
// watching a sample box, then saves them (Alt+F1) or leaves them (Alt+F2).
#pragma once

#include <cstdint>

#include "app/program_end.h"
#include "platform/file_system.h"
#include "tui/screen_service.h"

namespace app {

// Background and foreground of the five colours, in ColourSet order.
struct ColourEditorCopy {
  std::uint8_t background[5];
  std::uint8_t foreground[5];
};

// Runs the editor on a copy of ColourSet until Alt+F2 (ColourSet unchanged)
// or Alt+F1 (the copy, without blink bits, goes into ColourSet and is saved
// in `files`);
// clears the screen at the end. A save that fails as SaveColourSettings says
// gives its end of the program at once.
EndOrGoOn RunColourEditor(tui::Screen& screen, platform::FileSystem& files);
// The editor's page of key boxes and instructions, without the sample box.
void ShowColourEditorHelp(tui::Screen& screen);
// The sample box, each part in its colours from the copy.
void DrawColourPreview(tui::Screen& screen, const ColourEditorCopy& copy);

}  // namespace app
