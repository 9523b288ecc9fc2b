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
// SGR, ED 2, DECTCEM, DECSCUSR, ESC ( 0 and ESC ( B, UTF-8 text with pending
// wrap) and to notice anything else, a scroll, or a write off the screen.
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
  bool sawColour = false;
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
    } else if (!priv && final == 'J' && arg(0, 0) == 2) {
      Cell blank;
      blank.bg = pen.bg;  // the erase takes the current background, as tmux does
      for (auto& row : grid)
        for (auto& cell : row) cell = blank;
    } else {
      unknown.push_back("CSI " + params + final);
    }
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

// Checks the terminal shows every cell of the screen in the 80x25 area that fits.
void ExpectShows(const Term& term, const ScreenBuffer& screen, bool monochrome, bool utf8 = true) {
  for (int r = 0; r < std::min(term.rows, ScreenRows); ++r)
    for (int c = 0; c < std::min(term.columns, ScreenColumns); ++c) {
      const Cell& cell = screen.cells[r][c];
      const Term::Cell& shown = term.grid[r][c];
      std::uint8_t mono = MapColour(cell.attr, true);
      bool invisible = monochrome && (mono & 0x7F) == 0;
      char32_t glyph = invisible ? U' '
                       : utf8    ? Cp437ToUnicode(cell.ch)
                                 : ShownWithoutUtf8(cell.ch);
      ASSERT_EQ(shown.ch, glyph) << "row " << r + 1 << " column " << c + 1;
      if (monochrome) {
        std::uint8_t base = mono & 0x7F;
        EXPECT_EQ(shown.bold, base == 0x0F || base == 0x09) << r + 1 << "," << c + 1;
        EXPECT_EQ(shown.underline, base == 0x01 || base == 0x09) << r + 1 << "," << c + 1;
        EXPECT_EQ(shown.reverse, base == 0x70) << r + 1 << "," << c + 1;
        EXPECT_EQ(shown.blink, !invisible && (mono & 0x80) != 0 && screen.blinkOn);
      } else {
        ColourLook want = ExpectedColour(cell.attr, screen.blinkOn);
        ASSERT_EQ(shown.fg, want.fg) << "row " << r + 1 << " column " << c + 1;
        ASSERT_EQ(shown.bg, want.bg) << "row " << r + 1 << " column " << c + 1;
        ASSERT_EQ(shown.blink, want.blink) << "row " << r + 1 << " column " << c + 1;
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

TEST(RendererTest, DiffsKeepTheTerminalRightOverManyFrames) {
  // Random edits, frame after frame, in colour and monochrome, with UTF-8 and
  // without: what the terminal ends up showing is always the screen.
  struct Mode {
    bool monochrome, utf8;
    unsigned seed;
  };
  for (Mode mode : {Mode{false, true, 3}, Mode{true, true, 7}, Mode{false, false, 5}}) {
    SCOPED_TRACE(mode.utf8 ? "UTF-8" : "ASCII and line drawing");
    const bool monochrome = mode.monochrome;
    std::mt19937 rng(mode.seed);
    ScreenBuffer screen;
    Renderer renderer(monochrome, {}, mode.utf8);
    Term term;
    term.Fill('?');
    term.lineDrawing = !mode.utf8;  // left so by whoever had the terminal
    term.Apply(renderer.Render(screen));
    ExpectShows(term, screen, monochrome, mode.utf8);
    for (int frame = 0; frame < 60; ++frame) {
      int edits = static_cast<int>(rng() % 30);
      for (int e = 0; e < edits; ++e) {
        int row = 1 + static_cast<int>(rng() % ScreenRows);
        int column = 1 + static_cast<int>(rng() % ScreenColumns);
        int run = 1 + static_cast<int>(rng() % 12);
        std::uint8_t attr = static_cast<std::uint8_t>(rng());
        for (int k = 0; k < run && column + k <= ScreenColumns; ++k)
          screen.At(column + k, row) = {static_cast<std::uint8_t>(rng()), attr};
      }
      if (rng() % 10 == 0) screen.blinkOn = !screen.blinkOn;
      screen.cursorColumn = 1 + static_cast<int>(rng() % ScreenColumns);
      screen.cursorRow = 1 + static_cast<int>(rng() % ScreenRows);
      screen.cursorShape = rng() % 3 == 0 ? CursorShape::Hidden : CursorShape::Underline;
      std::string out = renderer.Render(screen);
      term.Apply(out);
      ExpectShows(term, screen, monochrome, mode.utf8);
      EXPECT_EQ(term.sawColour, !monochrome);
      if (!mode.utf8) {
        EXPECT_FALSE(term.sawHighByte);
        EXPECT_FALSE(term.lineDrawing);  // every frame ends in ASCII
      }
      bool visible = screen.cursorShape == CursorShape::Underline;
      EXPECT_EQ(term.cursorVisible, visible);
      if (visible) {
        EXPECT_EQ(term.x + 1, screen.cursorColumn);
        EXPECT_EQ(term.y + 1, screen.cursorRow);
      }
      if (HasFailure()) return;
    }
  }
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

TEST(SizeNoticeTest, FillsTheVisibleAreaOnlyWhileTheScreenDoesNotFit) {
  struct Fit {
    TerminalSize size;
    bool fits;
  };
  for (Fit f : {Fit{{80, 25}, true}, Fit{{200, 60}, true}, Fit{{79, 25}, false},
                Fit{{80, 24}, false}, Fit{{120, 10}, false}})
    EXPECT_EQ(FitsScreen(f.size), f.fits) << f.size.columns << " x " << f.size.rows;

  struct Case {
    TerminalSize size;
    int top;  // the row of the first line, 1-based
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {{60, 20}, 10, {"This window is 60 x 20; playreader needs 80 x 25."}},
      {{79, 25}, 13, {"This window is 79 x 25; playreader needs 80 x 25."}},
      {{30, 10}, 5, {"This window is 30 x 10;", "playreader needs 80 x 25."}},
      // Too few rows for the whole notice: what fits.
      {{12, 3}, 1, {"This window", "is 12 x 3;", "playreader"}},
      {{200, 5}, 3, {"This window is 200 x 5; playreader needs 80 x 25."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
    Renderer renderer(false, c.size);
    Term term(c.size.columns, c.size.rows);
    term.Fill('#');
    term.Apply(renderer.Render(SizeNotice(c.size)));
    EXPECT_EQ(term.scrolls, 0);
    EXPECT_TRUE(term.unknown.empty()) << testing::PrintToString(term.unknown);
    EXPECT_FALSE(term.cursorVisible);
    const int width = std::min(c.size.columns, ScreenColumns);
    for (int r = 0; r < c.size.rows; ++r) {
      std::string want(c.size.columns, ' ');
      int line = r + 1 - c.top;
      if (line >= 0 && line < static_cast<int>(c.lines.size())) {
        const std::string& text = c.lines[line];
        want.replace((width - static_cast<int>(text.size())) / 2, text.size(), text);
      }
      EXPECT_EQ(term.Row(r), want) << "row " << r + 1;
    }
  }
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
  SetMonochromeDisplay(true);
  EXPECT_TRUE(MonochromeDisplay());
  SetMonochromeDisplay(false);
  EXPECT_FALSE(MonochromeDisplay());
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
