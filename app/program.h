// The top of the program: start-up, the main loop, and the small screen
// routines the reader's screens call before they write plain messages or end.
#pragma once

#include <string>
#include <string_view>

#include "app/read_play.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "tui/screen_service.h"

namespace app {

// The program on a new screen (made on the console the program was given)
// with the files it reads and writes: sets the screen's start-up colours,
// loads the colour settings from `files` and runs the main loop: main menu,
// then the chosen play, then the main menu again. Never returns: the program
// ends through one of its exits, through the screen's console.
[[noreturn]] void RunProgram(tui::Screen& screen, platform::FileSystem& files);

// Starts as RunProgram does, then reads the one play as if it had been chosen
// in the main menu (its file under any name, with the header and last scene
// given), and ends with exit code 0 once the reader leaves its topic list.
// A play that cannot be opened ends the program as a catalogue play does; a
// play whose topic list cannot be shown ends it with exit code 1 on the
// cleared screen, the reason for stderr ("NAME: the play offers no topic
// list").
[[noreturn]] void RunPlayByName(tui::Screen& screen, platform::FileSystem& files,
                                const PlayToRead& play);
// RunPlayByName on a screen of its own over `console`: the one entry through
// which the reader's command line and the authors' tool open a play by name.
[[noreturn]] void RunPlayByName(platform::Console& console, platform::FileSystem& files,
                                const PlayToRead& play);

// Start-up colours, cleared text window, normal cursor, blinking on.
void ResetScreen(tui::Screen& screen);
// The whole screen as the text window, then ResetScreen.
void ResetFullScreen(tui::Screen& screen);
// Resets the whole screen, writes "Insufficient Memory" and ends with exit code 1;
// `what` names what the memory was wanted for in the reason on stderr.
[[noreturn]] void StopForMemory(tui::Screen& screen, std::string_view what);

// True when `files` has the name, or a name in the same directory that
// differs only in letter case (a directory counts). An empty name does not
// exist. Opens nothing; a bare name is looked for in the current directory only.
bool FileExists(const platform::FileSystem& files, std::string_view name);

// Ends the program with the exit code, through the screen's console.
// keepScreenText: the screen's text (the lines written after the last
// ResetScreen) stays readable in the terminal. A failure gives
// its reason in plain words ("LANTERN.SCR: not a play file (error 106)"),
// written as "playreader: REASON" on stderr once the terminal is restored;
// an orderly end gives none.
[[noreturn]] void EndProgram(tui::Screen& screen, int exitCode, bool keepScreenText,
                             std::string_view reason = {});

// Keeps the reason of a failure the program goes on after, for standard
// error at the end: "playreader: REASON", before the end's own reason, also
// when the end is an orderly one.
void KeepReasonForTheEnd(tui::Screen& screen, std::string_view reason);

// Reads one keystroke whole: a second read takes the scan code of an extended key.
void WaitForKeystroke(tui::Screen& screen);

}  // namespace app
