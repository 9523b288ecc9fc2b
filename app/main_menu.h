// The main menu: the catalogue's plays found in the current directory beside
// "How To Use The Program", "Change Colour" and "Exit To DOS".
#pragma once

#include <memory>
#include <span>

#include "app/play_catalogue.h"
#include "app/program_end.h"
#include "platform/file_system.h"
#include "tui/menu.h"
#include "tui/screen_service.h"

namespace app {

inline constexpr char MainMenuHelpLine[] =
    "                 Use the ARROW KEYS to Move and RETURN to select";

// Scans the catalogue in `files` and returns once a play has been chosen from
// those found, with CurrentPlay set (nothing), or with the program's end:
// when no play file exists (exit code 1, the screen saying so, kept),
// "Exit To DOS" is chosen (0, the reset screen kept), the menu cannot be
// shown for want of memory, or a screen chosen from it ends the program.
EndOrGoOn RunMainMenu(tui::Screen& screen, platform::FileSystem& files);
// A new main menu of `plays` (those found, in catalogue order), in the
// current colours, its highlight on "Exit To DOS".
std::unique_ptr<tui::Menu> BuildMainMenu(std::span<const PlayEntry> plays);

}  // namespace app
