// The instructions screen: a framed window over the whole screen with a short
// guide to the topic list and the viewer, shown until a key is pressed. From
// its first showing on, window boxes are framed with double lines.
#pragma once

#include "app/program_end.h"
#include "tui/screen_service.h"

namespace app {

// Nothing once a key was pressed, the screen then reset; the end for want of
// memory when the window cannot be made or shown.
EndOrGoOn ShowInstructions(tui::Screen& screen);

}  // namespace app
