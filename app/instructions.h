// The instructions screen: a framed window over the whole screen with a short
// guide to the topic list and the viewer, shown until a key is pressed. From
// its first showing on, window boxes are framed with double lines.
#pragma once

#include "tui/screen_service.h"

namespace app {

void ShowInstructions(tui::Screen& screen);

}  // namespace app
