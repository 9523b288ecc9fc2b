/*
 * Runs a one-line prompt on the text screen and shows messages on that same line. ReadSearchText
 * saves the cells of the line, then redraws the whole line before each key it reads, and leaves
 * its loop by a single exit that restores the cells. It only reads the history, so a caller that
 * wants a text recalled later must pass it to SearchHistory::Add. LineMessage keeps saved cells
 * between calls, so Show and Remove need the same screen.
 */
#include "tui/search_prompt.h"

#include <algorithm>

#include "platform/key_tables.h"
#include "platform/key_word.h"
#include "platform/typed_text.h"

namespace tui {
namespace {

constexpr platform::KeyWord kCtrlU = platform::CtrlKey('U');

// Rows and columns count from 1, so left 5 and width 10 cover columns 5 to 14.
bool OnScreen(const PromptPlace& place) {
  return place.width >= 1 && place.row >= 1 && place.row <= ScreenRows && place.left >= 1 &&
         place.left + place.width - 1 <= ScreenColumns;
}

void DrawPrompt(Screen& screen, const PromptPlace& place, char lead, const std::string& text) {
  // With width 10, room is 9 and shown is 8: the lead and the last 8 characters fill 9 columns,
  // and the cursor takes the tenth.
  const std::size_t room = place.width > 1 ? static_cast<std::size_t>(place.width - 1) : 0;
  // The end of a text longer than the line, so that the cursor stays on it;
  // the last column is for the cursor.
  const std::size_t shown = room > 0 ? room - 1 : 0;
  std::string line = lead + (text.size() > shown ? text.substr(text.size() - shown) : text);
  const std::size_t used = line.size();
  line.resize(static_cast<std::size_t>(std::max(place.width, 0)), ' ');
  screen.WriteAt(line, place.row, place.left, place.attr);
  screen.Buffer().cursorRow = place.row;
  screen.Buffer().cursorColumn =
      std::min(place.left + static_cast<int>(used), place.left + place.width - 1);
}

}  // namespace

void SearchHistory::Add(const std::string& text) {
  if (text.empty() || (!entries_.empty() && entries_.back() == text)) return;
  entries_.push_back(text);
  // One entry is added at a time, so dropping the oldest one keeps the limit.
  if (entries_.size() > kMostEntries) entries_.erase(entries_.begin());
}

std::optional<std::string> ReadSearchText(Screen& screen, const PromptPlace& place,
                                          const SearchHistory& history, char lead,
                                          char32_t* withoutForm) {
  // Two columns are the least that hold the lead and the cursor. Nothing has been saved or drawn
  // yet, so there is nothing to restore.
  if (place.width < 2 || !OnScreen(place)) return std::nullopt;
  std::vector<platform::Cell> saved(static_cast<std::size_t>(place.width));
  screen.SaveScreenCells(place.left, place.row, place.left + place.width - 1, place.row,
                         saved.data());
  const ScopedCursor cursor(screen);  // put back once the cells are
  screen.NormalCursor();

  std::string text, typed;  // typed: what stood before Up was first pressed
  // An index equal to the size means no entry is recalled. With two entries it starts at 2, Up
  // goes to 1 and then 0, and stays there.
  std::size_t recalled = history.Entries().size();
  std::optional<std::string> result;
  for (;;) {
    DrawPrompt(screen, place, lead, text);
    const platform::KeyWord key = screen.ReadKeyWord();
    if (key == platform::kKeyEnter) {
      result = text;
      break;
    }
    if (key == platform::kKeyEsc) break;
    if (key == platform::kKeyNoGlyph) {
      const char32_t c = screen.Console().CharacterWithoutGlyph();
      if (const std::optional<std::string> form = platform::TypedCharacterForm(c)) {
        text += *form;
        continue;
      }
      if (withoutForm != nullptr) *withoutForm = c;
      break;
    }
    if (key == platform::key_tables::kBackspaceKey) {
      if (!text.empty()) text.pop_back();
    } else if (key == kCtrlU) {
      text.clear();
    } else if (key == platform::kKeyUp) {
      // Kept only when leaving the typed text; changes made to a recalled entry are lost at the
      // next step.
      if (recalled == history.Entries().size()) typed = text;
      if (recalled > 0) text = history.Entries()[--recalled];
    } else if (key == platform::kKeyDown) {
      if (recalled < history.Entries().size()) {
        ++recalled;
        text = recalled == history.Entries().size() ? typed : history.Entries()[recalled];
      }
    } else if (platform::KeyChar(key) >= 0x20 && platform::KeyChar(key) != 0x7F) {
      text += static_cast<char>(platform::KeyChar(key));
    }
  }
  screen.RestoreScreenCells(place.left, place.row, place.left + place.width - 1, place.row,
                            saved.data());
  return result;
}

void ShowSearchMessage(Screen& screen, const PromptPlace& place, const std::string& message) {
  if (place.width < 1) return;
  std::string line = message.substr(0, static_cast<std::size_t>(place.width));
  line.resize(static_cast<std::size_t>(place.width), ' ');
  screen.WriteAt(line, place.row, place.left, place.attr);
}

void LineMessage::Show(Screen& screen, const PromptPlace& place, const std::string& message) {
  // Must come before the save below, or the old message would be saved as what lay beneath.
  Remove(screen);
  if (!OnScreen(place)) return;
  place_ = place;
  saved_.resize(static_cast<std::size_t>(place.width));
  screen.SaveScreenCells(place.left, place.row, place.left + place.width - 1, place.row,
                         saved_.data());
  ShowSearchMessage(screen, place, message);
}

void LineMessage::Remove(Screen& screen) {
  if (saved_.empty()) return;
  screen.RestoreScreenCells(place_.left, place_.row, place_.left + place_.width - 1, place_.row,
                            saved_.data());
  // Empty cells mean that no message is shown, so a second Remove does nothing.
  saved_.clear();
}

}  // namespace tui
