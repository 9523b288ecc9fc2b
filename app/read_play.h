// Reading one play: open the play chosen in the main menu, let the reader pick
// topics from its topic list and read them in the scene viewer, with a
// next-scene step, until the reader leaves the topic list.
#pragma once

#include "platform/file_system.h"
#include "tui/screen_service.h"

namespace app {

// Returns when the reader leaves the topic list; ends the program if the
// play cannot be opened from `files`.
void ReadPlay(tui::Screen& screen, const platform::FileSystem& files);

}  // namespace app
