// The console on a real POSIX terminal: the process's standard input and
// output. docs/terminal.md describes how it meets the terminal.
//
// While it is open the terminal is in raw mode (no signals, no flow control,
// no echo: Ctrl+C, Ctrl+S, Ctrl+Q and Ctrl+Z arrive as keys) and shows the
// alternate screen. Every way the process ends puts the terminal back as it
// was: EndProgram, exit(), an uncaught exception, SIGTERM, SIGHUP, SIGINT and
// SIGQUIT from kill, and the fatal signals; each also removes the new file of
// a file replacement under way. SIGXFSZ is ignored: a write past the file
// size limit fails instead of ending the process. SIGTSTP gives the terminal back
// while the program is stopped; SIGCONT in the foreground takes it again and
// repaints, while in the background the program stops again until fg.
//
// While the terminal is smaller than the screen, the part that fits is shown
// with a notice of the size needed on its last row (WithSizeNotice).
//
// At start the console asks whether the terminal speaks the keyboard
// enhancement protocol, without waiting for the answer. If it does, the
// console asks it for flag 1, "disambiguate escape codes", so that Esc comes
// without the Esc timeout; the flag is given back on every way out and
// while the program is stopped, and asked for again when it continues.
// Elsewhere (tmux, GNU screen, xterm) nothing changes.
//
// Only one terminal console can be open in a process.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace platform {

// Opens the console. Returns null and a one-line reason in `error` when
// standard input or output is not a terminal, TERM is unset, empty or
// "dumb", or the terminal cannot be set up; the terminal is then left
// untouched. NO_COLOR set and not empty makes the display monochrome
// (Console::Monochrome). A locale whose character set is not UTF-8 makes
// the output ASCII with the line-drawing set (GlyphEncoder).
// PLAYREADER_KEYTRACE=file appends the raw input bytes and the keys decoded
// from them to that file.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);

}  // namespace platform
