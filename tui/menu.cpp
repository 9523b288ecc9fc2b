/*
 * Paints a box of one-line entries over the screen and turns keys into a choice. Each added entry
 * grows the box; Run saves the covered cells and paints the box if it is not shown, then loops on
 * MatchCommand, and Hide puts the cells back. A non-null screen_ means shown: Display, Colour and
 * DrawEntry use it unchecked, so Run sets it before reaching them. current_ ties navigation,
 * drawing and result together: DrawEntry highlights the entry it names and CurrentKey reports that
 * entry's key.
 */
#include "tui/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/screen_buffer.h"
#include "tui/scoped_settings.h"

namespace tui {

namespace {

constexpr std::size_t kMaxTextLength = 255;

std::string_view Cut(std::string_view text) { return text.substr(0, kMaxTextLength); }

}  // namespace

Menu::Menu(int left, int top, int helpRow, const FrameCharSet& frameChars,
           const MenuColours& colours, std::string_view header, const MenuOptions& options)
    : left_(left),
      top_(top),
      helpRow_(helpRow),
      frameChars_(frameChars),
      framed_(!(frameChars == kNoMenuFrame)),
      colours_(colours),
      header_(Cut(header)),
      options_(options) {
  const int f = FrameWidth();
  // A framed box starts with two frame columns and a blank inside each, so left 10 gives right 13.
  // An unframed one starts empty, with right one less than left.
  right_ = left - 1 + 4 * f;
  bottom_ = top + 2 * f - 1;
  LimitToScreen();
}

Menu::~Menu() { Hide(false); }

void Menu::LimitToScreen() {
  // Only the far edges are limited; left_ and top_ may lie off the screen, which Display and
  // DrawEntry check for themselves.
  right_ = std::min(right_, ScreenColumns);
  bottom_ = std::min(bottom_, ScreenRows);
}

void Menu::SetRows(int rows) {
  // AddEntry only ever raises bottom_, so a height set before the entries acts as a minimum.
  bottom_ = top_ + rows - 1;
  LimitToScreen();
}

void Menu::AddEntry(std::string_view name, int displayPosition, int selectPosition,
                    std::uint32_t key, std::string_view helpText) {
  entries_.push_back(
      {displayPosition, selectPosition, key, std::string(Cut(name)), std::string(Cut(helpText))});
  current_ = entries_.size() - 1;
  const int f = FrameWidth();
  // With a frame, top 5 and position 3 give bottom 9: the entry lands on row 8 and the frame on
  // row 9.
  bottom_ = std::max(bottom_, top_ - 1 + 2 * f + displayPosition);
  // With a frame, left 10 and a 6-character name give right 19: frame, blank, name, blank, frame.
  right_ = std::max(right_, left_ - 1 + static_cast<int>(entries_.back().name.size()) + 4 * f);
  LimitToScreen();
}

void Menu::Restart() { current_ = 0; }

std::uint8_t Menu::Colour(MenuColourIndex index) const {
  return screen_->MapColour(colours_[index]);
}

void Menu::DrawEntry(std::size_t index) {
  const Entry& e = entries_[index];
  Screen& screen = *screen_;
  const int f = FrameWidth();
  const int row = top_ + f + e.displayPosition - 1;
  const int column = left_ + f;
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return;
  std::string text = f == 1 ? " " : "";
  text += e.name;
  const int width = f == 1 ? right_ - left_ - 1 : right_ - left_ + 1;
  // Padding to the inner width makes the highlight a full bar and overwrites whatever the row
  // showed before.
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  // Ends at the right screen edge at the latest.
  text.resize(std::min(text.size(), static_cast<std::size_t>(ScreenColumns - column + 1)));

  if (index == current_) {
    screen.WriteAt(text, row, column, Colour(kMenuHighlight));
    screen.PlaceCursor(column, row);
    if (helpRow_ >= 1 && helpRow_ <= ScreenRows) {
      std::string help = e.help;
      help.resize(static_cast<std::size_t>(ScreenColumns), ' ');
      screen.WriteAt(help, helpRow_, 1, Colour(kMenuHelpLine));
    }
  } else {
    screen.WriteAt(text, row, column, Colour(kMenuBody));
    // The leading blank of a framed entry shifts the name by one, so select position 1 is the
    // second character of the text.
    const int letter = e.selectPosition + f;  // 1-based position in the text
    if (e.selectPosition > 0 && letter <= static_cast<int>(text.size()))
      screen.WriteAt(text.substr(static_cast<std::size_t>(letter - 1), 1), row, column + letter - 1,
                     Colour(kMenuSelectLetter));
  }
}

// Shows the box over the screen, keeping what it covers. False (the menu
// failed) when a save buffer cannot be had; the display stops there.
bool Menu::Display() {
  Screen& screen = *screen_;
  LimitToScreen();
  if (helpRow_ >= 1 && helpRow_ <= ScreenRows) {
    platform::MemoryBlock saved(ScreenCellBytes(1, helpRow_, ScreenColumns, helpRow_));
    if (!saved.Held()) return false;
    screen.SaveScreenCells(1, helpRow_, ScreenColumns, helpRow_, saved.As<platform::Cell>());
    // Kept only once it is filled, so Hide never restores from an empty buffer. If the box's own
    // buffer then fails, the help row can still be given back.
    savedHelpRow_ = std::move(saved);
    screen.WriteAt(std::string(ScreenColumns, ' '), helpRow_, 1, Colour(kMenuHelpLine));
  }

  const int left = std::max(left_, 1);
  const int top = std::max(top_, 1);
  platform::MemoryBlock saved(ScreenCellBytes(left, top, right_, bottom_));
  if (!saved.Held()) return false;
  screen.SaveScreenCells(left, top, right_, bottom_, saved.As<platform::Cell>());
  savedArea_ = std::move(saved);
  // The rectangle is recorded because AddEntry or SetRows may change the box while it is shown,
  // and Hide must restore exactly the cells that were saved.
  savedLeft_ = left;
  savedTop_ = top;
  savedRight_ = right_;
  savedBottom_ = bottom_;

  const std::string blanks(static_cast<std::size_t>(std::max(right_ - left + 1, 0)), ' ');
  for (int r = top; r <= bottom_; ++r) screen.WriteAt(blanks, r, left, Colour(kMenuBody));
  if (framed_) {
    const ScopedSetting frameChars(FrameChars, frameChars_);
    screen.DrawFrame(left_, top_, right_, bottom_, Colour(kMenuFrame), Colour(kMenuHeader), {});
    std::string_view header = header_;
    const int width = right_ - left_ + 1;
    if (!header.empty() && width > 0) {
      header = header.substr(0, std::min(header.size(), static_cast<std::size_t>(width)));
      // Centred on the top row, with an odd column left over on the right: width 20 and a
      // 5-character header leave 7 before and 8 after.
      screen.WriteAt(header, top_, left_ + (width - static_cast<int>(header.size())) / 2,
                     Colour(kMenuHeader));
    }
  }
  for (std::size_t e = 0; e < entries_.size(); ++e) DrawEntry(e);
  return true;
}

void Menu::Hide(bool restart) {
  if (screen_ != nullptr) {
    // Restored in the reverse order of saving. If the help row crosses the box, the box's copy
    // holds the already blanked help row, so the help row's own copy must go back last.
    if (savedArea_.Held())
      screen_->RestoreScreenCells(savedLeft_, savedTop_, savedRight_, savedBottom_,
                                  savedArea_.As<platform::Cell>());
    if (savedHelpRow_.Held())
      screen_->RestoreScreenCells(1, helpRow_, ScreenColumns, helpRow_,
                                  savedHelpRow_.As<platform::Cell>());
    savedArea_ = platform::MemoryBlock();
    savedHelpRow_ = platform::MemoryBlock();
    screen_ = nullptr;
  }
  if (restart) Restart();
}

void Menu::ChangeCurrent(std::size_t e) {
  if (e >= entries_.size() || e == current_) return;
  const std::size_t old = current_;
  // Set before either entry is drawn, because DrawEntry compares with current_: the old entry then
  // loses its highlight and the new one gains it.
  current_ = e;
  if (old < entries_.size()) DrawEntry(old);
  DrawEntry(e);
}

// Compares without regard to case and returns the first match in the order added, so a repeated
// letter always picks the earlier entry. entries_.size() means no match.
std::size_t Menu::FindSelectLetter(std::uint8_t typed) const {
  if (typed < 32 || typed > 127) return entries_.size();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // AddEntry stores the position unchecked, so one outside the name is skipped here before it is
    // used as an index.
    if (e.selectPosition < 1 || e.selectPosition > static_cast<int>(e.name.size())) continue;
    const auto letter = static_cast<std::uint8_t>(e.name[e.selectPosition - 1]);
    if (letter >= 32 && letter <= 127 && std::toupper(letter) == std::toupper(typed)) return i;
  }
  return entries_.size();
}

std::uint32_t Menu::CurrentKey() const {
  return current_ < entries_.size() ? entries_[current_].key : 0;
}

MenuChoice Menu::Run(Screen& screen) {
  if (failed_) return {0, 0};
  const ScopedCursor cursor(screen);
  if (options_.hideCursor) screen.HideCursor();

  if (screen_ == nullptr) {
    // Shown before it is displayed, so that Hide gives back whatever a
    // display stopped by a shortage had already covered.
    screen_ = &screen;
    if (!Display()) {
      failed_ = true;
      return {0, 0};
    }
  } else if (current_ < entries_.size()) {
    DrawEntry(current_);
  }

  const std::size_t count = entries_.size();
  for (;;) {
    KeyWord lastKey = 0;
    const std::uint8_t command = MatchCommand(MenuKeyTable.data(), screen, lastKey);
    // The cast wraps: scan code 72 gives 200, while 130 gives 2.
    std::uint8_t endKey = platform::KeyChar(lastKey) != 0
                              ? platform::KeyChar(lastKey)
                              : static_cast<std::uint8_t>(platform::KeyScan(lastKey) + 128);
    // Tested before the command, so an exit key ends the run even if the table binds it to a
    // movement. For a two-key sequence only the last key counts.
    if (options_.exitKeys.test(endKey)) return {CurrentKey(), endKey};
    switch (command) {
      case kUp:  // the entry before, going round
        // Adding count first keeps the unsigned value from going below zero: from entry 0 of 5, (0
        // + 5 - 1) % 5 is 4.
        if (count > 1 && current_ < count) ChangeCurrent((current_ + count - 1) % count);
        break;
      case kDown:  // the entry after, going round
        if (count > 1 && current_ < count) ChangeCurrent((current_ + 1) % count);
        break;
      case kFirst:
        ChangeCurrent(0);
        break;
      case kLast:
        if (count > 0) ChangeCurrent(count - 1);
        break;
      case kSelect:
      case kQuit:
        // Quitting also returns the current entry's key, so a caller must look at endKey to tell
        // Esc from Enter.
        return {CurrentKey(), endKey};
      case kChar:
        if (const std::size_t e = FindSelectLetter(platform::KeyChar(lastKey)); e < count) {
          ChangeCurrent(e);
          return {entries_[e].key, 13};
        }
        break;
      default:  // Left, Right, Help, MouseSelect, None: nothing in a single box
        break;
    }
  }
}

}  // namespace tui
