#include "app/colour_settings.h"

#include <iterator>
#include <memory>
#include <string>

#include "app/program.h"
#include "tui/screen_service.h"

namespace app {

ColourSetValues ColourSet = kDefaultColours;

namespace {

void SetDefaultColours() { ColourSet = kDefaultColours; }

void ReportUnwritableConfig(std::uint16_t error, bool noSpace) {
  tui::ClearScreen();
  tui::WriteLine("Error -- Can not write CONFIG file !!!! --");
  tui::WriteLine();
  if (noSpace) {
    tui::WriteLine("Insufficient Disk Space or Drive NOT Ready....");
  } else if (error == platform::kWriteProtected) {
    tui::WriteLine("The Disk is Write-protected.....");
  } else if (error == platform::kDriveNotReady) {
    tui::WriteLine("The Drive is NOT Ready.....");
  }
  tui::WriteLine();
  tui::WriteLine("             PRESS ANY KEY");
  WaitForKeystroke();
}

}  // namespace

void LoadColourSettings(const platform::FileSystem& files) {
  if (FileExists(files, kConfigFileName)) {
    tui::ClearScreen();
    tui::WriteLine("Reading CONFIG file");
    std::unique_ptr<platform::ReadableFile> file;
    std::uint8_t bytes[5];
    bool ok = files.OpenRead(kConfigFileName, file).Ok();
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
      tui::ClearScreen();
      tui::WriteLine("The CONFIG.QLM file is an incorrect format.");
      tui::WriteLine("You should use the Change Colour Option to ");
      tui::WriteLine("correct this error by pressing Alt+F1 when ");
      tui::WriteLine("in the Change Colour Option.");
      tui::WriteLine();
      tui::WriteText("        PRESS ANY KEY TO CONTINUE.");
      WaitForKeystroke();
      SetDefaultColours();
    }
    tui::ClearScreen();
  } else {
    SetDefaultColours();
  }
  ColourSet.emphasisColour = ColourSet.unselectedWordColour;
}

void SaveColourSettings(platform::FileSystem& files) {
  const std::uint32_t freeSpace = files.FreeSpaceOfCurrentDirectory().value_or(0);
  if (freeSpace <= 10) {
    ReportUnwritableConfig(0, true);
    return;
  }
  // The bytes go to a new file that replaces the old one only once it is
  // written whole, so that a failure never leaves a truncated file behind.
  std::unique_ptr<platform::ReplacementFile> file;
  if (const platform::Status status = files.BeginReplace(kConfigFileName, file); !status.Ok()) {
    ReportUnwritableConfig(status.code, false);
    return;
  }
  tui::ClearScreen();
  tui::WriteLine("Saving Colour Settings !!!");
  const std::uint8_t bytes[5] = {ColourSet.textColour, ColourSet.frameColour,
                                 ColourSet.headingColour, ColourSet.selectedWordColour,
                                 ColourSet.unselectedWordColour};
  platform::Status status;
  for (std::size_t i = 0; status.Ok() && i < std::size(bytes); ++i)
    status = file->WriteByte(bytes[i]);
  if (status.Ok()) status = file->Finish();
  if (!status.Ok()) {
    file.reset();  // abandoned before the end, which runs no destructors
    EndProgram(status.code, false,
               std::string(kConfigFileName) + ": could not be written: " + status.reason);
  }
  // Written whole but not put in place: as if it could not be made.
  if (status = file->Commit(); !status.Ok()) {
    ReportUnwritableConfig(status.code, false);
    return;
  }
  tui::ClearScreen();
}

}  // namespace app
