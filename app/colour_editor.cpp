/*
 * Lets the reader step five screen colours while a sample box shows the result. The current
 * attributes are split into separate background and foreground numbers in a local copy, and each
 * function key changes one number and redraws the box. The shared ColourSet is written only on
 * Alt+F1, just before SaveColourSettings reads it, so Alt+F2 simply drops the copy. The help page
 * must be drawn before the sample box, because it clears the whole screen.
 */
#include "app/colour_editor.h"

#include <string>

#include "app/colour_settings.h"
#include "platform/key_word.h"
#include "tui/screen_service.h"

namespace app {
namespace {

using platform::kKeyEsc;
using platform::kScanAltF1;
using platform::kScanAltF2;
using platform::kScanF1;
using platform::kScanF10;

// Gives a pointer into the shared ColourSet, so a write through it takes effect at once. The index
// must be 0 to 4, and its order ties together the key labels, the copy and the sample box.
// emphasisColour has no slot.
std::uint8_t* ColourSlot(int i) {
  std::uint8_t* slots[5] = {&ColourSet.textColour, &ColourSet.frameColour, &ColourSet.headingColour,
                            &ColourSet.selectedWordColour, &ColourSet.unselectedWordColour};
  return slots[i];
}

void UseColours(tui::Screen& screen, const ColourEditorCopy& copy, int i) {
  screen.SetTextColour(copy.foreground[i]);
  screen.SetBackColour(copy.background[i]);
}

void WriteAtCursor(tui::Screen& screen, int column, int row, std::string_view text) {
  screen.MoveCursor(column, row);
  screen.WriteText(text);
}

// One edge of a pair of key boxes, 33 characters wide: 17 blanks, a box of 6, 4 blanks, a box of
// 6. The middle line in ShowColourEditorHelp must keep the same columns.
std::string KeyBox(char left, char right) {
  std::string s(17, ' ');
  s += left;
  s += std::string(4, '\xC4');
  s += right;
  s += std::string(4, ' ');
  s += left;
  s += std::string(4, '\xC4');
  s += right;
  return s;
}

}  // namespace

void ShowColourEditorHelp(tui::Screen& screen) {
  screen.SetBackColour(0);
  screen.SetTextColour(15);
  screen.ClearScreen();
  screen.WriteLine(" Press the appropriate  function  key to  change the colour of the Text,");
  screen.WriteLine(" Frame, Heading, Selected Word, or Unselected Word.");
  screen.WriteLine();
  screen.WriteLine("Example: To change the colour of the Text Background press F1 repeatedly");
  screen.WriteLine("         until it is the required colour.  To  change the  colour of the");
  screen.WriteLine("         Text press F2 repeatedly until the text is the required colour.");
  screen.WriteLine();
  screen.WriteLine();
  screen.WriteLine("             BackGround    ForeGround ");
  static constexpr const char* kLabels[5] = {"Text", "Frame", "Heading", "Sel.Word", "UnSel.Word"};
  for (int i = 0; i < 5; ++i) {
    const std::string top = KeyBox('\xDA', '\xBF');
    const std::string bottom = KeyBox('\xC0', '\xD9');
    std::string label = kLabels[i];
    // Right-aligns the label in 12 columns and adds 5 blanks, matching the 17 of KeyBox. A label
    // longer than 12 would make the unsigned subtraction wrap; the longest here, "UnSel.Word", has
    // 10.
    std::string middle = std::string(12 - label.size(), ' ') + label + std::string(5, ' ');
    // F10 is shown as "F0" to fit the box.
    const char back = static_cast<char>('1' + 2 * i);
    const char fore = i == 4 ? '0' : static_cast<char>('2' + 2 * i);
    middle += "\xB3 F";
    middle += back;
    middle += " \xB3    \xB3 F";
    middle += fore;
    middle += " \xB3";
    screen.WriteLine(top);
    screen.WriteLine(middle);
    if (i < 4) {
      screen.WriteLine(bottom);
    } else {
      screen.WriteText(bottom);  // row 24: no line end
    }
  }
  screen.SetBackColour(7);
  screen.SetTextColour(0);
  WriteAtCursor(screen, 40, 21, " Alt+F1 to EXIT and SAVE (the disk ");
  WriteAtCursor(screen, 40, 22, " must NOT be write protected),  or ");
  WriteAtCursor(screen, 40, 23, " Alt+F2 to EXIT WITHOUT SAVING     ");
  screen.SetBackColour(0);
  screen.SetTextColour(15);
}

// Repaints the same cells each time, so no clearing is needed between key presses. The heading
// comes after the frame because it overwrites part of the top edge. White on black is set again at
// the end.
void DrawColourPreview(tui::Screen& screen, const ColourEditorCopy& copy) {
  UseColours(screen, copy, 1);
  WriteAtCursor(screen, 45, 10, "\xC9" + std::string(23, '\xCD') + "\xBB");
  for (int row = 11; row <= 17; ++row)
    WriteAtCursor(screen, 45, row, "\xBA" + std::string(23, ' ') + "\xBA");
  WriteAtCursor(screen, 45, 18, "\xC8" + std::string(23, '\xCD') + "\xBC");
  UseColours(screen, copy, 2);
  WriteAtCursor(screen, 53, 10, " Heading ");
  UseColours(screen, copy, 0);
  WriteAtCursor(screen, 51, 12, "This is Text.");
  UseColours(screen, copy, 3);
  WriteAtCursor(screen, 50, 14, "Selected  Word.");
  UseColours(screen, copy, 4);
  WriteAtCursor(screen, 49, 16, "UnSelected  Word.");
  screen.SetTextColour(15);
  screen.SetBackColour(0);
}

EndOrGoOn RunColourEditor(tui::Screen& screen, platform::FileSystem& files) {
  ColourEditorCopy copy{};
  for (int i = 0; i < 5; ++i) {
    // Splits an attribute and drops bit 7: 0x2E gives foreground 14 and background 32 / 16 = 2.
    copy.foreground[i] = *ColourSlot(i) & 15;
    copy.background[i] = (*ColourSlot(i) & 112) / 16;
  }
  screen.SetBackColour(0);
  screen.SetTextColour(15);
  ShowColourEditorHelp(screen);
  DrawColourPreview(screen, copy);

  // Alt+F1 and Alt+F2 are often taken before the program sees them (console
  // switching, desktop shortcuts), so the terminal's Meta convention holds
  // here too: the key typed right after Esc counts as that key with Alt.
  bool afterEsc = false;
  bool running = true;
  while (running) {
    const std::uint8_t ch = screen.ReadKeyCode();
    // A function key arrives as a zero byte followed by its scan code. Any other byte is an
    // ordinary key, which does nothing except that Esc arms the prefix and another key disarms it.
    if (ch != 0) {
      afterEsc = ch == kKeyEsc;
      continue;
    }
    std::uint8_t scan = screen.ReadKeyCode();
    // Shifts the key by its distance from F1, so Esc then F2 becomes Alt+F2. Esc then F3 to F10
    // lands on codes that no branch below handles.
    if (afterEsc && scan >= kScanF1 && scan <= kScanF10) scan = scan - kScanF1 + kScanAltF1;
    afterEsc = false;
    if (scan >= kScanF1 && scan <= kScanF10) {
      // Keys go in pairs, background first: F6 is step 5, so colour 2 (the heading) and, being
      // odd, its foreground.
      const int step = scan - kScanF1;
      const int colour = step / 2;
      if (step % 2 == 0) {
        // The mask wraps 7 back to 0; the foreground below wraps 15 to 0.
        copy.background[colour] = (copy.background[colour] + 1) & 7;
      } else {
        copy.foreground[colour] = (copy.foreground[colour] + 1) & 15;
      }
      DrawColourPreview(screen, copy);
    } else if (scan == kScanAltF1) {
      for (int i = 0; i < 5; ++i)
        *ColourSlot(i) = static_cast<std::uint8_t>(copy.foreground[i] + 16 * copy.background[i]);
      // A save that was only reported on the screen also returns nothing, so the editor still
      // closes and the new colours stay in ColourSet.
      if (EndOrGoOn end = SaveColourSettings(screen, files)) return end;
      running = false;
    } else if (scan == kScanAltF2) {
      running = false;
    }
  }
  screen.ClearScreen();
  return {};
}

}  // namespace app
