// Turns the screen the program drew into the bytes that make a terminal show
// it, sending only what differs from what the terminal already shows.
//
// The renderer is pure: it keeps what the terminal shows (as far as its own
// output made it so) and returns bytes; it never writes them. Output:
// - each cell as its CP437 glyph in UTF-8 (0x00 as a blank), or without
//   UTF-8 in ASCII and the line-drawing set (GlyphEncoder), in one combined
//   SGR per change of look: colour i as ANSI {0,4,2,6,1,5,3,7}[i & 7],
//   bright foregrounds as 90-97, backgrounds as 40-47; attribute bit 7 as
//   blink (SGR 5) while blinkOn, else as a bright background (100-107);
//   with a ColourDepth of 256 colours or true colour, 38;5;N and 48;5;N or
//   38;2;R;G;B and 48;2;R;G;B in place of those numbers;
// - monochrome: each attribute through MapColour(attr, true) and shown with
//   SGR 0, 1, 4, 5 and 7 only (invisible cells as blanks);
// - the cursor hidden (CSI ?25l) or as an underline (DECSCUSR) at its place;
// - the 80x25 screen at the terminal's top left: on a larger terminal the
//   rest stays blank in the terminal's default colours, on a smaller one only
//   the part that fits is drawn;
// - without UTF-8, every output ending with ASCII in effect again.
// Bytes are kept few. A blank cell only shows its background (and, in
// monochrome, underline and reverse), so its foreground is whatever is in
// force. A repaint clears the terminal with the commonest background of the
// screen set, where the terminal erases in the current background, so that
// those blanks need nothing more. A run of blanks that changed becomes an
// erase (ECH, or EL at the row's end, or ED at the screen's end) when that is
// shorter than writing spaces; a run of one stays a space. An SGR is sent
// only when the look in force cannot draw the cell. Unchanged gaps shorter
// than kMaxRewriteGap cells between changes on a row are rewritten when that
// is shorter than moving the cursor over them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/glyph_encoding.h"
#include "platform/screen_buffer.h"

namespace platform {

struct TerminalSize {
  int columns = ScreenColumns;
  int rows = ScreenRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// How the sixteen PC colours go out: as the sixteen ANSI colours (whatever
// the terminal's theme makes of them), as the nearest colours of the fixed
// 6x6x6 cube of a 256-colour terminal (38;5;N, never the themed 0-15), or
// exactly (38;2;R;G;B).
enum class ColourDepth : std::uint8_t { kSixteen, k256, kTrueColour };

// The depth a terminal says it has: COLORTERM "truecolor" or "24bit" for
// the exact colours, a TERM ending in "256color" for the cube, else sixteen.
ColourDepth ColourDepthFor(std::string_view colorterm, std::string_view term);

// The red, green and blue (0-255) of PC colour `colour` (0-15).
struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb PcColour(int colour);
// The index (16-231) of the 256-colour cube nearest to PC colour `colour`.
int CubeColourOf(int colour);

// How the terminal fills the cells it erases (ED, EL, ECH). Nearly all fill
// them with the current background; GNU-screen-like ones with the default
// colours, and there erasing cannot make a coloured blank.
enum class EraseFill : std::uint8_t { CurrentBackground, DefaultColours };

// The erase fill of the terminal named by TERM: the default colours for
// screen* (screen, screen-256color, screen.xterm), unless the program runs inside tmux (insideTmux,
// $TMUX set), whose TERM may be screen too.
EraseFill EraseFillFor(std::string_view term, bool insideTmux);

// The text of the screen as plain UTF-8 lines without colours, each ended by
// CR LF: the rows from the top down to the last one that is not blank, each
// without its trailing blanks. Empty when the whole screen is blank. Without
// UTF-8 the glyphs are encoded as the renderer's are, ending in ASCII.
std::string PlainScreenText(const ScreenBuffer& screen, bool utf8 = true);

class Renderer {
 public:
  static constexpr int kMaxRewriteGap = 8;

  explicit Renderer(bool monochrome = false, TerminalSize size = {}, bool utf8 = true,
                    EraseFill erase = EraseFill::CurrentBackground,
                    ColourDepth depth = ColourDepth::kSixteen);

  // Forgets what the terminal shows, so that the next Render repaints all of
  // it (clearing it first): at start, after a resize, after the program was
  // stopped and continued.
  void Invalidate(TerminalSize size);

  // The bytes that turn what the terminal shows into `next`; empty when
  // nothing would change. Afterwards the renderer takes them as shown.
  std::string Render(const ScreenBuffer& next);

  // Whether a cursor shape was sent since the start: the terminal's own shape
  // is then to be restored (CSI 0 SP q) at exit.
  bool CursorShapeSent() const { return shapeEverSent_; }

  TerminalSize Size() const { return size_; }
  bool Monochrome() const { return monochrome_; }
  bool Utf8() const { return w_.glyphs.Utf8(); }

 private:
  // How a cell looks on the terminal: the glyph byte and an encoded style.
  struct Look {
    std::uint8_t glyph = 0;
    std::uint16_t style = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };

  using Grid = std::array<std::array<Look, ScreenColumns>, ScreenRows>;

  // The style the terminal draws with now.
  struct Pen {
    std::uint16_t style = 0;
    bool known = false;
  };
  // Where the terminal's cursor is (1-based); column 0: unknown.
  struct Place {
    int column = 0;
    int row = 0;
  };
  // What the terminal draws with and where: its look, its cursor, and (also)
  // which character set is in effect. A copy carries it along for output
  // that may be used or thrown away.
  struct Writer {
    Pen pen;
    Place at;
    GlyphEncoder glyphs;
  };

  // The style of a cell that is not blank, per attribute, with blinking
  // off [0] and on [1]; kHiddenStyle marks an attribute that shows no glyph.
  static constexpr std::uint16_t kHiddenStyle = 1 << 15;
  using StyleTable = std::array<std::array<std::uint16_t, 256>, 2>;
  std::uint16_t StyleOf(std::uint8_t attr, bool blinkOn) const;
  Look LookOf(const Cell& cell, bool blinkOn) const;
  bool Draws(std::uint16_t pen, const Look& blank) const;
  std::uint16_t PenFor(const Look& look, const Pen& pen, const Look* ahead) const;
  std::optional<std::uint16_t> EraserFor(const Look& blank, const Pen& pen) const;
  void AppendStyle(std::string& out, Pen& pen, std::uint16_t style) const;
  void AppendCell(std::string& out, Writer& w, const Look& look, const Look* ahead) const;
  void AppendMoveTo(std::string& out, Writer& w, int column, int row, const Look* target) const;
  void Clear(std::string& out, const Grid& want);
  int DrawBlankRun(std::string& out, const Grid& want, int row, int column);

  bool monochrome_;
  ColourDepth depth_;
  StyleTable styles_;
  TerminalSize size_;
  EraseFill erase_;
  bool valid_ = false;  // false: the terminal's contents are unknown
  Grid shown_{};
  Writer w_;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  bool shapeSent_ = false;  // the underline shape is in effect
  bool shapeEverSent_ = false;
};

}  // namespace platform
