#include "platform/terminal_modes.h"

namespace platform::terminal {
namespace {

// Every mode the program sets is saved first (XTSAVE, CSI ? Pm s) and put
// back at the end (XTRESTORE, CSI ? Pm r) after being reset, so that a
// terminal without the save gets the usual default and one with it the
// user's own setting back.
//
// Mouse reporting off, in every protocol a terminal may have been left in.
constexpr std::string_view kMouseSave = "\x1b[?1000;1002;1003;1005;1006;1015s";
constexpr std::string_view kMouseOff =
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
constexpr std::string_view kMouseRestore = "\x1b[?1000;1002;1003;1005;1006;1015r";
constexpr std::string_view kAlternateScreen = "\x1b[?1049h";
constexpr std::string_view kAltEscapeBack = "\x1b[?1036l\x1b[?1036r";
// In order: default colours (and ASCII as the character set, where the
// line-drawing set may have been in use), mouse reporting and Alt handling
// back, the cursor's own shape (only if the program set one), the cursor
// shown, the alternate screen cleared (a terminal without one, such as the
// Linux console, then keeps no picture of the program) and left.
constexpr std::string_view kRestoreStart = "\x1b[0m";
constexpr std::string_view kAsciiSet = "\x1b(B";
constexpr std::string_view kCursorShapeDefault = "\x1b[0 q";
constexpr std::string_view kRestoreEnd = "\x1b[?25h\x1b[H\x1b[2J\x1b[?1049l";

}  // namespace

void BuildSequences(bool utf8, Sequence (&enter)[2][2], Sequence (&restore)[2][2][2]) {
  for (int withPush = 0; withPush < 2; ++withPush)
    for (int withAlt = 0; withAlt < 2; ++withAlt) {
      Sequence& s = enter[withPush][withAlt];
      s = Sequence{};
      s.Append(kAlternateScreen);
      if (withAlt) s.Append(kAltEscapeOn);
      s.Append(kMouseSave);
      s.Append(kMouseOff);
      if (withPush) s.Append(kKeyboardPush);
    }
  for (int withShape = 0; withShape < 2; ++withShape)
    for (int withPop = 0; withPop < 2; ++withPop)
      for (int withAlt = 0; withAlt < 2; ++withAlt) {
        Sequence& s = restore[withShape][withPop][withAlt];
        s = Sequence{};
        if (withPop) s.Append(kKeyboardPop);
        s.Append(kRestoreStart);
        if (!utf8) s.Append(kAsciiSet);
        s.Append(kMouseOff);
        s.Append(kMouseRestore);
        if (withAlt) s.Append(kAltEscapeBack);
        if (withShape) s.Append(kCursorShapeDefault);
        s.Append(kRestoreEnd);
      }
}

termios RawMode(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace platform::terminal
