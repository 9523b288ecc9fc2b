/*
 * Feeds scripted keys to a program and records the screen at each read. The three Add methods
 * append to one list, which ReadKey walks by index without removing anything; characters that have
 * no glyph wait in a second list, paired with their kKeyNoGlyph keys by order alone. The free
 * functions turn a screen into rows of text or attribute letters.
 */
#include "platform/headless_console.h"

#include "platform/cp437.h"

namespace platform {

HeadlessConsole::HeadlessConsole(std::vector<KeyWord> keys) : keys_(std::move(keys)) {}

void HeadlessConsole::AddKeys(const std::vector<KeyWord>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void HeadlessConsole::AddText(std::string_view text) {
  for (char c : text) keys_.push_back(static_cast<std::uint8_t>(c));
}

void HeadlessConsole::AddTypedText(std::string_view utf8) {
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8Character(utf8, c);
    // A zero length would shorten nothing and loop forever, so the rest of the text is dropped.
    if (length == 0) return;
    utf8.remove_prefix(length);
    if (const std::optional<std::uint8_t> b = UnicodeToCp437(c)) {
      keys_.push_back(*b);
    } else {
      keys_.push_back(kKeyNoGlyph);
      withoutGlyph_.push_back(c);
    }
  }
}

KeyWord HeadlessConsole::ReadKey(const ScreenBuffer& now) {
  int changed = 0;
  if (presented_.empty()) {
    changed = ScreenRows * ScreenColumns;
  } else {
    const ScreenBuffer& before = presented_.back();
    for (int r = 0; r < ScreenRows; ++r)
      for (int c = 0; c < ScreenColumns; ++c)
        if (!(before.cells[r][c] == now.cells[r][c])) ++changed;
  }
  presented_.push_back(now);
  cellsChanged_.push_back(changed);
  int index = keysRead_;
  // Runs before the script is checked, so the callback can still add the key this read returns.
  // With no key left, the screen stays recorded but keysRead_ does not advance.
  if (onRead) onRead(index);
  if (next_ >= keys_.size()) throw ScriptExhausted{};
  ++keysRead_;
  const KeyWord key = keys_[next_++];
  // AddKeys can queue a kKeyNoGlyph that has no character stored, hence the bounds check.
  if (key == kKeyNoGlyph && nextWithoutGlyph_ < withoutGlyph_.size())
    SetCharacterWithoutGlyph(withoutGlyph_[nextWithoutGlyph_++]);
  return key;
}

void HeadlessConsole::EndProgram(int exitCode, const ScreenBuffer* keptScreen,
                                 std::string_view message) {
  throw ProgramEnded{exitCode, keptScreen != nullptr, std::string(message)};
}

std::string RowText(const ScreenBuffer& screen, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) AppendUtf8(out, Cp437ToUnicode(screen.At(c, row).ch));
  return out;
}

std::vector<std::string> DumpText(const ScreenBuffer& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenRows; ++r) rows.push_back(RowText(screen, r));
  return rows;
}

std::string RowAttrs(const ScreenBuffer& screen, int row, const AttrLegend& legend, int first,
                     int last) {
  std::string out;
  for (int c = first; c <= last; ++c) {
    char letter = '.';
    // The first matching entry wins when the legend lists an attribute twice.
    for (const auto& [attr, l] : legend.letters)
      if (attr == screen.At(c, row).attr) {
        letter = l;
        break;
      }
    out += letter;
  }
  return out;
}

std::vector<std::string> DumpAttrs(const ScreenBuffer& screen, const AttrLegend& legend) {
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenRows; ++r) rows.push_back(RowAttrs(screen, r, legend));
  return rows;
}

}  // namespace platform
