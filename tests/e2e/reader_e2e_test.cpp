// The whole reader on a real terminal (tmux at 80 x 25): a reading from the
// main menu to "Exit To DOS", the colour editor and its configuration file,
// the instructions and the frames they leave, the ways the program ends with
// a message and a reason, FIFOs in place of files, a save past the file size
// limit, Ctrl+C, and the terminal given back after every end.
//
// Each test runs the built reader in a fresh temporary folder of its own,
// holding copies of the sample plays or fixtures built with scrtool, and
// reads the screen, colours included, with capture-pane.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kReader = PLAYREADER_PATH;
const std::string kScrtool = SCRTOOL_PATH;
const fs::path kSamplePlays = SAMPLE_PLAYS_DIR;

// Every wait is bounded, and long enough for a loaded machine running the
// reader under the sanitizers.
constexpr int kWaitMs = 30000;
const std::string kModes = "#{alternate_on} #{cursor_flag} #{mouse_any_flag}";
const std::string kRestored = "0 1 0";  // normal screen, cursor shown, no mouse reporting

// The colours the reader starts with when there is no configuration file.
constexpr int kTextColour = 0x03;        // cyan on black
constexpr int kFrameColour = 0x0E;       // yellow on black
constexpr int kHeadingColour = 0x2E;     // yellow on green
constexpr int kSelectedColour = 0x1E;    // yellow on blue
constexpr int kUnselectedColour = 0x0B;  // light cyan on black
constexpr int kTextHitColour = 0x30;     // the text colour as a search hit: black on cyan

// ---------------------------------------------------------------------------
// The captured screen as cells, each with its PC colour attribute.

struct Cell {
  std::string glyph;    // one UTF-8 character
  int foreground = -1;  // PC colour 0-15; -1 for the terminal's default
  int background = -1;  // PC colour 0-7; -1 for the terminal's default
  bool underline = false;
};

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) and
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white)
// swap 1 with 4 and 3 with 6: the same table maps either way.
constexpr int kSwapPcAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Follows the SGR sequences of `capture-pane -e`, which carry the colours
// from one cell to the next and from one row to the next.
class SgrState {
 public:
  void Apply(std::string_view parameters) {
    std::vector<int> p;
    std::string number;
    for (char c : parameters) {
      if (c == ';' || c == ':') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += c;
      }
    }
    p.push_back(number.empty() ? 0 : std::stoi(number));
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int v = p[i];
      if (v == 0) {
        cell_.foreground = cell_.background = -1;
        cell_.underline = false;
      } else if (v == 4 || v == 24) {
        cell_.underline = v == 4;
      } else if (v >= 30 && v <= 37) {
        cell_.foreground = kSwapPcAnsi[v - 30];
      } else if (v >= 90 && v <= 97) {
        cell_.foreground = 8 + kSwapPcAnsi[v - 90];
      } else if (v == 39) {
        cell_.foreground = -1;
      } else if (v >= 40 && v <= 47) {
        cell_.background = kSwapPcAnsi[v - 40];
      } else if (v >= 100 && v <= 107) {
        cell_.background = 8 + kSwapPcAnsi[v - 100];
      } else if (v == 49) {
        cell_.background = -1;
      } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        const int n = p[i + 2];
        const int pc = n < 8 ? kSwapPcAnsi[n] : n < 16 ? 8 + kSwapPcAnsi[n - 8] : -2;
        (v == 38 ? cell_.foreground : cell_.background) = pc;
        i += 2;
      }
    }
  }
  Cell Current(std::string glyph) const {
    Cell c = cell_;
    c.glyph = std::move(glyph);
    return c;
  }

 private:
  Cell cell_;
};

class ScreenCells {
 public:
  explicit ScreenCells(const std::vector<std::string>& rowsWithEscapes) {
    SgrState sgr;
    for (const std::string& row : rowsWithEscapes) {
      std::vector<Cell> cells;
      for (std::size_t i = 0; i < row.size();) {
        if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
          std::size_t end = row.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
          if (end == std::string::npos) break;
          if (row[end] == 'm') sgr.Apply(std::string_view(row).substr(i + 2, end - i - 2));
          i = end + 1;
          continue;
        }
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(row[i]);
        if (lead >= 0xF0)
          length = 4;
        else if (lead >= 0xE0)
          length = 3;
        else if (lead >= 0xC0)
          length = 2;
        cells.push_back(sgr.Current(row.substr(i, length)));
        i += length;
      }
      rows_.push_back(std::move(cells));
    }
  }

  int RowCount() const { return static_cast<int>(rows_.size()); }

  // The screen as it shows, one line per row: each cell's glyph and colours
  // (of a blank only its background), without the trailing blanks on black,
  // which capture-pane gives or leaves out depending on what was written.
  std::string Picture() const {
    std::string picture;
    for (const std::vector<Cell>& row : rows_) {
      std::size_t end = row.size();
      while (end > 0 && row[end - 1].glyph == " " && row[end - 1].background <= 0) --end;
      for (std::size_t c = 0; c < end; ++c) {
        const Cell& cell = row[c];
        picture += cell.glyph;
        if (cell.glyph != " ") picture += "/" + std::to_string(cell.foreground);
        picture += "/" + std::to_string(cell.background) + " ";
      }
      picture += "\n";
    }
    return picture;
  }

  // The text of a row (0 from the top) without its trailing blanks, as
  // capture-pane gives it without escapes. (With escapes it keeps blanks
  // before a change of colour, and erased blanks have the default
  // foreground, which no one sees.)
  std::string Text(int row) const {
    std::string text;
    if (row < 0 || row >= RowCount()) return text;
    std::size_t end = rows_[row].size();
    while (end > 0 && rows_[row][end - 1].glyph == " ") --end;
    for (std::size_t c = 0; c < end; ++c) text += rows_[row][c].glyph;
    return text;
  }

  // The attribute of the cell at column and row (both 0 from the top left):
  // foreground + 16 x background; -1 when the cell was not captured or has a
  // default colour.
  int AttrAt(int column, int row) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= static_cast<int>(rows_[row].size()))
      return -1;
    const Cell& c = rows_[row][column];
    if (c.foreground < 0 || c.background < 0) return -1;
    return c.foreground + 16 * c.background;
  }

  // The column of the first cell of `text` on the row, or -1.
  int ColumnOf(std::string_view text, int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    const std::vector<Cell>& cells = rows_[row];
    for (std::size_t start = 0; start < cells.size(); ++start) {
      std::size_t at = 0, column = start;
      while (column < cells.size() && at < text.size() &&
             text.substr(at, cells[column].glyph.size()) == cells[column].glyph) {
        at += cells[column].glyph.size();
        ++column;
      }
      if (at == text.size()) return static_cast<int>(start);
    }
    return -1;
  }

  // The attribute that every cell of the first `text` on the row shows:
  // -1 when the text is not there, -2 when its cells differ. A blank shows
  // only its background: its foreground is not compared (an erased cell
  // has the terminal's default one).
  int AttrOf(std::string_view text, int row) const {
    const int column = ColumnOf(text, row);
    if (column < 0) return -1;
    int attr = AttrAt(column, row);
    for (int c = column, at = 0; at < static_cast<int>(text.size()); ++c) {
      if (rows_[row][c].glyph != " ") {
        attr = AttrAt(c, row);
        break;
      }
      at += static_cast<int>(rows_[row][c].glyph.size());
    }
    for (int c = column, at = 0; at < static_cast<int>(text.size()); ++c) {
      const Cell& cell = rows_[row][c];
      const bool same =
          cell.glyph == " " ? attr >= 0 && cell.background == attr / 16 : AttrAt(c, row) == attr;
      if (!same) return -2;
      at += static_cast<int>(cell.glyph.size());
    }
    return attr;
  }

  // Whether every character of the first `text` on the row is underlined.
  bool Underlined(std::string_view text, int row) const {
    const int column = ColumnOf(text, row);
    if (column < 0) return false;
    for (int c = column, at = 0; at < static_cast<int>(text.size()); ++c) {
      const Cell& cell = rows_[row][c];
      if (cell.glyph != " " && !cell.underline) return false;
      at += static_cast<int>(cell.glyph.size());
    }
    return true;
  }

 private:
  std::vector<std::vector<Cell>> rows_;
};

std::string Hex(int attr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", attr);
  return attr < 0 ? std::to_string(attr) : text;
}

ScreenCells Grab(TmuxSession& s) { return ScreenCells(s.Capture(true)); }

// Waits until `text` on the row shows the attribute; says what it showed if not.
testing::AssertionResult ShowsAttr(TmuxSession& s, std::string_view text, int row, int attr) {
  int seen = -1;
  if (s.WaitUntil([&] { return (seen = Grab(s).AttrOf(text, row)) == attr; }, kWaitMs))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" on row " << row << " shows "
                                     << Hex(seen) << ", not " << Hex(attr) << "\n"
                                     << s.ScreenText();
}

// Waits until the row reads exactly `text`.
testing::AssertionResult ShowsRow(TmuxSession& s, int row, std::string_view text) {
  std::string seen;
  if (s.WaitUntil([&] { return (seen = Grab(s).Text(row)) == text; }, kWaitMs))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "row " << row << " reads \"" << seen << "\"\n"
                                     << s.ScreenText();
}

std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// Waits until the characters of `text` on the row are underlined.
testing::AssertionResult ShowsUnderlined(TmuxSession& s, std::string_view text, int row) {
  if (s.WaitUntil([&] { return Grab(s).Underlined(text, row); }, kWaitMs))
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "\"" << text << "\" on row " << row << " is not underlined\n"
         << s.ScreenText();
}

// Waits until the row begins with `text`.
testing::AssertionResult ShowsRowStart(TmuxSession& s, int row, std::string_view text) {
  std::string seen;
  if (s.WaitUntil([&] { return (seen = Grab(s).Text(row)).rfind(text, 0) == 0; }, kWaitMs))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "row " << row << " reads \"" << seen << "\"\n"
                                     << s.ScreenText();
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rows of `capture-pane -e` as the terminal draws them: the characters
// between ^N and ^O (the line-drawing set, which carries on from one row to
// the next) as the lines they stand for, the colour sequences left out.
std::vector<std::string> DrawnRows(const std::vector<std::string>& rowsWithEscapes) {
  static const std::pair<char, const char*> kLines[] = {
      {'j', "┘"}, {'k', "┐"}, {'l', "┌"}, {'m', "└"}, {'n', "┼"}, {'q', "─"},
      {'t', "├"}, {'u', "┤"}, {'v', "┴"}, {'w', "┬"}, {'x', "│"}, {'a', "▒"},
  };
  std::vector<std::string> drawn;
  bool lines = false;
  for (const std::string& row : rowsWithEscapes) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const char c = row[i];
      if (c == '\x0e' || c == '\x0f') {
        lines = c == '\x0e';
      } else if (c == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
        i = row.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
        if (i == std::string::npos) break;
      } else {
        const char* glyph = nullptr;
        for (const auto& [ch, line] : kLines)
          if (lines && ch == c) glyph = line;
        text += glyph != nullptr ? std::string(glyph) : std::string(1, c);
      }
    }
    drawn.push_back(std::move(text));
  }
  return drawn;
}

bool ScreenIsBlank(TmuxSession& s) {
  return s.ScreenText().find_first_not_of('\n') == std::string::npos;
}

// The main menu with both sample plays, as the reader draws it.
const char* const kMainMenu[] = {
    "                 Use the ARROW KEYS to Move and RETURN to select",
    "",
    "                          ╔═════ Plays Available ═════╗",
    "                          ║ Exit To DOS               ║",
    "                          ║ THE SILVER LANTERN        ║",
    "                          ║ THE KESTREL AND THE CROWN ║",
    "                          ║ How To Use The Program    ║",
    "                          ║ Change Colour             ║",
    "                          ╚═══════════════════════════╝",
};
constexpr int kExitRow = 3, kLanternRow = 4;

class ReaderE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "prreader-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = root_ / "plays";
    fs::create_directory(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  void CopySamplePlays() {
    for (const char* name : {"LANTERN.SCR", "KESTREL.SCR"})
      fs::copy_file(kSamplePlays / name, folder_ / name);
  }

  // Builds a play file from its source with scrtool, into the folder.
  void BuildPlay(const std::string& source, const std::string& fileName) {
    const fs::path sourcePath = root_ / (fileName + ".play");
    std::ofstream(sourcePath) << source;
    std::string out, err;
    ASSERT_EQ(
        RunCommand({kScrtool, "build", sourcePath.string(), "-o", (folder_ / fileName).string()},
                   out, err),
        0)
        << err;
  }

  // Starts the reader (or another program: argv) in the folder, with a trace
  // of the keys it decodes; `options` may add to its environment and to what
  // runs before it.
  std::unique_ptr<TmuxSession> StartReader(SessionOptions options = {},
                                           std::vector<std::string> argv = {kReader}) {
    options.directory = folder_.string();
    options.environment.insert(options.environment.begin(),
                               "PLAYREADER_KEYTRACE=" + Trace().string());
    options.before = "ulimit -c 0; " + options.before;
    auto s = std::make_unique<TmuxSession>(argv, options);
    EXPECT_TRUE(s->Started()) << s->Error();
    return s;
  }

  // Waits for the main menu with its highlight on "Exit To DOS".
  testing::AssertionResult ShowsMainMenu(TmuxSession& s) {
    if (!s.WaitForText("Plays Available", kWaitMs))
      return testing::AssertionFailure() << "no main menu\n" << s.ScreenText();
    return ShowsAttr(s, "Exit To DOS", kExitRow, kSelectedColour);
  }

  // Sends Esc alone and waits until the reader has taken it as a lone Esc,
  // so that the next key cannot join it into an Alt key.
  // From the main menu, THE SILVER LANTERN (in the menu's row `row`)
  // highlighted, then chosen.
  void ChooseLantern(TmuxSession& s, int row = kLanternRow) {
    ASSERT_TRUE(s.SendKeys({"Down"}));
    ASSERT_TRUE(ShowsAttr(s, "THE SILVER LANTERN", row, kSelectedColour));
    ASSERT_TRUE(s.SendKeys({"Enter"}));
  }

  // The end of a play that could not be opened: exit code 1, the terminal
  // restored, the message kept on the normal screen and the reason under it.
  void ExpectOpenFailureExit(TmuxSession& s, const std::string& message,
                             const std::string& reason) {
    EXPECT_EQ(s.WaitForExit(kWaitMs), 1);
    EXPECT_EQ(s.Display(kModes), kRestored);
    EXPECT_TRUE(ShowsRow(s, 0, message));
    EXPECT_TRUE(ShowsRow(s, 1, reason));
    EXPECT_TRUE(ShowsRow(s, 2, ""));
  }

  // From a scene of THE SILVER LANTERN: Esc to its topic list, Esc to the
  // main menu, and Esc there ("Exit To DOS") ends the reader with 0, the
  // terminal restored.
  void LeaveToTheShell(TmuxSession& s) {
    PressEscape(s);
    ASSERT_TRUE(ShowsAttr(s, " THE SILVER LANTERN-Quillmoor ", 0, kHeadingColour));
    PressEscape(s);
    ASSERT_TRUE(ShowsMainMenu(s));
    ASSERT_TRUE(s.SendKeys({"Escape"}));
    EXPECT_EQ(s.WaitForExit(kWaitMs), 0);
    EXPECT_EQ(s.Display(kModes), kRestored);
  }

  // From the main menu to the first page of "Act I, Scene 1" of the lantern.
  void ReadActOneSceneOne(TmuxSession& s) {
    ASSERT_TRUE(ShowsMainMenu(s));
    ASSERT_NO_FATAL_FAILURE(ChooseLantern(s));
    ASSERT_TRUE(s.SendKeys({"Down"}));
    ASSERT_TRUE(ShowsAttr(s, " Act I, Scene 1   ", 2, kSelectedColour));
    ASSERT_TRUE(s.SendKeys({"Enter"}));
    ASSERT_TRUE(ShowsAttr(s, " Act I, Scene 1 ", 0, kHeadingColour));
  }

  void PressEscape(TmuxSession& s) {
    const auto count = [&] {
      const std::string trace = ReadBytes(Trace());
      std::size_t n = 0;
      for (std::size_t at = trace.find("key 001B\n"); at != std::string::npos;
           at = trace.find("key 001B\n", at + 1))
        ++n;
      return n;
    };
    const std::size_t before = count();
    ASSERT_TRUE(s.SendKeys({"Escape"})) << s.Error();
    ASSERT_TRUE(s.WaitUntil([&] { return count() > before; }, kWaitMs))
        << "the reader did not take Esc\n"
        << ReadBytes(Trace());
  }

  fs::path Trace() const { return root_ / "keys.trace"; }
  std::string Config() const { return ReadBytes(folder_ / "Config.qlm"); }

  fs::path root_;
  fs::path folder_;
};

TEST_F(ReaderE2eTest, AWholeReadingFromTheMainMenuToExitToDos) {
  CopySamplePlays();
  auto s = StartReader();
  ASSERT_TRUE(ShowsMainMenu(*s));
  for (int r = 0; r < static_cast<int>(std::size(kMainMenu)); ++r)
    EXPECT_TRUE(ShowsRow(*s, r, kMainMenu[r]));
  EXPECT_TRUE(ShowsAttr(*s, "THE SILVER LANTERN", kLanternRow, kTextColour));
  EXPECT_TRUE(ShowsAttr(*s, " Plays Available ", 2, kHeadingColour));
  EXPECT_TRUE(ShowsAttr(*s, "Use the ARROW KEYS", 0, kHeadingColour));

  // The play: its topic list in the default frame, the first entry highlighted.
  ASSERT_NO_FATAL_FAILURE(ChooseLantern(*s));
  ASSERT_TRUE(ShowsAttr(*s, " THE SILVER LANTERN-Quillmoor ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsRow(
      *s, 1, "│ Cast & Prologue   Act II, Scene 1   Act III, Scene 1  Next Act/Scene   │"));
  EXPECT_TRUE(ShowsRow(
      *s, 0, "╒═════════════════════ THE SILVER LANTERN-Quillmoor ═════════════════════╕"));
  EXPECT_TRUE(ShowsAttr(*s, " Cast & Prologue  ", 1, kSelectedColour));
  EXPECT_TRUE(ShowsAttr(*s, " Act I, Scene 1   ", 2, kTextColour));

  // The first scene, two pages: the marks in the bottom frame say which way to go.
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 4, "│ THE PERSONS OF THE PLAY                                                      │"));
  EXPECT_TRUE(ShowsAttr(*s, " Cast & Prologue ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsRow(
      *s, 24, "╘══════════════════════════════════════════════════════════════════════ PgDn ══╛"));
  ASSERT_TRUE(s->SendKeys({"NPage"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ PROLOGUE                                                                     │"));
  EXPECT_TRUE(ShowsRow(
      *s, 24, "╘═════════════════════════════════════════════════════════════════ PgUp ═══════╛"));
  // The page's first glossary word is selected; the others are in their own colour.
  const int wordRow = 3, markRow = 5;
  EXPECT_TRUE(ShowsAttr(*s, "Mere Bell", wordRow, kSelectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "Fog-Marks", markRow, kUnselectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "Long Causeway", markRow, kUnselectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "a bell: the ", wordRow, kTextColour));

  // Right selects the next word, Left the one before, Right again.
  ASSERT_TRUE(s->SendKeys({"Right"}));
  ASSERT_TRUE(ShowsAttr(*s, "Fog-Marks", markRow, kSelectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "Mere Bell", wordRow, kUnselectedColour));
  ASSERT_TRUE(s->SendKeys({"Left"}));
  ASSERT_TRUE(ShowsAttr(*s, "Mere Bell", wordRow, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Right"}));
  ASSERT_TRUE(ShowsAttr(*s, "Fog-Marks", markRow, kSelectedColour));
  const std::vector<std::string> page = s->Capture();

  // Enter follows the word to its glossary entry; F1 comes back to the same
  // page with the same word selected.
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ FOG-MARKS                                                                    │"));
  EXPECT_TRUE(ShowsAttr(*s, " Fog-Marks ", 0, kHeadingColour));
  ASSERT_TRUE(s->SendKeys({"F1"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ PROLOGUE                                                                     │"));
  EXPECT_TRUE(ShowsAttr(*s, "Fog-Marks", markRow, kSelectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "Mere Bell", wordRow, kUnselectedColour));
  EXPECT_TRUE(s->WaitUntil([&] { return s->Capture() == page; }, kWaitMs)) << s->ScreenText();

  // Esc: the topic list again. Its next-scene entry shows the scene after
  // the one read last (Cast & Prologue, topic 1): Act I, Scene 1.
  PressEscape(*s);
  ASSERT_TRUE(ShowsAttr(*s, " THE SILVER LANTERN-Quillmoor ", 0, kHeadingColour));
  ASSERT_TRUE(s->SendKeys({"Right", "Right", "Right"}));
  ASSERT_TRUE(ShowsAttr(*s, " Next Act/Scene   ", 1, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ ACT I, SCENE 1                                                               │"));
  EXPECT_TRUE(ShowsAttr(*s, " Act I, Scene 1 ", 0, kHeadingColour));

  // Esc, Esc: back to the main menu, highlight on "Exit To DOS" again; Esc
  // there leaves with 0 on a cleared screen.
  ASSERT_NO_FATAL_FAILURE(LeaveToTheShell(*s));
  EXPECT_TRUE(s->WaitUntil([&] { return ScreenIsBlank(*s); }, kWaitMs)) << s->ScreenText();
}

TEST_F(ReaderE2eTest, ColourEditorSavesOnAltF1AndLeavesOnAltF2) {
  CopySamplePlays();
  const int changeColourRow = 7;
  // From the main menu (highlight on "Exit To DOS") to the editor: Up wraps
  // round to "Change Colour".
  const auto openEditor = [&](TmuxSession& s, int textAttr) {
    ASSERT_TRUE(ShowsMainMenu(s));
    ASSERT_TRUE(s.SendKeys({"Up"}));
    ASSERT_TRUE(ShowsAttr(s, "Change Colour", changeColourRow, kSelectedColour));
    ASSERT_TRUE(s.SendKeys({"Enter"}));
    ASSERT_TRUE(s.WaitForText("Alt+F2 to EXIT WITHOUT SAVING", kWaitMs)) << s.ScreenText();
    ASSERT_TRUE(ShowsAttr(s, "This is Text.", 11, textAttr));
  };
  // The entries of the menu that are not highlighted are in the text colour.
  const auto menuTextIs = [&](TmuxSession& s, int textAttr) {
    ASSERT_TRUE(ShowsMainMenu(s));
    EXPECT_TRUE(ShowsAttr(s, " THE SILVER LANTERN        ", kLanternRow, textAttr));
    EXPECT_TRUE(ShowsAttr(s, " Change Colour             ", changeColourRow, textAttr));
  };

  auto s = StartReader();
  // F1: the text background one step on, from black to blue; Alt+F1 saves.
  openEditor(*s, kTextColour);
  ASSERT_TRUE(s->SendKeys({"F1"}));
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x13));
  ASSERT_TRUE(s->SendKeys({"M-F1"}));
  menuTextIs(*s, 0x13);  // blue behind the entries
  EXPECT_EQ(Config(), "\x13\x0E\x2E\x1E\x0B");

  // Alt+F2 leaves without saving, whatever was changed.
  openEditor(*s, 0x13);
  ASSERT_TRUE(s->SendKeys({"F1", "F2", "F10"}));
  ASSERT_TRUE(ShowsAttr(*s, "UnSelected  Word.", 15, 0x0C));
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x24));
  ASSERT_TRUE(s->SendKeys({"M-F2"}));
  menuTextIs(*s, 0x13);
  EXPECT_EQ(Config(), "\x13\x0E\x2E\x1E\x0B");

  // Where the terminal takes Alt+F1 and Alt+F2 for itself: Esc, then F2
  // leaves, and Esc, then F1 saves. Esc alone leaves nothing.
  openEditor(*s, 0x13);
  ASSERT_TRUE(s->SendKeys({"F1"}));
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x23));
  PressEscape(*s);
  ASSERT_TRUE(s->SendKeys({"F2"}));
  menuTextIs(*s, 0x13);
  EXPECT_EQ(Config(), "\x13\x0E\x2E\x1E\x0B");

  openEditor(*s, 0x13);
  ASSERT_TRUE(
      s->SendKeys({"F1", "C-c", "q", "Enter"}));  // keys that are not function keys do nothing
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x23));
  PressEscape(*s);
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x23));
  ASSERT_TRUE(s->SendKeys({"F1"}));
  menuTextIs(*s, 0x23);  // green behind the entries
  EXPECT_EQ(Config(), "\x23\x0E\x2E\x1E\x0B");
  ASSERT_TRUE(s->SendKeys({"Escape"}));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);

  // The next run starts with the saved colours.
  auto next = StartReader();
  menuTextIs(*next, 0x23);
  ASSERT_TRUE(next->SendKeys({"Escape"}));
  EXPECT_EQ(next->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(Config(), "\x23\x0E\x2E\x1E\x0B");
}

TEST_F(ReaderE2eTest, InstructionsLeaveDoubleFramesForThePlaysOpenedAfter) {
  fs::copy_file(kSamplePlays / "LANTERN.SCR", folder_ / "LANTERN.SCR");
  // Menu rows with the one play: Exit To DOS, the play, How To Use The
  // Program, Change Colour.
  const int playRow = 4, howToRow = 5;
  auto s = StartReader();
  ASSERT_TRUE(ShowsMainMenu(*s));
  EXPECT_TRUE(ShowsRow(*s, howToRow, "                          ║ How To Use The Program ║"));

  // Before the instructions: the topic list and the viewer in the default frame.
  ASSERT_NO_FATAL_FAILURE(ChooseLantern(*s, playRow));
  ASSERT_TRUE(ShowsAttr(*s, " THE SILVER LANTERN-Quillmoor ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsRow(
      *s, 0, "╒═════════════════════ THE SILVER LANTERN-Quillmoor ═════════════════════╕"));
  EXPECT_TRUE(ShowsRow(
      *s, 5, "╘════════════════════════════════════════════════════════════════════════╛"));
  PressEscape(*s);

  // The instructions, over the whole screen in a double frame.
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Up", "Up"}));
  ASSERT_TRUE(ShowsAttr(*s, "How To Use The Program", howToRow, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 0, "╔═════════════════════════════ Using the Program.══════════════════════════════╗"));
  EXPECT_TRUE(ShowsRow(
      *s, 2, "║    *   Using the arrow keys highlight the act and scene you wish to view.    ║"));
  EXPECT_TRUE(ShowsRow(
      *s, 22, "║                           PRESS ANY KEY TO CONTINUE.                         ║"));
  EXPECT_TRUE(ShowsRow(
      *s, 24, "╚══════════════════════════════════════════════════════════════════════════════╝"));
  EXPECT_TRUE(ShowsAttr(*s, " Using the Program.", 0, kHeadingColour));
  EXPECT_TRUE(ShowsAttr(*s, "╔═════", 0, kFrameColour));
  EXPECT_TRUE(ShowsAttr(*s, "*   Press the [Enter] key to select the item.", 7, kTextColour));
  EXPECT_TRUE(s->WaitUntil([&] { return s->Display("#{cursor_flag}") == "0"; }, kWaitMs));

  // Any key, an extended one too, brings the menu back on a cleared screen.
  ASSERT_TRUE(s->SendKeys({"F5"}));
  ASSERT_TRUE(ShowsMainMenu(*s));
  EXPECT_TRUE(
      s->WaitUntil([&] { return s->Capture().size() == 25 && s->Capture()[24].empty(); }, kWaitMs))
      << s->ScreenText();

  // After the instructions: the topic list and the viewer in double lines.
  ASSERT_NO_FATAL_FAILURE(ChooseLantern(*s, playRow));
  ASSERT_TRUE(ShowsRow(
      *s, 0, "╔═════════════════════ THE SILVER LANTERN-Quillmoor ═════════════════════╗"));
  EXPECT_TRUE(ShowsRow(
      *s, 5, "╚════════════════════════════════════════════════════════════════════════╝"));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 0, "╔══════════════════════════════ Cast & Prologue ═══════════════════════════════╗"));
  EXPECT_TRUE(ShowsRow(
      *s, 24, "╚══════════════════════════════════════════════════════════════════════ PgDn ══╝"));
  ASSERT_NO_FATAL_FAILURE(LeaveToTheShell(*s));
}

// A failure's message stays on the normal screen; below it, once the
// terminal is restored, its reason in words from stderr.
TEST_F(ReaderE2eTest, EndsWithAMessageLeftOnTheNormalScreen) {
  {
    SCOPED_TRACE("no play file of the catalogue");
    // A play file under a name the catalogue does not know does not count.
    fs::copy_file(kSamplePlays / "LANTERN.SCR", folder_ / "OTHER.SCR");
    auto s = StartReader();
    EXPECT_EQ(s->WaitForExit(kWaitMs), 1);
    EXPECT_EQ(s->Display(kModes), kRestored);
    EXPECT_TRUE(ShowsRow(*s, 0, "!!!! No .SCR (Play) files were found ...."));
    EXPECT_TRUE(ShowsRow(*s, 1, ""));
    EXPECT_TRUE(
        ShowsRow(*s, 2, "The program file and the .SCR files must be in the same directory"));
    // Then the reason on stderr (with the installed sample plays, if any).
    const std::string reason = "playreader: no play file of the catalogue in " +
                               fs::canonical(folder_).string() +
                               " (its names: CATALOGUE in playreader(1); playreader FILE.SCR "
                               "opens any play file)";
    // The reason wraps at the terminal's width; nothing follows it.
    const ScreenCells cells = Grab(*s);
    std::string shown;
    int row = 3;
    for (; row < 25 && !cells.Text(row).empty(); ++row) shown += cells.Text(row);
    EXPECT_EQ(shown.substr(0, reason.size()), reason) << s->ScreenText();
    EXPECT_EQ(row, 3 + static_cast<int>((shown.size() + 79) / 80)) << s->ScreenText();
    fs::remove(folder_ / "OTHER.SCR");
  }
  {
    SCOPED_TRACE("a catalogue file that is not a play file");
    // A real play whose identification has been damaged.
    BuildPlay("@list 1\n@topic 1 Scene 1\nA line of the play.\n", "LANTERN.SCR");
    std::string bytes = ReadBytes(folder_ / "LANTERN.SCR");
    ASSERT_GE(bytes.size(), 28u);
    ASSERT_EQ(bytes.substr(0, 4), "TPH2");
    bytes[3] = '3';
    std::ofstream(folder_ / "LANTERN.SCR", std::ios::binary | std::ios::trunc) << bytes;

    auto s = StartReader();
    ASSERT_TRUE(ShowsMainMenu(*s));
    ASSERT_NO_FATAL_FAILURE(ChooseLantern(*s));
    ExpectOpenFailureExit(*s, "!!!! Error - 106",
                          "playreader: LANTERN.SCR: not a play file (error 106)");
  }
}

TEST_F(ReaderE2eTest, ScrtoolViewShowsAFileOutsideTheCatalogueInTheReadersScreens) {
  BuildPlay(
      "@list 1 2 3 400\n"
      "@topic 1 Scene One\nThe first scene.\n"
      "@topic 2 Scene Two\nThe second scene.\n"
      "@topic 3 Scene Three\nThe third scene.\n"
      "@name 400 Next Act/Scene\n",
      "draft_play.scr");
  // Next Act/Scene from the topic list; the viewer shows the scene's name.
  auto next = [&](TmuxSession& s, const std::string& header, const std::string& scene) {
    ASSERT_TRUE(s.SendKeys({"End"}));
    ASSERT_TRUE(ShowsAttr(s, " Next Act/Scene ", 1, kSelectedColour));
    ASSERT_TRUE(s.SendKeys({"Enter"}));
    ASSERT_TRUE(ShowsAttr(s, " " + scene + " ", 0, kHeadingColour));
    PressEscape(s);
    ASSERT_TRUE(ShowsAttr(s, header, 0, kHeadingColour));
  };
  {
    SCOPED_TRACE("the title from the file name, the last scene from the topic list");
    auto s = StartReader({}, {kScrtool, "view", "draft_play.scr"});
    const std::string header = " DRAFT_PLAY-Quillmoor ";
    ASSERT_TRUE(ShowsAttr(*s, header, 0, kHeadingColour));
    EXPECT_TRUE(ShowsAttr(*s, " Scene One  ", 1, kSelectedColour));
    for (const char* scene : {"Scene One", "Scene Two", "Scene Three", "Scene Three"})
      next(*s, header, scene);
    PressEscape(*s);  // Esc in the topic list ends the preview
    EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
    EXPECT_EQ(s->Display(kModes), kRestored);
  }
  {
    SCOPED_TRACE("--title and --last");
    auto s = StartReader(
        {}, {kScrtool, "view", "draft_play.scr", "--title", "Ein Entwurf", "--last", "1"});
    const std::string header = " Ein Entwurf-Quillmoor ";
    ASSERT_TRUE(ShowsAttr(*s, header, 0, kHeadingColour));
    next(*s, header, "Scene One");
    next(*s, header, "Scene One");
    PressEscape(*s);
    EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
    EXPECT_EQ(s->Display(kModes), kRestored);
  }
}

// A play file by name, from a folder of its own: its topic list under its
// title at once, a scene, and Esc Esc out with 0; a file that is not there
// ends the program as a catalogue play's does.
TEST_F(ReaderE2eTest, APlayFileOpensByName) {
  fs::create_directory(root_ / "drafts");
  fs::create_directory(folder_ / "drafts");
  BuildPlay(
      "@list 1 2 400\n"
      "@topic 1 Scene One\nThe first scene.\n"
      "@topic 2 Scene Two\nThe second scene.\n"
      "@name 400 Next Act/Scene\n",
      "drafts/my_new_play.scr");
  {
    SCOPED_TRACE("the play");
    auto s = StartReader({}, {kReader, "drafts/my_new_play.scr"});
    ASSERT_TRUE(ShowsAttr(*s, " MY NEW PLAY ", 0, kHeadingColour));
    EXPECT_TRUE(ShowsAttr(*s, " Scene One  ", 1, kSelectedColour));
    ASSERT_TRUE(s->SendKeys({"Enter"}));
    ASSERT_TRUE(ShowsAttr(*s, " Scene One ", 0, kHeadingColour));
    EXPECT_TRUE(ShowsAttr(*s, "The first scene.", 1, kTextColour));
    PressEscape(*s);
    ASSERT_TRUE(ShowsAttr(*s, " MY NEW PLAY ", 0, kHeadingColour));
    PressEscape(*s);
    EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
    EXPECT_EQ(s->Display(kModes), kRestored);
    EXPECT_TRUE(ScreenIsBlank(*s)) << s->ScreenText();
  }
  {
    SCOPED_TRACE("a file that is not there");
    auto s = StartReader({}, {kReader, "drafts/none.scr"});
    ExpectOpenFailureExit(*s, "!!!! ERROR - drafts/none.scr file not found",
                          "playreader: drafts/none.scr: file not found (error 2)");
  }
  {
    // Not in the folder (which holds no play), named without a folder: the
    // build's sample plays have it, in any letter case.
    SCOPED_TRACE("a sample play by its name alone");
    auto s = StartReader({}, {kReader, "kestrel.scr"});
    ASSERT_TRUE(ShowsAttr(*s, " KESTREL ", 0, kHeadingColour));
    PressEscape(*s);
    EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  }
  {
    SCOPED_TRACE("a name the samples lack either");
    auto s = StartReader({}, {kReader, "none.scr"});
    ExpectOpenFailureExit(*s, "!!!! ERROR - none.scr file not found",
                          "playreader: none.scr: file not found (error 2)");
  }
}

// In a locale whose character set is not UTF-8 the reader runs and ends
// as in any other, with nothing left over for the leak checker of a
// sanitizer build to report (it would end the run with its own status).
TEST_F(ReaderE2eTest, ALocaleOfAnotherCharacterSetEndsCleanly) {
  const std::optional<std::vector<std::string>> locale = Latin1Locale(root_.string());
  if (!locale) GTEST_SKIP() << "no ISO-8859-1 locale can be compiled here (localedef, locales)";
  CopySamplePlays();
  SessionOptions options;
  options.environment = *locale;
  auto s = StartReader(options);
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Escape"}));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
}

// A play whose topic list cannot be shown, opened by name in the reader and
// in scrtool's preview: each ends at once with 1, the terminal restored, and
// the reason on stderr (wrapped at the terminal's width), nothing after it;
// only Esc in the topic list ends with 0.
TEST_F(ReaderE2eTest, APlayWhoseTopicListCannotBeShownEndsAtOnceWithOneAndWhy) {
  BuildPlay("@list 1\n@topic 1 One\nA line.\n", "built.scr");
  const std::string built = ReadBytes(folder_ / "built.scr");
  ASSERT_GE(built.size(), 28u);
  // No entry offered: listCount 0.
  std::string none = built;
  none[8] = none[9] = '\0';
  // A 28-byte file whose header claims 65,535 topics: a name table of
  // 65,535 slots.
  std::string most = built.substr(0, 28);
  most[4] = most[5] = '\xFF';
  const int nameSize = static_cast<unsigned char>(built[10]);
  const struct {
    std::string file, bytes, reason;
  } kCases[] = {
      {"none.scr", none, "the play offers no topic list"},
      {"most.scr", most,
       "its topic list cannot be shown: the name table of " + std::to_string(65535 * nameSize) +
           " bytes is larger than 65535"},
  };
  for (const auto& c : kCases) {
    std::ofstream(folder_ / c.file, std::ios::binary | std::ios::trunc) << c.bytes;
    for (const std::string& program : {kReader, kScrtool}) {
      SCOPED_TRACE(program + " " + c.file);
      auto s =
          StartReader({}, program == kReader ? std::vector<std::string>{kReader, c.file}
                                             : std::vector<std::string>{kScrtool, "view", c.file});
      EXPECT_EQ(s->WaitForExit(kWaitMs), 1);
      EXPECT_EQ(s->Display(kModes), kRestored);
      const std::string line = "playreader: " + c.file + ": " + c.reason;
      const int rows = static_cast<int>((line.size() + 79) / 80);
      std::string shown;
      const ScreenCells cells = Grab(*s);
      for (int row = 0; row < rows; ++row) shown += cells.Text(row);
      EXPECT_EQ(shown, line) << s->ScreenText();
      EXPECT_EQ(cells.Text(rows), "") << s->ScreenText();
    }
  }
}

// The sample script as the build imports it (SALT_ROAD.SCR), opened by
// name: its scenes in the topic list, a scene's page under its heading,
// then from the characters' topic to a character and on to a scene where
// they speak, and Esc out with 0.
TEST_F(ReaderE2eTest, AnImportedScriptReadsFromItsCharactersToTheirScenes) {
  fs::copy_file(kSamplePlays / "SALT_ROAD.SCR", folder_ / "SALT_ROAD.SCR");
  auto s = StartReader({}, {kReader, "SALT_ROAD.SCR"});
  const auto showsList = [&] {
    ASSERT_TRUE(ShowsAttr(*s, " THE SALT ROAD ", 0, kHeadingColour));
    EXPECT_TRUE(ShowsRow(
        *s, 1, "│ Opening            I.3 Post, dusk     Title Page                             │"));
    EXPECT_TRUE(ShowsRow(
        *s, 2, "│ I.1 Quay, dawn     II.4 House, night  Characters                             │"));
    EXPECT_TRUE(ShowsRow(
        *s, 3, "│ I.2 House, morning II.5 Quay, morning Next Act/Scene                         │"));
    EXPECT_TRUE(ShowsAttr(*s, " Opening ", 1, kSelectedColour));
  };
  ASSERT_NO_FATAL_FAILURE(showsList());

  // A scene: its name on the top frame line, its heading the page's first line.
  ASSERT_TRUE(s->SendKeys({"Down", "Down"}));
  ASSERT_TRUE(ShowsAttr(*s, "I.2 House, morning", 3, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ SCENE 2. THE BOILING HOUSE, LATER THE SAME MORNING                           │"));
  EXPECT_TRUE(ShowsAttr(*s, " I.2 House, morning ", 0, kHeadingColour));
  PressEscape(*s);
  ASSERT_NO_FATAL_FAILURE(showsList());

  // The characters, the first selected; Down twice selects the third, KIT,
  // and Enter follows it to KIT's topic.
  ASSERT_TRUE(s->SendKeys({"Right", "Right", "Down"}));
  ASSERT_TRUE(ShowsAttr(*s, " Characters ", 2, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " Characters ", 0, kHeadingColour));
  ASSERT_TRUE(ShowsAttr(*s, "MARET", 5, kSelectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "KIT", 7, kUnselectedColour));
  ASSERT_TRUE(s->SendKeys({"Down", "Down"}));
  ASSERT_TRUE(ShowsAttr(*s, "KIT", 7, kSelectedColour));
  EXPECT_TRUE(ShowsAttr(*s, "MARET", 5, kUnselectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " KIT ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsRow(
      *s, 3, "│ 23 speeches in 5 scenes:                                                     │"));

  // KIT's scenes, the first selected; Right twice selects the third, and
  // Enter shows that scene.
  const std::string dusk = "I.3 Post, dusk";
  ASSERT_TRUE(ShowsAttr(*s, "I.1 Quay, dawn", 5, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Right", "Right"}));
  ASSERT_TRUE(ShowsAttr(*s, dusk, 7, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ SCENE 3. THE SALT ROAD, AT THE SEVENTH POST, DUSK                            │"));
  EXPECT_TRUE(ShowsAttr(*s, " " + dusk + " ", 0, kHeadingColour));

  // Esc: the topic list; Esc there ends the program with 0.
  PressEscape(*s);
  ASSERT_NO_FATAL_FAILURE(showsList());
  PressEscape(*s);
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);
}

// A script imported with scrtool opens under its title page's Title, not
// its file's name.
TEST_F(ReaderE2eTest, AnImportedScriptIsHeadedByItsTitle) {
  const fs::path script = root_ / "ledger.fountain";
  std::ofstream(script) << "Title: The Ledger of Gulls\nAuthor: The company\n\n"
                           "INT. HALL - NIGHT\n\nBRAM\nThe gulls are counted.\n";
  std::string out, err;
  ASSERT_EQ(
      RunCommand({kScrtool, "import", script.string(), "-o", (folder_ / "ledger.SCR").string()},
                 out, err),
      0)
      << err;
  auto s = StartReader({}, {kReader, "ledger.SCR"});
  ASSERT_TRUE(ShowsAttr(*s, " THE LEDGER OF GULLS ", 0, kHeadingColour));
  PressEscape(*s);
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);
}

// FIFOs where the files should be: nothing waits on them. Config.qlm is
// taken for a damaged file, its reason kept for the end; the play cannot be
// opened, which ends the program with 1 and the two reasons.
TEST_F(ReaderE2eTest, FifosNeverBlockTheReader) {
  fs::copy_file(kSamplePlays / "KESTREL.SCR", folder_ / "KESTREL.SCR");
  if (mkfifo((folder_ / "LANTERN.SCR").c_str(), 0644) != 0 ||
      mkfifo((folder_ / "Config.qlm").c_str(), 0644) != 0)
    GTEST_SKIP() << "no FIFO can be made in " << folder_;
  auto s = StartReader();
  ASSERT_TRUE(s->WaitForText("The CONFIG.QLM file is an incorrect format.", kWaitMs))
      << s->ScreenText();
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(ShowsRow(*s, kLanternRow, kMainMenu[kLanternRow]));
  ASSERT_NO_FATAL_FAILURE(ChooseLantern(*s));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 1);
  EXPECT_EQ(s->Display(kModes), kRestored);
  EXPECT_TRUE(ShowsRow(*s, 0, "!!!! Error - 5"));
  EXPECT_TRUE(
      ShowsRow(*s, 1, "playreader: Config.qlm: could not be read: is a FIFO, not a regular file"));
  EXPECT_TRUE(ShowsRow(*s, 2, "playreader: LANTERN.SCR: is a FIFO, not a regular file (error 5)"));
  EXPECT_TRUE(ShowsRow(*s, 3, ""));
  EXPECT_EQ(fs::status(folder_ / "Config.qlm").type(), fs::file_type::fifo);
}

// A FIFO named as the key trace: refused by its kind, without waiting for a
// reader of it, in one line on standard error before the screen is taken;
// the reader runs on with its keys untraced.
TEST_F(ReaderE2eTest, AKeyTraceFifoIsRefusedWithoutBlocking) {
  CopySamplePlays();
  if (mkfifo((folder_ / "keys.fifo").c_str(), 0600) != 0)
    GTEST_SKIP() << "no FIFO can be made in " << folder_;
  SessionOptions options;
  options.environment = {"PLAYREADER_KEYTRACE=keys.fifo"};  // after the fixture's trace: it wins
  auto s = StartReader(options);
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Escape"}));  // "Exit To DOS"
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);
  // Left on the normal screen, wrapped at the width, above the kept screen.
  const std::string line =
      "playreader: PLAYREADER_KEYTRACE: keys.fifo: is a FIFO, not a regular file; the keys are "
      "not traced";
  const ScreenCells cells = Grab(*s);
  EXPECT_EQ(cells.Text(0) + cells.Text(1), line) << s->ScreenText();
  EXPECT_EQ(fs::status(folder_ / "keys.fifo").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(Trace()));
}

// Under a file size limit of 0 the save's write fails instead of the limit's
// signal ending the program: it ends with the error code (EFBIG), the
// terminal restored, nothing of its screen left but the reason, and the old
// file whole with no new file beside it.
TEST_F(ReaderE2eTest, SavingPastTheFileSizeLimitEndsWithTheErrorCode) {
  CopySamplePlays();
  std::ofstream(folder_ / "Config.qlm", std::ios::binary) << "\x03\x0E\x2E\x1E\x0B";
  SessionOptions options;
  options.directory = folder_.string();
  options.before = "ulimit -c 0";
  // The limit for the reader alone: the wrapper still writes its status file.
  TmuxSession s({"sh", "-c", "ulimit -f 0 && exec \"$0\"", kReader}, options);
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(ShowsMainMenu(s));
  ASSERT_TRUE(s.SendKeys({"Up", "Enter"}));
  ASSERT_TRUE(s.WaitForText("Alt+F2 to EXIT WITHOUT SAVING", kWaitMs)) << s.ScreenText();
  ASSERT_TRUE(s.SendKeys({"F1"}));
  ASSERT_TRUE(ShowsAttr(s, "This is Text.", 11, 0x13));
  ASSERT_TRUE(s.SendKeys({"M-F1"}));
  EXPECT_EQ(s.WaitForExit(kWaitMs), EFBIG);
  EXPECT_EQ(s.Display(kModes), kRestored);
  EXPECT_TRUE(ShowsRow(s, 0, "playreader: Config.qlm: could not be written: File too large"));
  EXPECT_TRUE(ShowsRow(s, 1, ""));
  EXPECT_EQ(Config(), "\x03\x0E\x2E\x1E\x0B");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Config.qlm", "KESTREL.SCR", "LANTERN.SCR"}));
}

// A Config.qlm link that another user planted in a folder of theirs, leading
// to a file of the superuser's: the load shows the damaged-file message, the
// save its error screen, the file keeps its bytes, and both reasons, naming
// the link's owner, follow on standard error after "Exit To DOS".
TEST_F(ReaderE2eTest, ALinkAnotherUserPlantedIsNeitherReadNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "not the superuser: no link of another user can be made";
  const passwd* nobody = getpwnam("nobody");
  const uid_t other = nobody != nullptr ? nobody->pw_uid : 65534;
  const gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
  CopySamplePlays();
  const std::string theirs = "\x13\x0E\x2E\x1E\x0B" + std::string(91, 'r');
  std::ofstream(root_ / "rootfile", std::ios::binary) << theirs;
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
  ASSERT_EQ(chown(folder_.c_str(), other, group), 0);
  const std::string link = (folder_ / "Config.qlm").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(other) != 0) _exit(2);
    _exit(symlink("../rootfile", link.c_str()) == 0 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the link was not made";

  auto s = StartReader();
  ASSERT_TRUE(s->WaitForText("The CONFIG.QLM file is an incorrect format.", kWaitMs))
      << s->ScreenText();
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Up", "Enter"}));
  ASSERT_TRUE(s->WaitForText("Alt+F2 to EXIT WITHOUT SAVING", kWaitMs)) << s->ScreenText();
  ASSERT_TRUE(s->SendKeys({"F1"}));
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x13));
  ASSERT_TRUE(s->SendKeys({"M-F1"}));
  ASSERT_TRUE(s->WaitForText("Error -- Can not write CONFIG file !!!! --", kWaitMs))
      << s->ScreenText();
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);
  // Each line is longer than the terminal is wide: its start, and the
  // owner's id, which comes before the wrap.
  const std::string owner = "is a symbolic link of user " + std::to_string(other);
  const std::string text = s->ScreenText();
  EXPECT_NE(text.find("playreader: Config.qlm: could not be read: " + owner), std::string::npos)
      << text;
  EXPECT_NE(text.find("playreader: Config.qlm: could not be saved: " + owner), std::string::npos)
      << text;
  EXPECT_EQ(ReadBytes(root_ / "rootfile"), theirs);
  EXPECT_EQ(fs::read_symlink(folder_ / "Config.qlm"), "../rootfile");
}

TEST_F(ReaderE2eTest, CtrlCNeverEndsTheReaderAndSigtermGivesTheTerminalBack) {
  CopySamplePlays();
  auto s = StartReader();
  ASSERT_TRUE(ShowsMainMenu(*s));
  EXPECT_EQ(s->Display("#{alternate_on} #{mouse_any_flag}"), "1 0");
  // Ctrl+C is a key like any other: each one is followed by a key whose
  // effect shows that the reader is still there and took both.
  // The main menu: Ctrl+C moves nothing.
  ASSERT_TRUE(s->SendKeys({"C-c", "Down"}));
  ASSERT_TRUE(ShowsAttr(*s, "THE SILVER LANTERN", kLanternRow, kSelectedColour));
  // The topic list: Ctrl+C is a page down there, to the foot of the column.
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " Cast & Prologue  ", 1, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"C-c", "Right"}));
  ASSERT_TRUE(ShowsAttr(*s, " Act II, Scene 4  ", 4, kSelectedColour));
  // The viewer: Ctrl+C is the next page.
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 1, "│ ACT II, SCENE 4                                                              │"));
  ASSERT_TRUE(s->SendKeys({"C-c"}));
  ASSERT_TRUE(ShowsRow(
      *s, 24, "╘═════════════════════════════════════════════════════════════════ PgUp/PgDn ══╛"));
  PressEscape(*s);  // the topic list, its highlight on the first entry again
  ASSERT_TRUE(ShowsAttr(*s, " Cast & Prologue  ", 1, kSelectedColour));
  PressEscape(*s);
  // The colour editor: Ctrl+C changes nothing; F1 still works after it.
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Up", "Enter"}));
  ASSERT_TRUE(s->WaitForText("Alt+F2 to EXIT WITHOUT SAVING", kWaitMs)) << s->ScreenText();
  ASSERT_TRUE(s->SendKeys({"C-c", "F1"}));
  ASSERT_TRUE(ShowsAttr(*s, "This is Text.", 11, 0x13));
  ASSERT_TRUE(s->SendKeys({"M-F2"}));
  ASSERT_TRUE(ShowsMainMenu(*s));
  EXPECT_FALSE(fs::exists(folder_ / "Config.qlm"));

  // SIGTERM in the middle of a scene: the terminal comes back as it was.
  ASSERT_TRUE(s->SendKeys({"Down", "Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " Cast & Prologue  ", 1, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRow(
      *s, 4, "│ THE PERSONS OF THE PLAY                                                      │"));
  ASSERT_TRUE(s->Signal(SIGTERM));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 128 + SIGTERM);
  EXPECT_EQ(s->Display(kModes), kRestored);
  // Nothing of the reader's is left; the shell running it notes the signal.
  EXPECT_TRUE(s->WaitUntil(
      [&] {
        for (const std::string& row : s->Capture())
          if (!row.empty() && row != "Terminated") return false;
        return true;
      },
      kWaitMs))
      << s->ScreenText();
}

TEST_F(ReaderE2eTest, RefusesATerminalWithoutCursorMovesAndLeavesItAlone) {
  CopySamplePlays();
  struct Case {
    const char* before;
    const char* environment;
    const char* line;
  };
  const Case kCases[] = {
      {"unset TERM", "", "playreader: needs a full-screen terminal, but TERM is not set"},
      {"", "TERM=", "playreader: needs a full-screen terminal, but TERM is empty"},
      {"", "TERM=dumb", "playreader: needs a full-screen terminal, but TERM is \"dumb\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const fs::path output = root_ / "output";
    fs::remove(output);
    SessionOptions options;
    options.before = c.before;
    if (*c.environment != '\0') options.environment = {c.environment};
    options.outputFile = output.string();
    auto s = StartReader(options);
    EXPECT_EQ(s->WaitForExit(kWaitMs), 64);
    // The line on standard error is all that reached the terminal.
    const std::string expected = std::string(c.line) + "\r\n";
    EXPECT_TRUE(s->WaitUntil([&] { return ReadBytes(output) == expected; }, kWaitMs))
        << testing::PrintToString(ReadBytes(output));
  }
}

TEST_F(ReaderE2eTest, WithoutAUtf8LocaleDrawsLinesWithTheLineDrawingSetAndNoOtherByte) {
  CopySamplePlays();
  const fs::path output = root_ / "output";
  SessionOptions options;
  options.environment = {"LC_ALL=C"};
  options.outputFile = output.string();
  auto s = StartReader(options);
  ASSERT_TRUE(ShowsMainMenu(*s));
  const auto showsDrawn = [&](int row, const std::string& text) {
    std::string seen;
    if (s->WaitUntil(
            [&] {
              const std::vector<std::string> rows = DrawnRows(s->Capture(true));
              seen = row < static_cast<int>(rows.size()) ? rows[row] : "";
              return seen == text;
            },
            kWaitMs))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "row " << row << " draws \"" << seen << "\"\n"
                                       << s->ScreenText(true);
  };
  // Double lines are drawn as single ones.
  EXPECT_TRUE(showsDrawn(2, "                          ┌───── Plays Available ─────┐"));
  EXPECT_TRUE(showsDrawn(3, "                          │ Exit To DOS               │"));
  EXPECT_TRUE(showsDrawn(8, "                          └───────────────────────────┘"));
  EXPECT_TRUE(ShowsAttr(*s, " Plays Available ", 2, kHeadingColour));

  ASSERT_TRUE(s->SendKeys({"Down", "Enter"}));
  EXPECT_TRUE(
      showsDrawn(0, "┌───────────────────── THE SILVER LANTERN-Quillmoor ─────────────────────┐"));
  EXPECT_TRUE(
      showsDrawn(1, "│ Cast & Prologue   Act II, Scene 1   Act III, Scene 1  Next Act/Scene   │"));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  EXPECT_TRUE(showsDrawn(
      24, "└────────────────────────────────────────────────────────────────────── PgDn ──┘"));
  ASSERT_TRUE(s->SendKeys({"NPage"}));
  EXPECT_TRUE(showsDrawn(
      24, "└───────────────────────────────────────────────────────────────── PgUp ───────┘"));

  PressEscape(*s);
  PressEscape(*s);
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Escape"}));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);

  // Everything the reader sent: no byte above 0x7F, and ASCII in effect at the end.
  const std::string restored = "\x1b[?1049l";
  ASSERT_TRUE(s->WaitUntil([&] { return ReadBytes(output).ends_with(restored); }, kWaitMs));
  const std::string bytes = ReadBytes(output);
  std::size_t high = 0;
  for (char c : bytes) high += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
  EXPECT_EQ(high, 0u);
  const std::size_t lines = bytes.rfind("\x1b(0");
  ASSERT_NE(lines, std::string::npos);
  EXPECT_NE(bytes.find("\x1b(B", lines), std::string::npos);
}

TEST_F(ReaderE2eTest, ATooSmallWindowShowsWhatFitsWithTheSizeNeededAndKeysActVisibly) {
  CopySamplePlays();
  auto s = StartReader();
  ASSERT_TRUE(ShowsMainMenu(*s));
  const std::vector<std::string> full = s->Capture();

  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{79, 25}, Size{80, 24}, Size{60, 20}}) {
    std::string notice = std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                         ": playreader needs 80 x 25; enlarge the window";
    notice.resize(static_cast<std::size_t>(size.columns), ' ');
    while (!notice.empty() && notice.back() == ' ') notice.pop_back();
    SCOPED_TRACE(notice);
    ASSERT_TRUE(s->Resize(size.columns, size.rows)) << s->Error();
    // The screen's rows that fit, cut at the window's width; the notice on
    // the last row, in reverse video.
    std::string seen;
    EXPECT_TRUE(s->WaitUntil(
        [&] {
          const std::vector<std::string> rows = s->Capture();
          if (rows.size() != static_cast<std::size_t>(size.rows)) return false;
          if (rows[kLanternRow].find("THE SILVER LANTERN") == std::string::npos) return false;
          seen = rows.back();
          return seen == notice;
        },
        kWaitMs))
        << seen;
  }
  EXPECT_TRUE(ShowsAttr(*s, "60 x 20: playreader", 19, 0x70));  // reverse: black on light grey
  // A key acts as always, and shows: the selection moves in the part that fits.
  ASSERT_TRUE(s->SendKeys({"Down"}));
  EXPECT_TRUE(ShowsAttr(*s, "THE SILVER LANTERN", kLanternRow, kSelectedColour));
  ASSERT_TRUE(s->SendKeys({"Up"}));
  ASSERT_TRUE(s->Resize(80, 25)) << s->Error();
  EXPECT_TRUE(s->WaitUntil([&] { return s->Capture() == full; }, kWaitMs)) << s->ScreenText(true);
  ASSERT_TRUE(s->SendKeys({"Escape"}));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
}

// Search in a scene: the prompt on the bottom frame line, the hit on a later
// page in reverse video, n round the end of the play and what the frame line
// says of it until the next key, a hit in another scene and F1 back.
TEST_F(ReaderE2eTest, SearchInASceneShowsTheHitAndGoesRoundThePlay) {
  CopySamplePlays();
  auto s = StartReader();
  ASSERT_NO_FATAL_FAILURE(ReadActOneSceneOne(*s));

  ASSERT_TRUE(s->SendText("/turnips"));
  ASSERT_TRUE(ShowsRowStart(*s, 24, "╘═/turnips "));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, "turnips", 4, kTextHitColour));
  EXPECT_TRUE(ShowsAttr(*s, " in a sack of ", 4, kTextColour));
  EXPECT_TRUE(ShowsRowStart(*s, 24, "╘══════"));
  // The only hit of the play: n goes round to it again, and says so.
  ASSERT_TRUE(s->SendKeys({"n"}));
  ASSERT_TRUE(ShowsRowStart(*s, 24, "╘═Went round the end of the play "));
  EXPECT_TRUE(ShowsAttr(*s, "turnips", 4, kTextHitColour));
  ASSERT_TRUE(s->SendKeys({"PPage"}));
  ASSERT_TRUE(ShowsRow(
      *s, 24, "╘══════════════════════════════════════════════════════════════════════ PgDn ══╛"));

  // A hit in a later scene, as a glossary word is followed: F1 comes back.
  ASSERT_TRUE(s->SendText("/frog"));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " Act III, Scene 3 ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsAttr(*s, "frog", 19, kTextHitColour));
  ASSERT_TRUE(s->SendKeys({"F1"}));
  ASSERT_TRUE(ShowsAttr(*s, " Act I, Scene 1 ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsRow(
      *s, 24, "╘══════════════════════════════════════════════════════════════════════ PgDn ══╛"));
  ASSERT_NO_FATAL_FAILURE(LeaveToTheShell(*s));
}

// Search in the topic list: the list of every hit, the viewer opened on the
// one chosen and left back to the list, the topic list again; a search
// without hits says so on the topic list's frame until the next key.
TEST_F(ReaderE2eTest, SearchInTheTopicListListsEveryHitAndOpensTheChosenOne) {
  CopySamplePlays();
  auto s = StartReader();
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_NO_FATAL_FAILURE(ChooseLantern(*s));
  ASSERT_TRUE(ShowsAttr(*s, " THE SILVER LANTERN-Quillmoor ", 0, kHeadingColour));
  const std::string bottom = Grab(*s).Text(5);

  ASSERT_TRUE(s->SendText("/frog"));
  ASSERT_TRUE(ShowsRowStart(*s, 5, "╘═/frog "));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " 5 hits for frog ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsRow(
      *s, 2, "│ Act III, Scene 3  p.1   .) HAZELL It's a frog. DODD It was glowing when I ca │"));
  EXPECT_TRUE(ShowsRow(
      *s, 5, "│ Fen-Lights        p.1   ht in a jar is a frog.                               │"));
  ASSERT_TRUE(s->SendKeys({"Down", "Enter"}));
  ASSERT_TRUE(ShowsAttr(*s, " Act III, Scene 3 ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsAttr(*s, "frog", 19, kTextHitColour));
  PressEscape(*s);
  ASSERT_TRUE(ShowsAttr(*s, " 5 hits for frog ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsAttr(*s, " Act III, Scene 3  p.1 ", 2, kSelectedColour));
  PressEscape(*s);
  ASSERT_TRUE(ShowsAttr(*s, " THE SILVER LANTERN-Quillmoor ", 0, kHeadingColour));
  EXPECT_TRUE(ShowsAttr(*s, " Cast & Prologue  ", 1, kSelectedColour));
  EXPECT_TRUE(ShowsRow(*s, 5, bottom));

  ASSERT_TRUE(s->SendText("/quagga"));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  ASSERT_TRUE(ShowsRowStart(*s, 5, "╘═Not found: quagga "));
  ASSERT_TRUE(s->SendKeys({"Down"}));
  EXPECT_TRUE(ShowsRow(*s, 5, bottom));
  EXPECT_TRUE(ShowsAttr(*s, " Act I, Scene 1   ", 2, kSelectedColour));
  PressEscape(*s);
  ASSERT_TRUE(ShowsMainMenu(*s));
  ASSERT_TRUE(s->SendKeys({"Escape"}));
  EXPECT_EQ(s->WaitForExit(kWaitMs), 0);
  EXPECT_EQ(s->Display(kModes), kRestored);
}

// A backward search in a scene: the '?' prompt, the hit shown in reverse
// video and the other hit of the page underlined, the count beside the page
// marks until the next key, and n going on backward.
TEST_F(ReaderE2eTest, QuestionMarkSearchesBackwardMarksEveryHitAndCountsThem) {
  CopySamplePlays();
  auto s = StartReader();
  ASSERT_NO_FATAL_FAILURE(ReadActOneSceneOne(*s));
  ASSERT_TRUE(s->SendKeys({"NPage"}));
  ASSERT_TRUE(ShowsRowStart(*s, 18, "│ MERRIN    Nine crowns is a great many lamps"));

  ASSERT_TRUE(s->SendText("?many lamps"));
  ASSERT_TRUE(ShowsRowStart(*s, 24, "╘═?many lamps "));
  ASSERT_TRUE(s->SendKeys({"Enter"}));
  // Back from the top of page 2, round the start of the play to its last hit.
  ASSERT_TRUE(ShowsRowStart(*s, 24, "╘═Went round the start of the play "));
  EXPECT_NE(Grab(*s).Text(24).find(" 2 of 2 "), std::string::npos) << s->ScreenText();
  EXPECT_TRUE(ShowsAttr(*s, "many lamps", 19, kTextHitColour));
  EXPECT_TRUE(ShowsUnderlined(*s, "many lamps", 18));
  EXPECT_TRUE(ShowsAttr(*s, "many lamps", 18, kTextColour));

  const std::string marks = " PgUp/PgDn ══╛";
  ASSERT_TRUE(s->SendKeys({"n"}));
  EXPECT_TRUE(ShowsRow(*s, 24, "╘" + Repeat("═", 56) + " 1 of 2 ═" + marks));
  EXPECT_TRUE(ShowsAttr(*s, "many lamps", 18, kTextHitColour));
  EXPECT_TRUE(ShowsUnderlined(*s, "many lamps", 19));
  ASSERT_TRUE(s->SendKeys({"Right"}));
  EXPECT_TRUE(ShowsRow(*s, 24, "╘" + Repeat("═", 65) + marks));
  EXPECT_TRUE(ShowsAttr(*s, "many lamps", 18, kTextHitColour));
  ASSERT_NO_FATAL_FAILURE(LeaveToTheShell(*s));
}

}  // namespace
}  // namespace e2e
