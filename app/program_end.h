// How the program ends. A screen that ends the program does not end it
// itself: it gives a ProgramEnd back, up to the program's loop (program.h),
// which alone carries it out with EndProgram. A shortage of memory anywhere
// ends it as EndForMemory says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tui/screen_service.h"

namespace app {

struct ProgramEnd {
  int exitCode = 0;
  // The screen's text (the lines written after the last ResetScreen) stays
  // readable in the terminal.
  bool keepScreenText = false;
  // Why a failure ends the program, in plain words ("LANTERN.SCR: not a play
  // file (error 106)"), written as "playreader: REASON" on stderr once the
  // terminal is restored; empty for an orderly end.
  std::string reason;
  // Memory ran short: before the end the whole screen is the text window,
  // reset, with the line "Insufficient Memory".
  bool memoryShort = false;
};

// What a screen that may end the program gives back: nothing when the
// program goes on.
using EndOrGoOn = std::optional<ProgramEnd>;

// The end for want of memory, exit code 1 with the screen kept; `what` names
// what the memory was wanted for, in the reason "not enough memory for
// WHAT" (empty: a shortage of no named use, "not enough memory").
ProgramEnd EndForMemory(std::string_view what);

// Carries out the end, through the screen's console: for a shortage, the
// screen as memoryShort says; then the terminal restored, the screen's text
// kept or not, the reasons on stderr (those kept with KeepReasonForTheEnd
// first) and the exit code. The program's loop is its one caller.
[[noreturn]] void EndProgram(tui::Screen& screen, const ProgramEnd& end);

// Keeps the reason of a failure the program goes on after, for standard
// error at the end: "playreader: REASON", before the end's own reason, also
// when the end is an orderly one.
void KeepReasonForTheEnd(tui::Screen& screen, std::string_view reason);

}  // namespace app
