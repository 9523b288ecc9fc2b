#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/glyph_encoding.h"
#include "platform/size_notice.h"

namespace platform {
namespace {

// What the line-drawing set (DEC Special Graphics) draws for the ASCII
// characters it replaces; 0 for those it leaves as they are.
char32_t DecSpecialGraphics(char ch) {
  switch (ch) {
    case '`':
      return U'◆';
    case 'a':
      return U'▒';
    case 'f':
      return U'°';
    case 'g':
      return U'±';
    case 'j':
      return U'┘';
    case 'k':
      return U'┐';
    case 'l':
      return U'┌';
    case 'm':
      return U'└';
    case 'n':
      return U'┼';
    case 'q':
      return U'─';
    case 't':
      return U'├';
    case 'u':
      return U'┤';
    case 'v':
      return U'┴';
    case 'w':
      return U'┬';
    case 'x':
      return U'│';
    case 'y':
      return U'≤';
    case 'z':
      return U'≥';
    case '{':
      return U'π';
    case '}':
      return U'£';
    case '~':
      return U'·';
    default:
      return 0;
  }
}

// A tiny terminal: enough of ANSI to apply what the renderer sends (CUP, CUF,
// SGR, ED, EL, ECH, DECTCEM, DECSCUSR, ESC ( 0 and ESC ( B, UTF-8 text with
// pending wrap) and to notice anything else, a scroll, or a write off the
// screen. Erased cells take the current background (or, with bce off, the
// default colours) and nothing else of the pen, as tmux and xterm do.
struct Term {
  struct Cell {
    char32_t ch = ' ';
    int fg = -1, bg = -1;  // SGR colour codes; -1 the terminal's default
    bool bold = false, underline = false, blink = false, reverse = false;
  };
  int columns, rows;
  std::vector<std::vector<Cell>> grid;
  Cell pen;
  int x = 0, y = 0;  // 0-based
  bool pendingWrap = false;
  bool cursorVisible = true;
  int cursorShape = 0;
  int scrolls = 0;
  bool bce = true;  // erases in the current background
  bool sawColour = false;
  int idleSgrs = 0;          // SGRs that changed nothing
  bool lineDrawing = false;  // G0 is the line-drawing set
  bool sawHighByte = false;  // a byte above 0x7F came
  std::vector<std::string> unknown;

  Term(int c = ScreenColumns, int r = ScreenRows) : columns(c), rows(r) {
    grid.assign(rows, std::vector<Cell>(columns));
  }

  void Fill(char32_t ch) {
    for (auto& row : grid)
      for (auto& cell : row) cell.ch = ch;
  }

  void Put(char32_t ch) {
    if (pendingWrap) {
      pendingWrap = false;
      x = 0;
      if (++y == rows) {
        ++scrolls;
        y = rows - 1;
      }
    }
    Cell cell = pen;
    cell.ch = ch;
    if (lineDrawing && ch < 0x80)
      if (char32_t drawn = DecSpecialGraphics(static_cast<char>(ch))) cell.ch = drawn;
    grid[y][x] = cell;
    if (x == columns - 1)
      pendingWrap = true;
    else
      ++x;
  }

  void Sgr(const std::vector<int>& params) {
    const Cell before = pen;
    for (int p : params) {
      if (p == 0)
        pen = Cell{};
      else if (p == 1)
        pen.bold = true;
      else if (p == 4)
        pen.underline = true;
      else if (p == 5)
        pen.blink = true;
      else if (p == 7)
        pen.reverse = true;
      else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
        pen.fg = p, sawColour = true;
      else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107))
        pen.bg = p, sawColour = true;
      else
        unknown.push_back("SGR " + std::to_string(p));
    }
    if (SameLook(pen, before)) ++idleSgrs;
  }

  static bool SameLook(const Cell& a, const Cell& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.underline == b.underline &&
           a.blink == b.blink && a.reverse == b.reverse;
  }

  void Apply(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b >= 0x80) sawHighByte = true;
      if (b == 0x1b && i + 2 < bytes.size() && bytes[i + 1] == '(' &&
          (bytes[i + 2] == '0' || bytes[i + 2] == 'B')) {
        lineDrawing = bytes[i + 2] == '0';
        i += 3;
        continue;
      }
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F) params += bytes[j++];
        if (j == bytes.size()) {
          unknown.push_back("cut CSI");
          return;
        }
        Control(params, bytes[j]);
        i = j + 1;
        continue;
      }
      if (b < 0x20 || b == 0x7f) {
        unknown.push_back("control " + std::to_string(b));
        ++i;
        continue;
      }
      char32_t cp = b;
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (extra) cp = b & (0x3F >> extra);
      for (int k = 1; k <= extra && i + k < bytes.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += 1 + extra;
      Put(cp);
    }
  }

  void Control(const std::string& params, char final) {
    std::vector<int> n;
    bool priv = !params.empty() && params[0] == '?';
    std::string body = priv ? params.substr(1) : params;
    bool space = !body.empty() && body.back() == ' ';
    if (space) body.pop_back();
    std::size_t start = 0;
    while (start <= body.size()) {
      std::size_t end = body.find(';', start);
      if (end == std::string::npos) end = body.size();
      n.push_back(end == start ? -1 : std::stoi(body.substr(start, end - start)));
      start = end + 1;
    }
    auto arg = [&](std::size_t k, int def) { return k < n.size() && n[k] >= 0 ? n[k] : def; };
    if (space && final == 'q') {
      cursorShape = arg(0, 0);
    } else if (priv && n.size() == 1 && n[0] == 25 && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
    } else if (!priv && final == 'H') {
      y = std::min(arg(0, 1), rows) - 1;
      x = std::min(arg(1, 1), columns) - 1;
      pendingWrap = false;
    } else if (!priv && final == 'C') {
      x = std::min(x + arg(0, 1), columns - 1);
      pendingWrap = false;
    } else if (!priv && final == 'm') {
      std::vector<int> p;
      for (std::size_t k = 0; k < n.size(); ++k) p.push_back(arg(k, 0));
      Sgr(p);
    } else if (!priv && (final == 'J' || final == 'K' || final == 'X')) {
      if (pendingWrap) unknown.push_back("erase at a pending wrap");
      const int mode = final == 'X' ? 0 : arg(0, 0);
      if (mode == 2 && final == 'J') {
        for (int r = 0; r < rows; ++r) Erase(r, 0, columns);
      } else if (mode != 0) {
        unknown.push_back("CSI " + params + final);
      } else if (final == 'X') {
        Erase(y, x, std::min(columns, x + arg(0, 1)));
      } else {
        Erase(y, x, columns);
        if (final == 'J')
          for (int r = y + 1; r < rows; ++r) Erase(r, 0, columns);
      }
    } else {
      unknown.push_back("CSI " + params + final);
    }
  }

  void Erase(int row, int from, int to) {
    Cell blank;
    if (bce) blank.bg = pen.bg;
    for (int c = from; c < to; ++c) grid[row][c] = blank;
  }

  std::string Row(int r, int first = 0, int count = -1) const {
    std::string s;
    int last = count < 0 ? columns : first + count;
    for (int c = first; c < last; ++c) AppendUtf8(s, grid[r][c].ch);
    return s;
  }
};

// What a colour terminal should show for a PC attribute.
struct ColourLook {
  int fg, bg;
  bool blink;
};

ColourLook ExpectedColour(std::uint8_t attr, bool blinkOn) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attr & 15, bg = (attr >> 4) & 7;
  bool bit7 = (attr & 0x80) != 0;
  return {((fg & 8) ? 90 : 30) + kAnsi[fg & 7], ((bit7 && !blinkOn) ? 100 : 40) + kAnsi[bg],
          bit7 && blinkOn};
}

// What a terminal shows for a byte sent without UTF-8.
char32_t ShownWithoutUtf8(std::uint8_t byte) {
  AsciiGlyph glyph = AsciiGlyphOf(byte);
  return glyph.lineDrawing ? DecSpecialGraphics(glyph.ch) : static_cast<char32_t>(glyph.ch);
}

// Checks the terminal shows every cell of the screen in the 80x25 area that
// fits. Of a blank only what shows is compared: its background, its
// underline and reverse (and with reverse its foreground). A cell's look
// flags show beside its colours, and in monochrome in place of its mapping.
void ExpectShows(const Term& term, const ScreenBuffer& screen, bool monochrome, bool utf8 = true) {
  for (int r = 0; r < std::min(term.rows, ScreenRows); ++r)
    for (int c = 0; c < std::min(term.columns, ScreenColumns); ++c) {
      const Cell& cell = screen.cells[r][c];
      const Term::Cell& shown = term.grid[r][c];
      std::uint8_t mono = MapColour(cell.attr, true);
      bool invisible = monochrome && (mono & 0x7F) == 0 && cell.look == 0;
      Term::Cell want;
      want.ch = invisible ? U' ' : utf8 ? Cp437ToUnicode(cell.ch) : ShownWithoutUtf8(cell.ch);
      if (monochrome) {
        std::uint8_t base = mono & 0x7F;
        want.underline = base == 0x01 || base == 0x09;
        want.reverse = base == 0x70;
        want.bold = base == 0x0F || base == 0x09;
        want.blink = (mono & 0x80) != 0 && screen.blinkOn;
        if (cell.look != 0) want.underline = want.reverse = want.bold = false;
      } else {
        ColourLook colour = ExpectedColour(cell.attr, screen.blinkOn);
        want.fg = colour.fg;
        want.bg = colour.bg;
        want.blink = colour.blink;
      }
      want.bold = want.bold || (cell.look & kLookBold) != 0;
      want.underline = want.underline || (cell.look & kLookUnderline) != 0;
      want.reverse = want.reverse || (cell.look & kLookReverse) != 0;
      const bool blank = want.ch == U' ';
      bool same = shown.ch == want.ch && shown.bg == want.bg && shown.underline == want.underline &&
                  shown.reverse == want.reverse;
      if (blank && want.reverse && !monochrome) same = same && shown.fg == want.fg;
      if (!blank)
        same = same && shown.fg == want.fg && shown.bold == want.bold && shown.blink == want.blink;
      if (!same) {
        ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << " shows U+" << std::hex
                      << static_cast<int>(shown.ch) << std::dec << " fg " << shown.fg << " bg "
                      << shown.bg << " bold " << shown.bold << " underline " << shown.underline
                      << " blink " << shown.blink << " reverse " << shown.reverse << ", not U+"
                      << std::hex << static_cast<int>(want.ch) << std::dec << " fg " << want.fg
                      << " bg " << want.bg << " bold " << want.bold << " underline "
                      << want.underline << " blink " << want.blink << " reverse " << want.reverse;
        return;
      }
    }
  EXPECT_EQ(term.scrolls, 0);
  EXPECT_TRUE(term.unknown.empty()) << testing::PrintToString(term.unknown);
}

void Write(ScreenBuffer& s, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char ch : text) s.At(column++, row) = {static_cast<std::uint8_t>(ch), attr};
}

TEST(RendererTest, ShowsColoursGlyphsAndCursor) {
  ScreenBuffer screen;
  // Attributes across the palette, and the bytes whose glyphs need care.
  const std::uint8_t attrs[] = {0x03, 0x0E, 0x2E, 0x1E, 0x0B, 0x4F, 0x70, 0x08, 0x5D, 0x61, 0x17};
  for (int i = 0; i < 11; ++i) Write(screen, 1 + 5 * i, 1, "Abc", attrs[i]);
  const std::uint8_t glyphs[] = {0x00, 0x01, 0x1B, 0x7F, 0xB0, 0xC9, 0xCD, 0xDB, 0xE1, 0xFF};
  for (int i = 0; i < 10; ++i) screen.At(1 + i, 2) = {glyphs[i], 0x07};
  screen.cursorColumn = 7;
  screen.cursorRow = 3;
  Renderer renderer;
  Term term;
  term.Apply(renderer.Render(screen));
  ExpectShows(term, screen, false);
  EXPECT_EQ(term.Row(1, 0, 10), " ☺←⌂░╔═█ß\u00a0");
  // Spot checks against the PC-to-ANSI order: yellow on blue, white on red.
  EXPECT_EQ(term.grid[0][15].fg, 93);
  EXPECT_EQ(term.grid[0][15].bg, 44);
  EXPECT_EQ(term.grid[0][25].fg, 97);
  EXPECT_EQ(term.grid[0][25].bg, 41);
  EXPECT_TRUE(term.cursorVisible);
  EXPECT_EQ(term.cursorShape, 3);  // blinking underline
  EXPECT_EQ(term.x, 6);
  EXPECT_EQ(term.y, 2);
  EXPECT_TRUE(renderer.CursorShapeSent());

  screen.cursorShape = CursorShape::Hidden;
  term.Apply(renderer.Render(screen));
  EXPECT_FALSE(term.cursorVisible);
  EXPECT_EQ(renderer.Render(screen), "");  // nothing changed, nothing sent
}

TEST(RendererTest, BitSevenBlinksOrBrightensTheBackground) {
  ScreenBuffer screen;
  Write(screen, 1, 1, "blink", 0x9E);
  Write(screen, 1, 2, "plain", 0x1E);
  Renderer renderer;
  Term term;
  term.Apply(renderer.Render(screen));
  EXPECT_TRUE(term.grid[0][0].blink);
  EXPECT_EQ(term.grid[0][0].bg, 44);
  ExpectShows(term, screen, false);

  screen.blinkOn = false;  // only the cells with bit 7 look different now
  std::string out = renderer.Render(screen);
  term.Apply(out);
  EXPECT_FALSE(term.grid[0][0].blink);
  EXPECT_EQ(term.grid[0][0].bg, 104);
  ExpectShows(term, screen, false);
  EXPECT_EQ(out.find("plain"), std::string::npos);
}

TEST(RendererTest, SendsOnlyTheCellsThatChanged) {
  ScreenBuffer screen;
  for (int r = 1; r <= ScreenRows; ++r) Write(screen, 1, r, std::string(80, '.'), 0x07);
  Renderer renderer;
  Term term;
  term.Apply(renderer.Render(screen));

  // One cell, same colours: a move, the character, the cursor back home.
  screen.At(10, 5).ch = 'X';
  std::string out = renderer.Render(screen);
  EXPECT_EQ(out, "\x1b[5;10HX\x1b[H");
  term.Apply(out);

  // Two cells with a short gap: the gap is rewritten rather than jumped.
  screen.At(10, 5).ch = 'Y';
  screen.At(13, 5).ch = 'Z';
  out = renderer.Render(screen);
  EXPECT_EQ(out, "\x1b[5;10HY..Z\x1b[H");
  term.Apply(out);

  // New colours: one combined SGR where the look changes, none within a run.
  Write(screen, 30, 7, "abc", 0x1F);
  Write(screen, 60, 7, "d", 0x1F);
  out = renderer.Render(screen);
  term.Apply(out);
  ExpectShows(term, screen, false);
  EXPECT_EQ(out, "\x1b[7;30H\x1b[97;44mabc\x1b[27Cd\x1b[H");
}

// Checks that the terminal is blank in its default colours beyond the screen.
void ExpectBlankBeyondTheScreen(const Term& term) {
  for (int r = 0; r < term.rows; ++r)
    for (int c = 0; c < term.columns; ++c)
      if (r >= ScreenRows || c >= ScreenColumns) {
        ASSERT_EQ(term.grid[r][c].ch, U' ') << r << "," << c;
        ASSERT_EQ(term.grid[r][c].bg, -1) << r << "," << c;
      }
}

TEST(RendererTest, DiffsKeepTheTerminalRightOverManyFrames) {
  // Random edits, frame after frame, in colour and monochrome, with UTF-8 and
  // without, on terminals that erase in the current background and in the
  // default colours, with runs of blanks and resizes among them: what the
  // terminal ends up showing is always the screen, and no SGR repeats the
  // look in force.
  const TerminalSize kSizes[] = {{80, 25}, {100, 30}, {60, 20}, {80, 24}, {81, 25}, {80, 30}};
  struct Mode {
    bool monochrome, utf8;
    unsigned seed;
  };
  for (Mode mode : {Mode{false, true, 3}, Mode{true, true, 7}, Mode{false, false, 5}})
    for (EraseFill fill : {EraseFill::CurrentBackground, EraseFill::DefaultColours}) {
      const bool monochrome = mode.monochrome;
      SCOPED_TRACE(testing::Message() << "monochrome " << monochrome << " UTF-8 " << mode.utf8
                                      << " fill " << static_cast<int>(fill));
      std::mt19937 rng(mode.seed);
      ScreenBuffer screen;
      Renderer renderer(monochrome, {}, mode.utf8, fill);
      Term term;
      term.bce = fill == EraseFill::CurrentBackground;
      term.Fill('?');
      term.lineDrawing = !mode.utf8;  // left so by whoever had the terminal
      term.Apply(renderer.Render(screen));
      ExpectShows(term, screen, monochrome, mode.utf8);
      for (int frame = 0; frame < 120; ++frame) {
        bool resized = rng() % 15 == 0;
        if (resized) {
          TerminalSize size = kSizes[rng() % std::size(kSizes)];
          renderer.Invalidate(size);
          Term fresh(size.columns, size.rows);
          fresh.bce = term.bce;
          fresh.Fill('#');
          fresh.pen.bg = 41;  // whatever the terminal was left in
          fresh.lineDrawing = !mode.utf8;
          term = fresh;
        }
        int edits = static_cast<int>(rng() % 30);
        for (int e = 0; e < edits; ++e) {
          int row = 1 + static_cast<int>(rng() % ScreenRows);
          int column = 1 + static_cast<int>(rng() % ScreenColumns);
          bool blanks = rng() % 2 == 0;
          int run = 1 + static_cast<int>(rng() % (blanks ? 90 : 12));
          std::uint8_t attr = static_cast<std::uint8_t>(rng());
          for (int k = 0; k < run && column + k <= ScreenColumns; ++k)
            screen.At(column + k, row) = {
                blanks ? std::uint8_t{' '} : static_cast<std::uint8_t>(rng()), attr};
        }
        if (rng() % 10 == 0) screen.blinkOn = !screen.blinkOn;
        screen.cursorColumn = 1 + static_cast<int>(rng() % ScreenColumns);
        screen.cursorRow = 1 + static_cast<int>(rng() % ScreenRows);
        screen.cursorShape = rng() % 3 == 0 ? CursorShape::Hidden : CursorShape::Underline;
        term.idleSgrs = 0;
        std::string out = renderer.Render(screen);
        term.Apply(out);
        ExpectShows(term, screen, monochrome, mode.utf8);
        ExpectBlankBeyondTheScreen(term);
        // After a resize the renderer cannot know the terminal's look: its
        // first SGR may happen to repeat it.
        EXPECT_LE(term.idleSgrs, resized ? 1 : 0) << frame;
        EXPECT_EQ(term.sawColour, !monochrome);
        if (!mode.utf8) {
          EXPECT_FALSE(term.sawHighByte);
          EXPECT_FALSE(term.lineDrawing);  // every frame ends in ASCII
        }
        bool visible = screen.cursorShape == CursorShape::Underline &&
                       screen.cursorColumn <= term.columns && screen.cursorRow <= term.rows;
        EXPECT_EQ(term.cursorVisible, visible);
        if (visible) {
          EXPECT_EQ(term.x + 1, screen.cursorColumn);
          EXPECT_EQ(term.y + 1, screen.cursorRow);
        }
        if (HasFailure()) return;
      }
    }
}

// A screen of dots in grey on black, shown, with the cursor hidden.
struct DottedScreen {
  ScreenBuffer screen;
  Renderer renderer;
  Term term;
  explicit DottedScreen(EraseFill fill = EraseFill::CurrentBackground)
      : renderer(false, {}, true, fill) {
    for (int r = 1; r <= ScreenRows; ++r) Write(screen, 1, r, std::string(80, '.'), 0x07);
    screen.cursorShape = CursorShape::Hidden;
    term.bce = fill == EraseFill::CurrentBackground;
    term.Apply(renderer.Render(screen));
  }
};

TEST(RendererTest, BlankRunsTakeTheShortestForm) {
  struct Case {
    const char* name;
    int column, row, length;  // the run of blanks
    std::uint8_t attr;
    const char* after;  // text right after the run, in grey on black
    EraseFill fill;
    std::string_view bytes;
  };
  constexpr auto kCurrent = EraseFill::CurrentBackground;
  const Case kCases[] = {
      {"one blank stays a space", 10, 5, 1, 0x07, "", kCurrent, "\x1b[5;10H "},
      {"a short run is spaces", 10, 5, 3, 0x07, "", kCurrent, "\x1b[5;10H   "},
      {"four: a tie keeps spaces", 10, 5, 4, 0x07, "", kCurrent, "\x1b[5;10H    "},
      {"five: ECH", 10, 5, 5, 0x07, "", kCurrent, "\x1b[5;10H\x1b[5X"},
      {"spaces when text follows at once", 10, 5, 5, 0x07, "Y", kCurrent, "\x1b[5;10H     Y"},
      {"ECH and a move past it", 10, 5, 12, 0x07, "Y", kCurrent, "\x1b[5;10H\x1b[12X\x1b[12CY"},
      {"EL at the row's end", 70, 5, 11, 0x07, "", kCurrent, "\x1b[5;70H\x1b[K"},
      {"ED at the screen's end", 1, 20, 6 * 80, 0x07, "", kCurrent, "\x1b[20H\x1b[J"},
      {"ED from within a row", 41, 25, 40, 0x07, "", kCurrent, "\x1b[25;41H\x1b[J"},
      {"another background: only it changes", 10, 5, 6, 0x17, "", kCurrent,
       "\x1b[5;10H\x1b[44m\x1b[6X"},
      {"blink does not show on a blank", 70, 5, 11, 0xC7, "", kCurrent, "\x1b[5;70H\x1b[41m\x1b[K"},
      {"the blank takes the look of the text after it", 10, 5, 2, 0x1E, "\x1e", kCurrent,
       "\x1b[5;10H\x1b[93;44m  \x1e"},
      {"default-colour erase: spaces", 75, 5, 6, 0x07, "", EraseFill::DefaultColours,
       "\x1b[5;75H      "},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    DottedScreen d(k.fill);
    for (int i = 0; i < k.length; ++i) {
      int cell = (k.row - 1) * ScreenColumns + k.column - 1 + i;
      d.screen.At(cell % ScreenColumns + 1, cell / ScreenColumns + 1) = {' ', k.attr};
    }
    int after = (k.row - 1) * ScreenColumns + k.column - 1 + k.length;
    for (const char* t = k.after; *t != '\0'; ++t, ++after) {
      std::uint8_t attr = *t == '\x1e' ? 0x1E : 0x07;
      d.screen.At(after % ScreenColumns + 1, after / ScreenColumns + 1) = {
          static_cast<std::uint8_t>(*t == '\x1e' ? 'Z' : *t), attr};
    }
    std::string out = d.renderer.Render(d.screen);
    d.term.Apply(out);
    ExpectShows(d.term, d.screen, false);
    std::string want(k.bytes);
    if (std::string_view(k.after) == "\x1e") want.back() = 'Z';
    EXPECT_EQ(out, want);
  }
}

TEST(RendererTest, ErasedRunsOfEveryLengthInEveryColour) {
  // Every background, every length, at the row's end and inside it; on a
  // terminal that erases in the default colours no coloured blank is erased.
  for (EraseFill fill : {EraseFill::CurrentBackground, EraseFill::DefaultColours})
    for (int bg = 0; bg < 16; ++bg) {
      DottedScreen d(fill);
      d.screen.blinkOn = bg < 8;  // else bit 7 is a bright background
      d.term.Apply(d.renderer.Render(d.screen));
      const auto dots = d.screen;
      const auto attr = static_cast<std::uint8_t>((bg & 7) << 4 | (bg & 8) << 4 | 0x0E);
      for (int length = 1; length <= ScreenColumns; ++length)
        for (bool atRowEnd : {true, false}) {
          if (!atRowEnd && length > 70) continue;
          SCOPED_TRACE(testing::Message() << "fill " << static_cast<int>(fill) << " bg " << bg
                                          << " length " << length << " row end " << atRowEnd);
          int first = atRowEnd ? ScreenColumns - length + 1 : 5;
          Write(d.screen, first, 9, std::string(length, ' '), attr);
          if (!atRowEnd) Write(d.screen, first + length, 9, "x", attr);
          std::string out = d.renderer.Render(d.screen);
          d.term.Apply(out);
          ExpectShows(d.term, d.screen, false);
          bool erased = out.find_first_of("XKJ") != std::string::npos;
          if (fill == EraseFill::DefaultColours || length == 1) {
            EXPECT_FALSE(erased) << out;
          } else if (atRowEnd && length >= 4) {
            EXPECT_TRUE(erased) << out;
          }
          d.screen = dots;
          d.term.Apply(d.renderer.Render(d.screen));
          if (HasFailure()) return;
        }
    }
}

TEST(RendererTest, RepaintClearsInTheCommonestBackground) {
  ScreenBuffer screen;
  for (int r = 1; r <= ScreenRows; ++r) Write(screen, 1, r, std::string(80, ' '), 0x17);
  Write(screen, 1, 1, std::string(80, ' '), 0x70);
  Write(screen, 10, 5, "hello", 0x1E);
  screen.cursorShape = CursorShape::Hidden;
  {
    // The blue blanks need nothing after the clear; the grey row is one EL.
    Renderer renderer;
    Term term;
    term.Fill('?');
    std::string out = renderer.Render(screen);
    term.Apply(out);
    ExpectShows(term, screen, false);
    EXPECT_EQ(out, "\x1b[0;93;44m\x1b[2J\x1b[H\x1b[47m\x1b[K\x1b[5;10H\x1b[44mhello\x1b[?25l");
  }
  {
    // Erasing in the default colours: every coloured blank is written.
    Renderer renderer(false, {}, true, EraseFill::DefaultColours);
    Term term;
    term.bce = false;
    term.Fill('?');
    std::string out = renderer.Render(screen);
    term.Apply(out);
    ExpectShows(term, screen, false);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << out;
    EXPECT_EQ(out.find_first_of("XK"), std::string::npos);
  }
  {
    // Monochrome erases to normal blanks on either kind of terminal.
    ScreenBuffer mono;
    Write(mono, 10, 5, "hello", 0x07);
    mono.cursorShape = CursorShape::Hidden;
    Renderer renderer(true, {}, true, EraseFill::DefaultColours);
    EXPECT_EQ(renderer.Render(mono), "\x1b[0m\x1b[2J\x1b[5;10Hhello\x1b[?25l");
  }
}

TEST(RendererTest, EraseFillFollowsTheTerminalsName) {
  struct Case {
    const char* term;
    bool insideTmux;
    EraseFill fill;
  };
  const Case kCases[] = {
      {"xterm-256color", false, EraseFill::CurrentBackground},
      {"tmux-256color", false, EraseFill::CurrentBackground},
      {"linux", false, EraseFill::CurrentBackground},
      {"", false, EraseFill::CurrentBackground},
      {"screen", false, EraseFill::DefaultColours},
      {"screen-256color", false, EraseFill::DefaultColours},
      {"screen.xterm-256color", false, EraseFill::DefaultColours},
      {"screen-256color", true, EraseFill::CurrentBackground},  // tmux's own TERM
  };
  for (const Case& k : kCases)
    EXPECT_EQ(EraseFillFor(k.term, k.insideTmux), k.fill) << k.term << " " << k.insideTmux;
}

TEST(RendererTest, InvalidateRepaintsAllOnALargerTerminal) {
  ScreenBuffer screen;
  Write(screen, 1, 1, "top left", 0x1E);
  Write(screen, 73, 25, "corner", 0x4F);
  Renderer renderer;
  renderer.Render(screen);  // shown on an 80x25 terminal first

  // The terminal grew and its picture is gone; the next frame redraws it all.
  renderer.Invalidate({100, 30});
  Term term(100, 30);
  term.Fill('#');
  term.pen.bg = 41;  // whatever colour the terminal was left in
  term.Apply(renderer.Render(screen));
  ExpectShows(term, screen, false);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c)
      if (r >= ScreenRows || c >= ScreenColumns) {
        ASSERT_EQ(term.grid[r][c].ch, U' ') << r << "," << c;
        ASSERT_EQ(term.grid[r][c].bg, -1) << r << "," << c;  // blank in default colours
      }
}

TEST(RendererTest, SmallerTerminalShowsThePartThatFits) {
  ScreenBuffer screen;
  for (int r = 1; r <= ScreenRows; ++r) Write(screen, 1, r, std::string(80, 'a' + r % 26), 0x17);
  screen.cursorColumn = 70;  // off the small terminal
  screen.cursorRow = 2;
  Renderer renderer(false, {60, 20});
  Term term(60, 20);
  term.Apply(renderer.Render(screen));
  ExpectShows(term, screen, false);  // checks no scroll and no stray control
  EXPECT_FALSE(term.cursorVisible);

  // Changes outside the visible part send nothing that lands on the terminal.
  screen.At(75, 3).ch = 'Q';
  screen.At(5, 22).ch = 'Q';
  screen.At(60, 20).ch = 'W';  // the last visible cell: written without a scroll
  term.Apply(renderer.Render(screen));
  ExpectShows(term, screen, false);
  EXPECT_EQ(term.grid[19][59].ch, U'W');

  screen.cursorColumn = 10;
  term.Apply(renderer.Render(screen));
  EXPECT_TRUE(term.cursorVisible);
  EXPECT_EQ(term.x, 9);
  EXPECT_EQ(term.y, 1);
}

TEST(RendererTest, MonochromeUsesOnlyPlainAttributes) {
  ScreenBuffer screen;
  struct Row {
    std::uint8_t attr;
    bool bold, underline, reverse, blink;
  };
  // The default colour set, the adapter's own attributes, a blinking one.
  const Row rows[] = {
      {0x03, false, false, false, false}, {0x0E, true, false, false, false},
      {0x2E, false, false, true, false},  {0x1E, false, false, true, false},
      {0x0B, true, false, false, false},  {0x01, false, true, false, false},
      {0x09, true, true, false, false},   {0x70, false, false, true, false},
      {0x8F, true, false, false, true},   {0x17, false, false, false, false},
  };
  for (int i = 0; i < 10; ++i) Write(screen, 1, i + 1, "text", rows[i].attr);
  Write(screen, 1, 11, "hidden", 0x00);
  Renderer renderer(true);
  Term term;
  term.Apply(renderer.Render(screen));
  EXPECT_FALSE(term.sawColour);
  for (int i = 0; i < 10; ++i) {
    const Term::Cell& c = term.grid[i][0];
    EXPECT_EQ(c.bold, rows[i].bold) << i;
    EXPECT_EQ(c.underline, rows[i].underline) << i;
    EXPECT_EQ(c.reverse, rows[i].reverse) << i;
    EXPECT_EQ(c.blink, rows[i].blink) << i;
  }
  EXPECT_EQ(term.Row(10, 0, 6), "      ");  // invisible: blanks, not SGR 8
  ExpectShows(term, screen, true);
}

// Look flags beside colours and in monochrome, on glyphs and blanks, put on
// and taken off again from one frame to the next: each frame shows as the
// screen has it.
TEST(RendererTest, LookFlagsShowOnEveryDisplayAndComeOffAgain) {
  struct Frame {
    std::uint8_t look;
    std::uint8_t attr;
  };
  const Frame frames[] = {
      {kLookUnderline, 0x17},
      {kLookBold | kLookUnderline, 0x1E},
      {kLookReverse, 0x03},
      {0, 0x03},
      {kLookUnderline | kLookReverse, 0x70},
      {kLookBold, 0x0B},
      {0, 0x17},
  };
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    Renderer renderer(monochrome);
    Term term;
    int step = 0;
    for (const Frame& f : frames) {
      SCOPED_TRACE(step++);
      ScreenBuffer screen;
      Write(screen, 1, 1, "plain ", 0x17);
      // A word and the blanks around it, in the frame's look; a run of
      // blanks long enough for an erase, in it too.
      for (int c = 7; c <= 30; ++c) {
        Cell& cell = screen.At(c, 1);
        cell = {static_cast<std::uint8_t>(c >= 9 && c <= 12 ? "salt"[c - 9] : ' '), f.attr, f.look};
      }
      Write(screen, 31, 1, " after", 0x17);
      term.Apply(renderer.Render(screen));
      ExpectShows(term, screen, monochrome);
      EXPECT_TRUE(!monochrome || !term.sawColour);
    }
  }
}

TEST(RendererTest, WithoutUtf8LinesComeFromTheLineDrawingSetAndTheRestIsAscii) {
  struct Case {
    std::uint8_t byte;
    char32_t shown;
  };
  // Side by side on one row, so that the set changes between neighbours too.
  const Case kCases[] = {
      {0xB3, U'│'}, {0xBA, U'│'}, {0xC4, U'─'}, {0xCD, U'─'}, {0xDA, U'┌'}, {0xC9, U'┌'},
      {0xD5, U'┌'}, {0xBB, U'┐'}, {0xB8, U'┐'}, {0xC8, U'└'}, {0xD3, U'└'}, {0xBC, U'┘'},
      {0xBE, U'┘'}, {0xCC, U'├'}, {0xC7, U'├'}, {0xB9, U'┤'}, {0xB5, U'┤'}, {0xCB, U'┬'},
      {0xD1, U'┬'}, {0xCA, U'┴'}, {0xD0, U'┴'}, {0xCE, U'┼'}, {0xD8, U'┼'}, {0xB0, U'▒'},
      {0xB2, U'▒'}, {0xF8, U'°'}, {0x9C, U'£'}, {'q', U'q'},  {0x82, U'e'}, {0x8E, U'A'},
      {0xA4, U'n'}, {0x9F, U'f'}, {0x18, U'^'}, {0x19, U'v'}, {0x10, U'>'}, {0x1B, U'<'},
      {0xFF, U' '}, {0x00, U' '}, {0xE1, U'?'}, {0x01, U'?'}, {0xDB, U'?'}, {0x7F, U'?'},
      {0xC5, U'┼'}, {'x', U'x'},
  };
  ScreenBuffer screen;
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    screen.At(1 + static_cast<int>(i), 1) = {kCases[i].byte, 0x07};
  Write(screen, 1, 3, "\xc9\xcd\xbb q", 0x07);
  Renderer renderer(false, {}, false);
  Term term;
  std::string out = renderer.Render(screen);
  term.Apply(out);
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(term.grid[0][i].ch, kCases[i].shown) << "byte " << int{kCases[i].byte};
  EXPECT_FALSE(term.sawHighByte);
  EXPECT_FALSE(term.lineDrawing);
  EXPECT_TRUE(term.unknown.empty()) << testing::PrintToString(term.unknown);
  // The set changes only where the glyphs need it.
  EXPECT_NE(out.find("\x1b[3H\x1b(0lqk\x1b(B q"), std::string::npos) << testing::PrintToString(out);

  // With UTF-8 nothing of the line-drawing set is ever sent.
  Renderer utf8;
  EXPECT_EQ(utf8.Render(screen).find("\x1b("), std::string::npos);
}

TEST(GlyphEncodingTest, EveryByteIsPrintableAsciiOrALineDrawingCharacter) {
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    AsciiGlyph glyph = AsciiGlyphOf(byte);
    ASSERT_TRUE(glyph.ch >= 0x20 && glyph.ch < 0x7F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(glyph, (AsciiGlyph{static_cast<char>(b), false})) << b;
    }
    if (glyph.lineDrawing) {
      EXPECT_NE(DecSpecialGraphics(glyph.ch), 0u) << b;
    }
    char32_t unicode = Cp437ToUnicode(byte);
    // Every line and box character is drawn as a line.
    if (unicode >= 0x2500 && unicode <= 0x257F) {
      EXPECT_TRUE(glyph.lineDrawing) << b;
    }
  }
}

TEST(SizeNoticeTest, ASmallWindowShowsThePartThatFitsAndTheNoticeOnItsLastRow) {
  struct Fit {
    TerminalSize size;
    bool fits;
  };
  for (Fit f : {Fit{{80, 25}, true}, Fit{{200, 60}, true}, Fit{{79, 25}, false},
                Fit{{80, 24}, false}, Fit{{120, 10}, false}})
    EXPECT_EQ(FitsScreen(f.size), f.fits) << f.size.columns << " x " << f.size.rows;

  // The part of the screen that fits, the notice on the window's last row
  // in reverse video, cut to its width.
  ScreenBuffer screen;
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 1; c <= ScreenColumns; ++c)
      screen.At(c, r) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x1E};
  struct Case {
    TerminalSize size;
    const char* notice;
  };
  const Case kCases[] = {
      {{60, 20}, "60 x 20: playreader needs 80 x 25; enlarge the window"},
      {{79, 25}, "79 x 25: playreader needs 80 x 25; enlarge the window"},
      {{30, 10}, "30 x 10: playreader needs 80 x"},
      {{120, 10}, "120 x 10: playreader needs 80 x 25; enlarge the window"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
    const ScreenBuffer shown = WithSizeNotice(screen, c.size);
    const int columns = std::min(c.size.columns, ScreenColumns);
    const int last = std::min(c.size.rows, ScreenRows);
    std::string row;
    for (int col = 1; col <= columns; ++col) {
      row += static_cast<char>(shown.At(col, last).ch);
      EXPECT_EQ(shown.At(col, last).attr, kSizeNoticeAttr) << col;
    }
    std::string want = c.notice;
    want.resize(static_cast<std::size_t>(columns), ' ');
    EXPECT_EQ(row, want);
    for (int r = 1; r <= ScreenRows; ++r) {
      if (r == last) continue;
      EXPECT_EQ(shown.cells[r - 1], screen.cells[r - 1]) << "row " << r;
    }
    // On the terminal: that part and the notice, nothing scrolled.
    Renderer renderer(false, c.size);
    Term term(c.size.columns, c.size.rows);
    term.Apply(renderer.Render(shown));
    EXPECT_EQ(term.scrolls, 0);
    EXPECT_EQ(term.Row(last - 1).substr(0, want.size()), want);
    EXPECT_EQ(term.Row(0).substr(0, 3), "cde");
  }
  EXPECT_EQ(MapColour(kSizeNoticeAttr, true), 0x70);  // reverse in monochrome too
}

TEST(ColourMapTest, MonochromeMappingIsIdempotentAndKeepsBarsApart) {
  for (int a = 0; a < 256; ++a) {
    auto attr = static_cast<std::uint8_t>(a);
    EXPECT_EQ(MapColour(attr, false), attr);
    std::uint8_t mono = MapColour(attr, true);
    EXPECT_EQ(MapColour(mono, true), mono) << a;
    std::uint8_t base = mono & 0x7F;
    EXPECT_TRUE(base == 0x00 || base == 0x07 || base == 0x0F || base == 0x01 || base == 0x09 ||
                base == 0x70)
        << a;
    EXPECT_EQ(mono & 0x80, attr & 0x80) << a;
  }
  // The five default colours stay distinguishable in the ways that matter:
  // highlighted entries and headings against text, cross-references against text.
  EXPECT_EQ(MapColour(0x03, true), 0x07);
  EXPECT_EQ(MapColour(0x0E, true), 0x0F);
  EXPECT_EQ(MapColour(0x2E, true), 0x70);
  EXPECT_EQ(MapColour(0x1E, true), 0x70);
  EXPECT_EQ(MapColour(0x0B, true), 0x0F);
  EXPECT_EQ(MapColour(0x11, true), 0x00);  // invisible in colour stays invisible
  EXPECT_EQ(MapColour(0x1F, true), 0x70);
  EXPECT_EQ(MapColour(0x30, true), 0x70);
}

TEST(PlainScreenTextTest, KeepsRowsDownToTheLastTextWithoutTrailingBlanks) {
  ScreenBuffer screen;
  EXPECT_EQ(PlainScreenText(screen), "");
  Write(screen, 1, 1, "!!!! No files", 0x1E);
  Write(screen, 3, 3, "\xb0 two", 0x07);
  screen.At(1, 4) = {0x00, 0x70};  // blank cells, coloured or not, are no text
  EXPECT_EQ(PlainScreenText(screen), "!!!! No files\r\n\r\n  ░ two\r\n");
  // Without UTF-8: the glyphs as the screen shows them, from ASCII to ASCII.
  Write(screen, 1, 2, "\xc9\xcd caf\x82", 0x07);
  EXPECT_EQ(PlainScreenText(screen, false),
            "\x1b(B!!!! No files\r\n\x1b(0lq\x1b(B cafe\r\n  \x1b(0a\x1b(B two\r\n");
  screen.At(10, 3).ch = 0xBC;
  EXPECT_TRUE(PlainScreenText(screen, false).ends_with(" two  \x1b(0j\r\n\x1b(B"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(RendererColourDepth, EachDepthSendsItsOwnColours) {
  struct Case {
    ColourDepth depth;
    const char* sgr;  // for light cyan on blue, 0x1B
  };
  const Case kCases[] = {
      {ColourDepth::kSixteen, "\x1b[96;44mA"},
      {ColourDepth::k256, "\x1b[38;5;87;48;5;19mA"},
      {ColourDepth::kTrueColour, "\x1b[38;2;85;255;255;48;2;0;0;170mA"},
  };
  for (const Case& c : kCases) {
    Renderer renderer(false, {}, true, EraseFill::CurrentBackground, c.depth);
    ScreenBuffer screen{};
    renderer.Render(screen);
    screen.At(5, 3) = Cell{'A', 0x1B};
    const std::string out = renderer.Render(screen);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << testing::PrintToString(out);
    // Written once: the next cell of the same look needs no SGR.
    screen.At(6, 3) = Cell{'B', 0x1B};
    const std::string next = renderer.Render(screen);
    EXPECT_NE(next.find('B'), std::string::npos);
    EXPECT_EQ(next.find('m'), std::string::npos) << testing::PrintToString(next);
  }
  // The cube, never the themed 0-15: black, the PC's brown, white.
  EXPECT_EQ(CubeColourOf(0), 16);
  EXPECT_EQ(CubeColourOf(6), 16 + 36 * 3 + 6 * 1);
  EXPECT_EQ(CubeColourOf(15), 231);
  EXPECT_EQ(PcColour(6), (Rgb{170, 85, 0}));
  EXPECT_EQ(ColourDepthFor("truecolor", "xterm"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFor("24bit", "xterm-256color"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFor("", "tmux-256color"), ColourDepth::k256);
  EXPECT_EQ(ColourDepthFor("yes", "xterm"), ColourDepth::kSixteen);
}

}  // namespace
}  // namespace platform
