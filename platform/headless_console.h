// The test backend: keys come from a script, and the screen is read back as
// text rows and attribute rows. A run that asks for a key after the script is
// used up, or that ends the program, throws one of the two types below, which
// only this backend uses: they stand in for the process ending, so a test sees
// the end instead of hanging or exiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

struct ScriptExhausted {};
struct ProgramEnded {
  int exitCode;
  bool keepScreenText;  // a screen was kept
  std::string message;
};

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(std::vector<KeyWord> keys = {});

  // Appends keys to the script.
  void AddKeys(const std::vector<KeyWord>& keys);
  // Keys for a text: each byte a character key.
  void AddText(std::string_view text);
  // Keys for a UTF-8 text as a terminal's decoder gives them: a character
  // without a code page 437 glyph as kKeyNoGlyph, which then tells it.
  void AddTypedText(std::string_view utf8);

  KeyWord ReadKey(const ScreenBuffer& screen) override;
  [[noreturn]] void EndProgram(int exitCode, const ScreenBuffer* keptScreen,
                               std::string_view message) override;
  bool Monochrome() const override { return monochrome; }

  // What Monochrome answers; off unless a test sets it.
  bool monochrome = false;

  // Called at every key read, after the screen was presented, with the number
  // of the read (from 0). Tests use it to look at the screen mid-run.
  std::function<void(int readIndex)> onRead;

  // The screen as presented at each key read, in order.
  const std::vector<ScreenBuffer>& Presented() const { return presented_; }
  // Cells that differed from the previous presentation, per key read.
  const std::vector<int>& CellsChanged() const { return cellsChanged_; }
  int KeysRead() const { return keysRead_; }
  std::size_t KeysLeft() const { return keys_.size() - next_; }

 private:
  std::vector<KeyWord> keys_;
  std::size_t next_ = 0;
  std::vector<char32_t> withoutGlyph_;  // of the kKeyNoGlyph keys added, in order
  std::size_t nextWithoutGlyph_ = 0;
  int keysRead_ = 0;
  std::vector<ScreenBuffer> presented_;
  std::vector<int> cellsChanged_;
};

// Pictures of a screen for tests.
// 25 rows of UTF-8 (CP437 glyphs; trailing blanks kept so columns line up).
std::vector<std::string> DumpText(const ScreenBuffer& screen);
// One row of text, columns `first` to `last` (1-based, inclusive).
std::string RowText(const ScreenBuffer& screen, int row, int first = 1, int last = ScreenColumns);
// One character per cell: the legend letter of the cell's attribute, or '.'
// for an attribute the legend does not name.
struct AttrLegend {
  std::vector<std::pair<std::uint8_t, char>> letters;
};
std::vector<std::string> DumpAttrs(const ScreenBuffer& screen, const AttrLegend& legend);
std::string RowAttrs(const ScreenBuffer& screen, int row, const AttrLegend& legend, int first = 1,
                     int last = ScreenColumns);

}  // namespace platform
