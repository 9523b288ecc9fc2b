#include "app/colour_settings.h"

#include <iterator>
#include <memory>
#include <string>

#include "app/plain_screen.h"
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

// The file could not be made or put in place: the screen, and the reason
// for standard error at the end.
void ReportUnsavedConfig(tui::Screen& screen, const platform::Status& status) {
  KeepReasonForTheEnd(screen,
                      std::string(kConfigFileName) + ": could not be saved: " + status.reason);
  ReportUnwritableConfig(screen, status.code, false);
}

}  // namespace

void LoadColourSettings(tui::Screen& screen, const platform::FileSystem& files) {
  if (files.Exists(kConfigFileName)) {
    screen.ClearScreen();
    screen.WriteLine("Reading CONFIG file");
    std::unique_ptr<platform::ReadableFile> file;
    std::uint8_t bytes[5];
    const platform::Status opened =
        files.OpenRead(kConfigFileName, file, platform::LinkRule::kOwnLinksOnly);
    if (!opened.Ok())
      KeepReasonForTheEnd(screen,
                          std::string(kConfigFileName) + ": could not be read: " + opened.reason);
    bool ok = opened.Ok();
    // Byte by byte, stopping at the first failure, as the file is read in units of one byte.
    for (std::uint32_t i = 0; ok && i < 5; ++i) {
      std::uint32_t got = 0;
      ok = file->ReadAt(i, &bytes[i], 1, got).Ok() && got == 1;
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
    screen.ClearScreen();
  } else {
    SetDefaultColours();
  }
  ColourSet.emphasisColour = ColourSet.unselectedWordColour;
}

EndOrGoOn SaveColourSettings(tui::Screen& screen, platform::FileSystem& files) {
  const std::uint32_t freeSpace = files.FreeSpaceOfCurrentDirectory().value_or(0);
  if (freeSpace <= 10) {
    ReportUnwritableConfig(screen, 0, true);
    return {};
  }
  // The bytes go to a new file that replaces the old one only once it is
  // written whole, so that a failure never leaves a truncated file behind.
  std::unique_ptr<platform::ReplacementFile> file;
  if (const platform::Status status = files.BeginReplace(kConfigFileName, file); !status.Ok()) {
    ReportUnsavedConfig(screen, status);
    return {};
  }
  screen.ClearScreen();
  screen.WriteLine("Saving Colour Settings !!!");
  const std::uint8_t bytes[5] = {ColourSet.textColour, ColourSet.frameColour,
                                 ColourSet.headingColour, ColourSet.selectedWordColour,
                                 ColourSet.unselectedWordColour};
  platform::Status status;
  for (std::size_t i = 0; status.Ok() && i < std::size(bytes); ++i)
    status = file->WriteByte(bytes[i]);
  if (status.Ok()) status = file->Finish();
  if (!status.Ok()) {
    return ProgramEnd{status.code, false,
                      std::string(kConfigFileName) + ": could not be written: " + status.reason,
                      false};
  }
  // Written whole but not put in place: as if it could not be made.
  if (status = file->Commit(); !status.Ok()) {
    ReportUnsavedConfig(screen, status);
    return {};
  }
  screen.ClearScreen();
  return {};
}

}  // namespace app
