#include "app/main_menu.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "app/colour_editor.h"
#include "app/colour_settings.h"
#include "app/installed_plays.h"
#include "app/instructions.h"
#include "app/plain_screen.h"
#include "app/play_catalogue.h"
#include "platform/shown_name.h"
#include "tui/screen_service.h"

namespace app {
namespace {

// The reason on standard error for a folder without play files: the folder
// searched, where the catalogue's names are listed, and how to read any
// other file.
std::string NoPlayFileReason(const platform::FileSystem& files) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return "no play file of the catalogue in " + (error ? "." : platform::ShownName(here.string())) +
         " (its names: CATALOGUE in playreader(1); playreader FILE.SCR opens any play file)" +
         SamplePlaysHint(files);
}

}  // namespace

std::unique_ptr<tui::Menu> BuildMainMenu(std::span<const PlayEntry> plays) {
  const int n = static_cast<int>(plays.size());
  const tui::MenuColours colours = {ColourSet.frameColour,          ColourSet.headingColour,
                                    ColourSet.textColour,           ColourSet.selectedWordColour,
                                    ColourSet.unselectedWordColour, ColourSet.headingColour};
  auto menu = std::make_unique<tui::Menu>(27, 3, 1, tui::kDoubleLineFrameChars, colours,
                                          " Plays Available ");
  menu->SetRows(n + 2);
  menu->AddEntry("Exit To DOS", 1, 0, 1, MainMenuHelpLine);
  for (int i = 1; i <= n; ++i)
    menu->AddEntry(plays[static_cast<std::size_t>(i - 1)].title, i + 1, 0,
                   static_cast<std::uint32_t>(i + 1), MainMenuHelpLine);
  menu->AddEntry("How To Use The Program", n + 2, 0, static_cast<std::uint32_t>(n + 2),
                 MainMenuHelpLine);
  menu->AddEntry("Change Colour", n + 3, 0, static_cast<std::uint32_t>(n + 3), MainMenuHelpLine);
  menu->Restart();
  return menu;
}

EndOrGoOn RunMainMenu(tui::Screen& screen, platform::FileSystem& files) {
  const FoundPlays found = ScanPlayCatalogue(files);
  if (found.empty()) {
    ResetScreen(screen);
    screen.WriteLine("!!!! No .SCR (Play) files were found ....");
    screen.WriteLine();
    screen.WriteLine("The program file and the .SCR files must be in the same directory");
    return ProgramEnd{1, true, NoPlayFileReason(files), false};
  }
  const std::uint32_t n = static_cast<std::uint32_t>(found.size());
  std::uint32_t key;
  do {
    // Esc ends the choice on the highlighted entry exactly as Enter does.
    key = BuildMainMenu(found)->Run(screen).key;  // and the menu is gone again
    if (key == n + 2) {
      if (EndOrGoOn end = ShowInstructions(screen)) return end;
    } else if (key == n + 3) {
      if (EndOrGoOn end = RunColourEditor(screen, files)) return end;
    } else if (key == 1) {
      ResetScreen(screen);
      return ProgramEnd{0, true, {}, false};
    } else if (key >= 2 && key <= n + 1) {
      CurrentPlay = found[key - 2];
    } else {
      // No entry carries any other key; a menu that could not be shown
      // (memory short) gives 0. Leaving then is the only way that cannot loop.
      return EndForMemory("the main menu");
    }
  } while (key > n + 1);
  return {};
}

}  // namespace app
