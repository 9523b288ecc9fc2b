/*
 * Shows one page of usage text in a framed window over the whole screen and waits for a key. The
 * box takes its colours from ColourSet when it is made, so a change in the colour editor appears
 * at the next showing. On the normal path the box is hidden first and the full screen reset after
 * it.
 */
#include "app/instructions.h"

#include <string_view>

#include "app/colour_settings.h"
#include "app/plain_screen.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace app {

EndOrGoOn ShowInstructions(tui::Screen& screen) {
  static constexpr std::string_view kWhat = "the instructions screen";
  // The double-line frames stay in force after this screen.
  tui::FrameChars = tui::kDoubleLineFrameChars;

  screen.HideCursor();
  screen.SetBlinkMode(false);
  tui::WindowBox box(1, 1, tui::ScreenColumns, tui::ScreenRows, true, true, ColourSet.textColour,
                     ColourSet.frameColour, ColourSet.headingColour, " Using the Program.");
  // Leaves before any text is written; the caller gets an end of the program and must return it
  // rather than go on.
  if (!box.Show(screen)) return EndForMemory(kWhat);
  screen.ClearScreen();
  static constexpr const char* kLines[] = {
      "",
      "    *   Using the arrow keys highlight the act and scene you wish to view.",
      "",
      "    *   The Next Act/Scene item on the menu, selects the act/scene which",
      "        follows the last act/scene you viewed.",
      "",
      "    *   Press the [Enter] key to select the item.",
      "",
      "    *   Use the [PgUp] and [PgDn] keys to read the scene.",
      "",
      "    *   Words in the glossary are in a brighter colour than the main text.",
      "        Move around the words using the arrow keys and select by",
      "        pressing [Enter]. Press [F1] to return to the main text after",
      "        reading the glossary.",
      "",
      "    *   Use [Home] to go to the start of a scene and  [End] to go to",
      "        the end of a scene.",
      "",
      "    *   When in the main text, press the [Esc] to return to the menu.",
      "        To exit the program press the [Esc] when at the menu.",
      "",
  };
  // These 21 lines put the prompt on the 22nd, and a frame on a 25-row screen leaves at most 23
  // rows inside. Added lines must fit that space.
  for (const char* line : kLines) screen.WriteLine(line);
  // Written without a line end, so the cursor stays on the prompt's row.
  screen.WriteText("                           PRESS ANY KEY TO CONTINUE.");
  WaitForKeystroke(screen);
  box.Hide();
  ResetFullScreen(screen);
  return {};
}

}  // namespace app
