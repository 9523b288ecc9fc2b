#include "app/colour_settings.h"

#include <iterator>
#include <string>

#include "app/program.h"
#include "platform/file_service.h"
#include "tui/screen_service.h"

namespace app {

ColourSetValues ColourSet = kDefaultColours;

namespace {

void SetDefaultColours() { ColourSet = kDefaultColours; }

void ReportUnwritableConfig(tui::Screen& screen, std::uint16_t error, bool noSpace) {
  screen.ClearScreen();
  screen.WriteLine("Error -- Can not write CONFIG file !!!! --");
  screen.WriteLine();
  if (noSpace) {
    screen.WriteLine("Insufficient Disk Space or Drive NOT Ready....");
  } else if (error == platform::kWriteProtected) {
    screen.WriteLine("The Disk is Write-protected.....");
  } else if (error == platform::kDriveNotReady) {
    screen.WriteLine("The Drive is NOT Ready.....");
  }
  screen.WriteLine();
  screen.WriteLine("             PRESS ANY KEY");
  WaitForKeystroke(screen);
}

}  // namespace

void LoadColourSettings(tui::Screen& screen) {
  if (FileExists(kConfigFileName)) {
    screen.ClearScreen();
    screen.WriteLine("Reading CONFIG file");
    platform::ReadFile* file = nullptr;
    std::uint8_t bytes[5];
    bool ok = platform::OpenReadFile(kConfigFileName, file) == 0;
    // Byte by byte, stopping at the first failure, as the file is read in units of one byte.
    for (std::uint32_t i = 0; ok && i < 5; ++i) {
      std::uint32_t got = 0;
      ok = platform::ReadFileAt(file, i, &bytes[i], 1, got) == 0 && got == 1;
    }
    if (ok) {
      ColourSet.textColour = bytes[0];
      ColourSet.frameColour = bytes[1];
      ColourSet.headingColour = bytes[2];
      ColourSet.selectedWordColour = bytes[3];
      ColourSet.unselectedWordColour = bytes[4];
    } else {
      screen.ClearScreen();
      screen.WriteLine("The CONFIG.QLM file is an incorrect format.");
      screen.WriteLine("You should use the Change Colour Option to ");
      screen.WriteLine("correct this error by pressing Alt+F1 when ");
      screen.WriteLine("in the Change Colour Option.");
      screen.WriteLine();
      screen.WriteText("        PRESS ANY KEY TO CONTINUE.");
      WaitForKeystroke(screen);
      SetDefaultColours();
    }
    if (file != nullptr) platform::CloseReadFile(file);
    screen.ClearScreen();
  } else {
    SetDefaultColours();
  }
  ColourSet.emphasisColour = ColourSet.unselectedWordColour;
}

void SaveColourSettings(tui::Screen& screen) {
  const std::uint32_t freeSpace = platform::FreeSpaceOfCurrentDirectory().value_or(0);
  if (freeSpace <= 10) {
    ReportUnwritableConfig(screen, 0, true);
    return;
  }
  // The bytes go to a new file that replaces the old one only once it is
  // written whole, so that a failure never leaves a truncated file behind.
  platform::ReplacementFile* file = nullptr;
  if (std::uint16_t error = platform::BeginReplaceFile(kConfigFileName, file); error != 0) {
    ReportUnwritableConfig(screen, error, false);
    return;
  }
  screen.ClearScreen();
  screen.WriteLine("Saving Colour Settings !!!");
  const std::uint8_t bytes[5] = {ColourSet.textColour, ColourSet.frameColour,
                                 ColourSet.headingColour, ColourSet.selectedWordColour,
                                 ColourSet.unselectedWordColour};
  std::uint16_t error = 0;
  for (std::size_t i = 0; error == 0 && i < std::size(bytes); ++i)
    error = platform::WriteReplacementByte(file, bytes[i]);
  if (error == 0) error = platform::FinishReplacementFile(file);
  if (error != 0) {
    const std::string reason = std::string(kConfigFileName) +
                               ": could not be written: " + platform::LastFileFailureReason();
    platform::AbandonReplaceFile(file);
    EndProgram(screen, error, false, reason);
  }
  // Written whole but not put in place: as if it could not be made.
  if (error = platform::CommitReplaceFile(file); error != 0) {
    ReportUnwritableConfig(screen, error, false);
    return;
  }
  screen.ClearScreen();
}

}  // namespace app
