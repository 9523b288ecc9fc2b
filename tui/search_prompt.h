// The search prompt: one line of the screen (a window's bottom frame line)
// where a search text is typed after a '/' (or a '?'). It reads keys until Enter or
// Esc and puts the line back as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tui/screen_service.h"

namespace tui {

// The searches of this run, oldest first, without repeats next to each
// other; Up and Down at the prompt go through them.
class SearchHistory {
 public:
  void Add(const std::string& text);
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  static constexpr std::size_t kMostEntries = 100;
  std::vector<std::string> entries_;
};

// Where the prompt goes: screen row, first column and width (from 1), and
// its colour.
struct PromptPlace {
  int row;
  int left;
  int width;
  std::uint8_t attr;
};

// Reads a search text: `lead` ('/' or '?') and the text in place.attr, the
// cursor after it.
// Printable characters add (as the key decoder gives them, in code page
// 437; a character without a glyph there as platform::TypedCharacterForm
// writes it: 'Ë' adds "E"), Backspace takes the last away, Ctrl+U clears, Up and Down step
// through `history` (Down past the newest gives the text being typed back),
// Esc gives nothing, Enter the text (which may be empty). A text longer than
// the line shows its end. The cells and the cursor are put back before it
// returns. A typed character with no form ends the prompt as Esc does,
// and is given in `withoutForm` (when not null) to be said.
std::optional<std::string> ReadSearchText(Screen& screen, const PromptPlace& place,
                                          const SearchHistory& history, char lead = '/',
                                          char32_t* withoutForm = nullptr);

// What the prompt line says after a search (a message such as
// "Not found: salt"), cut to the width, until the caller draws over it.
void ShowSearchMessage(Screen& screen, const PromptPlace& place, const std::string& message);

// A message on the prompt line (ShowSearchMessage) that stays until Remove
// puts back the cells it covered.
class LineMessage {
 public:
  // Shows the message (removing one shown before); nothing for a place that
  // is not wholly on the screen.
  void Show(Screen& screen, const PromptPlace& place, const std::string& message);
  // Puts the line back as it was; nothing when no message is shown.
  void Remove(Screen& screen);
  bool Shown() const { return !saved_.empty(); }

 private:
  PromptPlace place_{};
  std::vector<platform::Cell> saved_;
};

}  // namespace tui
