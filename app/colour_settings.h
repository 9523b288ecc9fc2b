// The five screen colours the reader can choose, their defaults, and the
// five-byte configuration file "Config.qlm" in which they persist.
//
// A colour attribute: bits 0-3 foreground (0-15), bits 4-6 background (0-7),
// bit 7 blink (or a bright background while blinking is off).
#pragma once

#include <cstdint>

#include "app/program_end.h"
#include "platform/file_system.h"
#include "tui/screen_service.h"

namespace app {

struct ColourSetValues {
  std::uint8_t textColour;
  std::uint8_t frameColour;
  std::uint8_t headingColour;
  std::uint8_t selectedWordColour;
  std::uint8_t unselectedWordColour;
  // Derived at start-up from unselectedWordColour; nothing changes it later in the run.
  std::uint8_t emphasisColour;
};

inline constexpr ColourSetValues kDefaultColours{0x03, 0x0E, 0x2E, 0x1E, 0x0B, 0x0B};

// The program-wide colours, in file order.
extern ColourSetValues ColourSet;

inline constexpr char kConfigFileName[] = "Config.qlm";

// Fills ColourSet from the file in `files`, or with the defaults (silently when there is
// no file; after a message and a keystroke when it cannot be read whole), and
// sets emphasisColour. A file that cannot be opened leaves its reason for
// standard error at the end (KeepReasonForTheEnd).
void LoadColourSettings(tui::Screen& screen, const platform::FileSystem& files);
// Writes the five bytes to the file in `files`. With 10 bytes of free space or less, or when the
// file cannot be made or put in place of the old one, it says so on the screen and the old file
// stays as it was; the reason the file could not be made or put in place goes to standard error
// at the end (KeepReasonForTheEnd). An error while writing or flushing the new file gives the
// program's end: the error code, the screen not kept, the reason for stderr.
EndOrGoOn SaveColourSettings(tui::Screen& screen, platform::FileSystem& files);

}  // namespace app
