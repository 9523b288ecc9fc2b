#include "platform/renderer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/colour_map.h"

namespace platform {
namespace {

// The screen's colour index to ANSI colour index: blue and red swap places.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Style encoding. Colour: foreground index in bits 0-3, background index
// (8-15 for a bright background) in bits 4-7, blink in bit 8, and a cell's
// look flags as bold bit 9, underline bit 10, reverse bit 11. Monochrome:
// blink bit 8, bold bit 9, underline bit 10, reverse bit 11 (0 is normal).
// A blank keeps only what shows on it: its background (and in colour its
// underline, and with reverse its foreground), or in monochrome its
// underline and reverse.
constexpr std::uint16_t kBackground = 0xF0;
constexpr std::uint16_t kBlink = 1 << 8;
constexpr std::uint16_t kBold = 1 << 9;
constexpr std::uint16_t kUnderline = 1 << 10;
constexpr std::uint16_t kReverse = 1 << 11;
constexpr std::uint16_t kShownOnBlank = kUnderline | kReverse;
constexpr std::uint16_t kForeground = 0x0F;

// The style bits of a cell's look flags.
std::uint16_t FlagStyle(std::uint8_t look) {
  std::uint16_t style = 0;
  if (look & kLookBold) style |= kBold;
  if (look & kLookUnderline) style |= kUnderline;
  if (look & kLookReverse) style |= kReverse;
  return style;
}

// What of a colour style shows on a blank: the background, the underline
// and reverse, and with reverse the foreground, which is then its background.
std::uint16_t ColourShownOnBlank(std::uint16_t style) {
  return static_cast<std::uint16_t>(kBackground | kShownOnBlank |
                                    ((style & kReverse) != 0 ? kForeground : 0));
}
// Colour: the terminal's default colours (SGR 0), in which a clear or, on
// some terminals, an erase leaves its blanks. No cell of the screen looks so.
constexpr std::uint16_t kDefaultColours = 1 << 12;

constexpr std::uint8_t kSpace = ' ';

void AppendParam(std::string& params, int value) {
  if (!params.empty()) params += ';';
  params += std::to_string(value);
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// The PC colours: the eight of the low intensity at two thirds, brown with
// half its green, the bright ones with a third of each added.
constexpr Rgb kPcColours[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// The levels of each channel of the 256-colour cube.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestCubeLevel(int value) {
  int best = 0;
  for (int k = 1; k < 6; ++k)
    if (std::abs(kCubeLevels[k] - value) < std::abs(kCubeLevels[best] - value)) best = k;
  return best;
}

// A foreground (base 30) or background (base 40) colour in the depth.
void AppendColour(std::string& params, ColourDepth depth, bool background, int colour) {
  switch (depth) {
    case ColourDepth::kSixteen:
      AppendParam(params, ((colour & 8) ? 90 : 30) + (background ? 10 : 0) + kAnsiOf[colour & 7]);
      return;
    case ColourDepth::k256:
      AppendParam(params, background ? 48 : 38);
      AppendParam(params, 5);
      AppendParam(params, CubeColourOf(colour));
      return;
    case ColourDepth::kTrueColour: {
      const Rgb c = PcColour(colour);
      AppendParam(params, background ? 48 : 38);
      AppendParam(params, 2);
      AppendParam(params, c.r);
      AppendParam(params, c.g);
      AppendParam(params, c.b);
      return;
    }
  }
}

// Decimal digits of a count or position of the screen (1 to 999).
std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

}  // namespace

EraseFill EraseFillFor(std::string_view term, bool insideTmux) {
  return term.starts_with("screen") && !insideTmux ? EraseFill::DefaultColours
                                                   : EraseFill::CurrentBackground;
}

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

Rgb PcColour(int colour) { return kPcColours[colour & 0x0F]; }

int CubeColourOf(int colour) {
  const Rgb c = PcColour(colour);
  return 16 + 36 * NearestCubeLevel(c.r) + 6 * NearestCubeLevel(c.g) + NearestCubeLevel(c.b);
}

ColourDepth ColourDepthFor(std::string_view colorterm, std::string_view term) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::kTrueColour;
  if (term.ends_with("256color")) return ColourDepth::k256;
  return ColourDepth::kSixteen;
}

Renderer::Renderer(bool monochrome, TerminalSize size, bool utf8, EraseFill erase,
                   ColourDepth depth)
    : monochrome_(monochrome),
      depth_(depth),
      size_(size),
      erase_(erase),
      w_{Pen{}, Place{}, GlyphEncoder(utf8)} {
  for (int blink = 0; blink < 2; ++blink)
    for (int attr = 0; attr < 256; ++attr)
      styles_[blink][attr] = StyleOf(static_cast<std::uint8_t>(attr), blink != 0);
}

void Renderer::Invalidate(TerminalSize size) {
  size_ = size;
  valid_ = false;
  w_.pen = Pen{};
  w_.at = Place{};
  w_.glyphs.Forget();
  cursorVisible_ = -1;
  shapeSent_ = false;
}

std::uint16_t Renderer::StyleOf(std::uint8_t attr, bool blinkOn) const {
  std::uint16_t style = 0;
  if (monochrome_) {
    std::uint8_t mono = MapColour(attr, true);
    // Without blinking, bit 7 would brighten the background, which a
    // monochrome display does not have.
    if ((mono & 0x80) != 0 && blinkOn) style |= kBlink;
    switch (mono & 0x7F) {
      case 0x00:
        return kHiddenStyle;  // invisible: a blank
      case 0x0F:
        return style | kBold;
      case 0x01:
        return style | kUnderline;
      case 0x09:
        return style | kBold | kUnderline;
      case 0x70:
        return style | kReverse;
      default:
        return style;  // 0x07, normal
    }
  }
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  if ((attr & 0x80) != 0) {
    if (blinkOn)
      style |= kBlink;
    else
      bg |= 0x08;
  }
  return static_cast<std::uint16_t>(style | fg | (bg << 4));
}

// Runs for every cell of every frame: the styles come from the table.
Renderer::Look Renderer::LookOf(const Cell& cell, bool blinkOn) const {
  std::uint16_t style = styles_[blinkOn ? 1 : 0][cell.attr];
  if (cell.look != 0) {
    // Monochrome shows the flags in place of what the attribute maps to.
    const std::uint16_t flags = FlagStyle(cell.look);
    style = monochrome_ ? static_cast<std::uint16_t>((style & kBlink) | flags)
                        : static_cast<std::uint16_t>(style | flags);
  }
  if (cell.ch == 0 || cell.ch == kSpace || (style & kHiddenStyle) != 0)
    return Look{kSpace, static_cast<std::uint16_t>(
                            style & (monochrome_ ? kShownOnBlank : ColourShownOnBlank(style)))};
  return Look{cell.ch, style};
}

// Whether a space written in the pen's style shows as the blank.
bool Renderer::Draws(std::uint16_t pen, const Look& blank) const {
  if (monochrome_) return (pen & kShownOnBlank) == blank.style;
  if (pen == kDefaultColours || blank.style == kDefaultColours) return pen == blank.style;
  return (pen & ColourShownOnBlank(blank.style)) == blank.style;
}

// The style to write the look in. A blank takes the pen in force when that
// draws it, else the style of the cell after the run (`ahead`) when that
// does, so that one SGR serves both; else the pen with only what shows on a
// blank changed.
std::uint16_t Renderer::PenFor(const Look& look, const Pen& pen, const Look* ahead) const {
  if (look.glyph != kSpace) return look.style;
  if (pen.known && Draws(pen.style, look)) return pen.style;
  if (ahead != nullptr && ahead->glyph != kSpace && Draws(ahead->style, look)) return ahead->style;
  if (!pen.known || pen.style == kDefaultColours || look.style == kDefaultColours)
    return look.style;
  const std::uint16_t shown = monochrome_ ? kShownOnBlank : ColourShownOnBlank(look.style);
  return static_cast<std::uint16_t>((pen.style & ~shown) | look.style);
}

// The style in which an erase leaves the blank; nothing when no erase can.
// Erased cells lose underline and reverse, so monochrome erases only to a
// normal blank, with a pen that has neither.
std::optional<std::uint16_t> Renderer::EraserFor(const Look& blank, const Pen& pen) const {
  if (monochrome_) {
    if (blank.style != 0) return std::nullopt;
    if (!pen.known) return std::uint16_t{0};
    return static_cast<std::uint16_t>(pen.style & ~kShownOnBlank);
  }
  // An erase leaves no underline or reverse in colour either.
  if (erase_ != EraseFill::CurrentBackground || (blank.style & kShownOnBlank) != 0)
    return std::nullopt;
  return PenFor(blank, pen, nullptr);
}

void Renderer::AppendStyle(std::string& out, Pen& pen, std::uint16_t style) const {
  if (pen.known && pen.style == style) return;
  std::string params;
  if (monochrome_) {
    constexpr std::uint16_t kFlags = kBold | kUnderline | kBlink | kReverse;
    bool reset = !pen.known || (pen.style & kFlags & ~style) != 0;
    std::uint16_t add = reset ? style : static_cast<std::uint16_t>(style & ~pen.style);
    if (reset) params = "0";
    if (add & kBold) AppendParam(params, 1);
    if (add & kUnderline) AppendParam(params, 4);
    if (add & kBlink) AppendParam(params, 5);
    if (add & kReverse) AppendParam(params, 7);
  } else if (style == kDefaultColours) {
    params = "0";
  } else {
    int fg = style & 0x0F;
    int bg = (style >> 4) & 0x0F;
    bool blink = (style & kBlink) != 0;
    // After SGR 0 every colour is to be set, but nothing is to be reset.
    bool fresh = pen.known && pen.style == kDefaultColours;
    constexpr std::uint16_t kFlags = kBold | kUnderline | kReverse;
    const std::uint16_t penFlags = fresh ? 0 : pen.style & kFlags;
    bool reset =
        !pen.known || ((pen.style & kBlink) != 0 && !blink) || (penFlags & ~style & kFlags) != 0;
    if (reset) params = "0";
    bool all = reset || fresh;
    if (all || fg != (pen.style & 0x0F)) AppendColour(params, depth_, false, fg);
    if (all || bg != ((pen.style >> 4) & 0x0F)) AppendColour(params, depth_, true, bg);
    if (blink && (all || (pen.style & kBlink) == 0)) AppendParam(params, 5);
    const std::uint16_t add = static_cast<std::uint16_t>(style & kFlags & ~(reset ? 0 : penFlags));
    if (add & kBold) AppendParam(params, 1);
    if (add & kUnderline) AppendParam(params, 4);
    if (add & kReverse) AppendParam(params, 7);
  }
  out += "\x1b[";
  out += params;
  out += 'm';
  pen.style = style;
  pen.known = true;
}

void Renderer::AppendCell(std::string& out, Writer& w, const Look& look, const Look* ahead) const {
  AppendStyle(out, w.pen, PenFor(look, w.pen, ahead));
  w.glyphs.Append(out, look.glyph);
  Place& at = w.at;
  // After the terminal's last column the cursor waits to wrap; where it then
  // is differs between terminals, so it counts as unknown.
  if (at.column == size_.columns || at.column == 0)
    at = Place{};
  else
    ++at.column;
}

// Moves the cursor with the shortest of CUP and CUF, or by rewriting the
// unchanged cells of a short gap on the row. With the cell to be written
// there (`target`), the costs compared include writing it, since a rewrite
// may leave the look or the character set it needs in force.
void Renderer::AppendMoveTo(std::string& out, Writer& w, int column, int row,
                            const Look* target) const {
  Place& at = w.at;
  if (at.column == column && at.row == row) return;
  // CUP, without the parameters that are 1; CUF, without a count of 1.
  std::size_t moveCost = 3;
  if (row != 1 || column != 1) moveCost += Digits(row) + (column != 1 ? 1 + Digits(column) : 0);
  const bool forward = at.row == row && at.column != 0 && at.column < column;
  const int gap = forward ? column - at.column : 0;
  const bool cuf = forward && 3u + (gap == 1 ? 0 : Digits(gap)) < moveCost;
  if (cuf) moveCost = 3 + (gap == 1 ? 0 : Digits(gap));
  if (forward && gap < kMaxRewriteGap) {
    std::string rewrite;
    Writer written = w;
    for (int g = at.column - 1; g < column - 1; ++g)
      AppendCell(rewrite, written, shown_[row - 1][g], nullptr);
    std::size_t rewriteCost = rewrite.size();
    if (target != nullptr) {
      std::string cell;
      Writer after = written;
      AppendCell(cell, after, *target, nullptr);
      rewriteCost += cell.size();
      cell.clear();
      after = w;
      after.at = Place{column, row};
      AppendCell(cell, after, *target, nullptr);
      moveCost += cell.size();
    }
    if (rewriteCost < moveCost) {
      out += rewrite;
      w = written;
      at = Place{column, row};
      return;
    }
  }
  out += "\x1b[";
  if (cuf) {
    if (gap != 1) out += std::to_string(gap);
    out += 'C';
  } else {
    if (row != 1 || column != 1) {
      out += std::to_string(row);
      if (column != 1) {
        out += ';';
        out += std::to_string(column);
      }
    }
    out += 'H';
  }
  at = Place{column, row};
}

// Clears the terminal. Where it erases in the current background and holds
// just the screen, the clear is done in the commonest background of the
// blanks, which then need nothing more; else in the default colours, so that
// whatever lies beyond the 80x25 screen is blank.
void Renderer::Clear(std::string& out, const Grid& want) {
  const int rows = std::min(ScreenRows, size_.rows);
  const int columns = std::min(ScreenColumns, size_.columns);
  const bool fits = size_.columns <= ScreenColumns && size_.rows <= ScreenRows;
  w_.pen = Pen{};
  Look cleared{kSpace, monochrome_ ? std::uint16_t{0} : kDefaultColours};
  if (!monochrome_ && erase_ == EraseFill::CurrentBackground && fits) {
    std::array<int, 16> count{};
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (want[r][c].glyph == kSpace && (want[r][c].style & ~kBackground) == 0)
          ++count[want[r][c].style >> 4];
    int best = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    cleared.style = static_cast<std::uint16_t>(best << 4);
    // The clear's pen: that of the first text on this background, which is
    // then written without another SGR.
    std::uint16_t pen = cleared.style;
    bool found = false;
    for (int r = 0; r < rows && !found; ++r)
      for (int c = 0; c < columns && !found; ++c)
        if (want[r][c].glyph != kSpace && Draws(want[r][c].style, cleared)) {
          pen = want[r][c].style;
          found = true;
        }
    AppendStyle(out, w_.pen, pen);
  } else {
    out += "\x1b[0m";
    w_.pen = Pen{monochrome_ ? std::uint16_t{0} : kDefaultColours, true};
  }
  out += "\x1b[2J";
  for (auto& row : shown_) row.fill(cleared);
}

// Draws the changed blanks of the run that starts at `column` of `row` (the
// cursor is there): as spaces, or by an erase where that is shorter. Returns
// the column after the last cell it drew.
int Renderer::DrawBlankRun(std::string& out, const Grid& want, int row, int column) {
  const int rows = std::min(ScreenRows, size_.rows);
  const int columns = std::min(ScreenColumns, size_.columns);
  auto& shown = shown_[row];
  const Look blank = want[row][column];
  int end = column + 1;
  while (end < columns && want[row][end] == blank) ++end;
  int last = column;
  for (int c = column; c < end; ++c)
    if (shown[c] != blank) last = c;
  const int count = last - column + 1;
  const Look* ahead = end < columns ? &want[row][end] : nullptr;

  std::string spaces;
  Writer afterSpaces = w_;
  for (int c = column; c <= last; ++c) AppendCell(spaces, afterSpaces, blank, ahead);
  for (int c = column; c <= last; ++c) shown[c] = blank;

  std::optional<std::uint16_t> eraser = end - column > 1 ? EraserFor(blank, w_.pen) : std::nullopt;
  if (!eraser) {
    out += spaces;
    w_ = afterSpaces;
    return last + 1;
  }
  // EL and ED reach the terminal's edge: only where that is the screen's.
  const bool toRowEnd = end == columns && size_.columns <= ScreenColumns;
  bool toScreenEnd = toRowEnd && size_.rows <= ScreenRows;
  bool changesBelow = false;
  for (int r = row + 1; r < rows && toScreenEnd; ++r)
    for (int c = 0; c < columns; ++c) {
      if (want[r][c] != blank) {
        toScreenEnd = false;
        break;
      }
      if (shown_[r][c] != blank) changesBelow = true;
    }
  std::string erase;
  Writer afterErase = w_;
  AppendStyle(erase, afterErase.pen, *eraser);
  if (toScreenEnd)
    erase += "\x1b[J";
  else if (toRowEnd)
    erase += "\x1b[K";
  else
    erase += "\x1b[" + (count == 1 ? std::string() : std::to_string(count)) + "X";

  // Either way the cursor goes on to the next change on the row; an erase
  // leaves it where it was.
  std::size_t spacesCost = spaces.size(), eraseCost = erase.size();
  if (!toRowEnd) {
    int next = last + 1;
    while (next < columns && want[row][next] == shown[next]) ++next;
    if (next < columns) {
      std::string move;
      Writer w = afterSpaces;
      AppendMoveTo(move, w, next + 1, row + 1, &want[row][next]);
      spacesCost += move.size();
      move.clear();
      w = afterErase;
      AppendMoveTo(move, w, next + 1, row + 1, &want[row][next]);
      eraseCost += move.size();
    }
  }
  if (eraseCost >= spacesCost && !(toScreenEnd && changesBelow)) {
    out += spaces;
    w_ = afterSpaces;
    return last + 1;
  }
  out += erase;
  w_ = afterErase;
  if (!toRowEnd) return last + 1;
  for (int c = column; c < columns; ++c) shown[c] = blank;
  if (toScreenEnd)
    for (int r = row + 1; r < rows; ++r) shown_[r].fill(blank);
  return columns;
}

std::string Renderer::Render(const ScreenBuffer& next) {
  const int rows = std::min(ScreenRows, size_.rows);
  const int columns = std::min(ScreenColumns, size_.columns);
  Grid want;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) want[r][c] = LookOf(next.cells[r][c], next.blinkOn);
  std::string out;
  if (!valid_) Clear(out, want);
  valid_ = true;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns;) {
      if (want[r][c] == shown_[r][c]) {
        ++c;
        continue;
      }
      AppendMoveTo(out, w_, c + 1, r + 1, &want[r][c]);
      if (want[r][c].glyph == kSpace) {
        c = DrawBlankRun(out, want, r, c);
        continue;
      }
      AppendCell(out, w_, want[r][c], nullptr);
      shown_[r][c] = want[r][c];
      ++c;
    }
  }
  w_.glyphs.EndLineDrawing(out);

  bool visible = next.cursorShape == CursorShape::Underline && next.cursorColumn >= 1 &&
                 next.cursorColumn <= columns && next.cursorRow >= 1 && next.cursorRow <= rows;
  if (visible) {
    AppendMoveTo(out, w_, next.cursorColumn, next.cursorRow, nullptr);
    if (!shapeSent_) {
      out += "\x1b[3 q";  // blinking underline, the normal cursor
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
