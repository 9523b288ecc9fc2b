// Turns the screen the program drew into the bytes that make a terminal show
// it, sending only what differs from what the terminal already shows.
//
// The renderer is pure: it keeps what the terminal shows (as far as its own
// output made it so) and returns bytes; it never writes them. Output:
// - each cell as its CP437 glyph in UTF-8 (0x00 as a blank), or without
//   UTF-8 in ASCII and the line-drawing set (GlyphEncoder), in one combined
//   SGR per change of look: PC colour i as ANSI {0,4,2,6,1,5,3,7}[i & 7],
//   bright foregrounds as 90-97, backgrounds as 40-47; attribute bit 7 as
//   blink (SGR 5) while blinkOn, else as a bright background (100-107);
// - monochrome: each attribute through MapColour(attr, true) and shown with
//   SGR 0, 1, 4, 5 and 7 only (invisible cells as blanks);
// - the cursor hidden (CSI ?25l) or as an underline (DECSCUSR) at its place;
// - the 80x25 screen at the terminal's top left: on a larger terminal the
//   rest stays blank, on a smaller one only the part that fits is drawn;
// - without UTF-8, every output ending with ASCII in effect again.
// Unchanged gaps shorter than kMaxRewriteGap cells between changes on a row
// are rewritten when that is shorter than moving the cursor over them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/glyph_encoding.h"
#include "platform/screen_buffer.h"

namespace platform {

struct TerminalSize {
  int columns = ScreenColumns;
  int rows = ScreenRows;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The text of the screen as plain UTF-8 lines without colours, each ended by
// CR LF: the rows from the top down to the last one that is not blank, each
// without its trailing blanks. Empty when the whole screen is blank. Without
// UTF-8 the glyphs are encoded as the renderer's are, ending in ASCII.
std::string PlainScreenText(const ScreenBuffer& screen, bool utf8 = true);

class Renderer {
 public:
  static constexpr int kMaxRewriteGap = 8;

  explicit Renderer(bool monochrome = false, TerminalSize size = {}, bool utf8 = true);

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
  bool Utf8() const { return glyphs_.Utf8(); }

 private:
  // How a cell looks on the terminal: the glyph byte and an encoded style.
  struct Look {
    std::uint8_t glyph = 0;
    std::uint16_t style = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };

  Look LookOf(const Cell& cell, bool blinkOn) const;
  void AppendStyle(std::string& out, std::uint16_t& current, bool& known,
                   std::uint16_t style) const;
  void AppendMove(std::string& out, int column, int row);

  bool monochrome_;
  TerminalSize size_;
  GlyphEncoder glyphs_;  // also: which character set the terminal draws with
  bool valid_ = false;   // false: the terminal's contents are unknown
  std::array<std::array<Look, ScreenColumns>, ScreenRows> shown_{};
  std::uint16_t sgr_ = 0;  // the style the terminal draws with now
  bool sgrKnown_ = false;
  int cursorColumn_ = 0;  // where the terminal's cursor is (1-based); 0: unknown
  int cursorRow_ = 0;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  bool shapeSent_ = false;  // the underline shape is in effect
  bool shapeEverSent_ = false;
};

}  // namespace platform
