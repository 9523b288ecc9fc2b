#include "platform/renderer.h"

#include <algorithm>

#include "platform/colour_map.h"

namespace platform {
namespace {

// PC colour index to ANSI colour index: blue and red swap places.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Style encoding. Colour: foreground index in bits 0-3, background index
// (8-15 for a bright background) in bits 4-7, blink in bit 8. Monochrome:
// blink bit 8, bold bit 9, underline bit 10, reverse bit 11 (0 is normal).
constexpr std::uint16_t kBlink = 1 << 8;
constexpr std::uint16_t kBold = 1 << 9;
constexpr std::uint16_t kUnderline = 1 << 10;
constexpr std::uint16_t kReverse = 1 << 11;

void AppendParam(std::string& params, int value) {
  if (!params.empty()) params += ';';
  params += std::to_string(value);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

}  // namespace

std::string PlainScreenText(const ScreenBuffer& screen, bool utf8) {
  int lastRow = 0;
  int lastColumn[ScreenRows] = {};
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c)
      if (!IsBlank(screen.cells[r][c].ch)) {
        lastColumn[r] = c + 1;
        lastRow = r + 1;
      }
  std::string text;
  GlyphEncoder glyphs(utf8);
  for (int r = 0; r < lastRow; ++r) {
    for (int c = 0; c < lastColumn[r]; ++c) glyphs.Append(text, screen.cells[r][c].ch);
    text += "\r\n";
  }
  glyphs.EndLineDrawing(text);
  return text;
}

Renderer::Renderer(bool monochrome, TerminalSize size, bool utf8)
    : monochrome_(monochrome), size_(size), glyphs_(utf8) {}

void Renderer::Invalidate(TerminalSize size) {
  size_ = size;
  valid_ = false;
  sgrKnown_ = false;
  cursorColumn_ = cursorRow_ = 0;
  cursorVisible_ = -1;
  shapeSent_ = false;
  glyphs_.Forget();
}

Renderer::Look Renderer::LookOf(const Cell& cell, bool blinkOn) const {
  Look look;
  look.glyph = cell.ch == 0 ? ' ' : cell.ch;
  if (monochrome_) {
    std::uint8_t mono = MapColour(cell.attr, true);
    // Without blinking, bit 7 would brighten the background, which a
    // monochrome display does not have.
    if ((mono & 0x80) != 0 && blinkOn) look.style |= kBlink;
    switch (mono & 0x7F) {
      case 0x00:
        look.glyph = ' ';
        look.style = 0;
        break;  // invisible: a blank
      case 0x0F:
        look.style |= kBold;
        break;
      case 0x01:
        look.style |= kUnderline;
        break;
      case 0x09:
        look.style |= kBold | kUnderline;
        break;
      case 0x70:
        look.style |= kReverse;
        break;
      default:
        break;  // 0x07, normal
    }
    return look;
  }
  int fg = cell.attr & 0x0F;
  int bg = (cell.attr >> 4) & 0x07;
  if ((cell.attr & 0x80) != 0) {
    if (blinkOn)
      look.style |= kBlink;
    else
      bg |= 0x08;
  }
  look.style |= static_cast<std::uint16_t>(fg | (bg << 4));
  return look;
}

void Renderer::AppendStyle(std::string& out, std::uint16_t& current, bool& known,
                           std::uint16_t style) const {
  if (known && current == style) return;
  std::string params;
  if (monochrome_) {
    constexpr std::uint16_t kFlags = kBold | kUnderline | kBlink | kReverse;
    bool reset = !known || (current & kFlags & ~style) != 0;
    std::uint16_t add = reset ? style : static_cast<std::uint16_t>(style & ~current);
    if (reset) params = "0";
    if (add & kBold) AppendParam(params, 1);
    if (add & kUnderline) AppendParam(params, 4);
    if (add & kBlink) AppendParam(params, 5);
    if (add & kReverse) AppendParam(params, 7);
  } else {
    int fg = style & 0x0F;
    int bg = (style >> 4) & 0x0F;
    bool blink = (style & kBlink) != 0;
    bool reset = !known || ((current & kBlink) != 0 && !blink);
    if (reset) params = "0";
    if (reset || fg != (current & 0x0F))
      AppendParam(params, ((fg & 8) ? 90 : 30) + kAnsiOf[fg & 7]);
    if (reset || bg != ((current >> 4) & 0x0F))
      AppendParam(params, ((bg & 8) ? 100 : 40) + kAnsiOf[bg & 7]);
    if (blink && (reset || (current & kBlink) == 0)) AppendParam(params, 5);
  }
  out += "\x1b[";
  out += params;
  out += 'm';
  current = style;
  known = true;
}

void Renderer::AppendMove(std::string& out, int column, int row) {
  if (cursorColumn_ == column && cursorRow_ == row) return;
  std::string cup = "\x1b[";
  if (row != 1 || column != 1) {
    cup += std::to_string(row);
    if (column != 1) cup += ';' + std::to_string(column);
  }
  cup += 'H';
  if (cursorRow_ == row && cursorColumn_ != 0 && cursorColumn_ < column) {
    int n = column - cursorColumn_;
    std::string cuf = "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + "C";
    if (cuf.size() < cup.size()) cup = cuf;
  }
  out += cup;
  cursorColumn_ = column;
  cursorRow_ = row;
}

std::string Renderer::Render(const ScreenBuffer& next) {
  std::string out;
  bool full = !valid_;
  if (full) {
    // Clear in the terminal's default colours, so that whatever lies beyond
    // the 80x25 screen is blank.
    out += "\x1b[0m\x1b[2J";
    sgr_ = 0;
    sgrKnown_ = monochrome_;  // SGR 0 is the monochrome normal style, no colour style
  }
  const int rows = std::min(ScreenRows, size_.rows);
  const int columns = std::min(ScreenColumns, size_.columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Look look = LookOf(next.cells[r][c], next.blinkOn);
      if (!full && look == shown_[r][c]) continue;
      const int column = c + 1, row = r + 1;
      if (cursorRow_ == row && cursorColumn_ != 0 && cursorColumn_ < column &&
          column - cursorColumn_ < kMaxRewriteGap) {
        // Rewriting the unchanged cells of the gap may be shorter than a move.
        std::string rewrite;
        std::uint16_t sgr = sgr_;
        bool known = sgrKnown_;
        GlyphEncoder glyphs = glyphs_;
        for (int g = cursorColumn_ - 1; g < c; ++g) {
          AppendStyle(rewrite, sgr, known, shown_[r][g].style);
          glyphs.Append(rewrite, shown_[r][g].glyph);
        }
        std::string move;
        AppendMove(move, column, row);
        if (rewrite.size() < move.size()) {
          out += rewrite;
          sgr_ = sgr;
          sgrKnown_ = known;
          glyphs_ = glyphs;
        } else {
          out += move;
        }
      } else {
        AppendMove(out, column, row);
      }
      AppendStyle(out, sgr_, sgrKnown_, look.style);
      glyphs_.Append(out, look.glyph);
      shown_[r][c] = look;
      // After the terminal's last column the cursor waits to wrap; where it
      // then is differs between terminals, so it counts as unknown.
      cursorColumn_ = column == size_.columns ? 0 : column + 1;
      if (cursorColumn_ == 0) cursorRow_ = 0;
    }
  }
  valid_ = true;
  glyphs_.EndLineDrawing(out);

  bool visible = next.cursorShape == CursorShape::Underline && next.cursorColumn >= 1 &&
                 next.cursorColumn <= columns && next.cursorRow >= 1 && next.cursorRow <= rows;
  if (visible) {
    AppendMove(out, next.cursorColumn, next.cursorRow);
    if (!shapeSent_) {
      out += "\x1b[3 q";  // blinking underline, the PC's cursor
      shapeSent_ = shapeEverSent_ = true;
    }
    if (cursorVisible_ != 1) out += "\x1b[?25h";
    cursorVisible_ = 1;
  } else {
    if (cursorVisible_ != 0) out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
  return out;
}

}  // namespace platform
