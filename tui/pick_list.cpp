#include "tui/pick_list.h"

#include <algorithm>
#include <cctype>

#include "platform/screen_buffer.h"

namespace tui {

namespace {

// The stored indicator text; the arrows replace its second and third characters.
constexpr std::string_view kIndicatorText = " || for more ";
constexpr std::uint8_t kUpArrow = 0x18;
constexpr std::uint8_t kDownArrow = 0x19;
constexpr int kWideIndicatorFrom = 15;  // inner width from which the indicator is 14 wide

// T: the rows the items fill in K columns, raised to the minimum rows and
// lowered to N.
int TotalRowsOf(int n, int k, int minimumRows) {
  int t = (n + k - 1) / k;
  t = std::max(t, minimumRows);
  return std::min(t, n);
}

bool EndsList(std::uint8_t command) {
  return command == kQuit || command == kSelect || (command >= kExit1 && command <= kExit4);
}

}  // namespace

PickList::PickList(Screen& screen, PickItemText itemText, std::uint16_t count,
                   const PickColours& colours, const PickOptions& options,
                   std::span<const PickExitKey> exitKeys)
    : screen_(screen),
      itemText_(std::move(itemText)),
      n_(count),
      colours_(colours),
      options_(options),
      keys_(PickKeyTable) {
  for (const PickExitKey& exit : exitKeys)
    keysBound_ = keysBound_ && RebindKey(keys_.data(), kPickKeyTableCapacity, exit.command,
                                         exit.keyCount, exit.key1, exit.key2);
}

int PickList::TotalRows() const { return TotalRowsOf(n_, k_, options_.minimumRows); }

// Fills the working state from the box and the options. False when the list
// cannot be drawn: the box not shown, no item text, no items, no visible row.
bool PickList::SetUp(const WindowBox& box) {
  const WindowBoxInfo info = box.Info();
  if (!info.shown || !itemText_ || n_ == 0) return false;
  k_ = std::max<int>(options_.columns, 1);
  const int inset = info.framed ? 1 : 0;
  innerLeft_ = info.left + inset;
  innerTop_ = info.top + inset;
  innerWidth_ = info.right - info.left + 1 - 2 * inset;
  innerHeight_ = info.bottom - info.top + 1 - 2 * inset;
  columnWidth_ = innerWidth_ / k_;
  t_ = TotalRows();
  v_ = std::min({innerHeight_, n_, static_cast<int>(options_.maximumRows), t_});
  if (v_ < 1) return false;
  s_ = t_ - v_ + 1;
  wrap_ = !options_.wrapOnlyWhenFits || s_ == 1;
  indicator_ = options_.scrollIndicator && info.framed && t_ > v_ && innerWidth_ > 5;
  indicatorWidth_ = innerWidth_ < kWideIndicatorFrom ? 5 : 14;
  indicatorColumn_ = innerLeft_ + innerWidth_ - indicatorWidth_;
  indicatorRow_ = innerTop_ + innerHeight_;
  horizontalFrameChar_ = info.frameChars.horizontal;
  f_ = r_ = j_ = i_ = 1;
  drawnF_ = drawnR_ = drawnJ_ = 0;
  return true;
}

// Places the highlight on `item` with the first visible row as near to
// `firstRow` as keeps the item's row on the screen.
void PickList::PositionOn(int item, int firstRow) {
  int f = firstRow;
  if (item < 1 || item > n_) {
    item = 1;
    f = 1;
  }
  f = std::max(f, 1);
  f = std::min(f, item);
  f = (f - 1) % t_ + 1;
  f = std::min(f, s_);
  const int row = (item - 1) % t_ + 1;  // the item's row in the whole list
  if (f > row)
    f = row;
  else if (f + v_ <= row)
    f = row - v_ + 1;
  f_ = f;
  r_ = row - f + 1;
  j_ = (item - row) / t_ + 1;
  i_ = item;
}

void PickList::DrawCell(int r, int j, bool highlighted) {
  const int item = Item(r, j);
  std::string text = item <= n_ ? itemText_(static_cast<std::uint16_t>(item)) : std::string();
  text.resize(static_cast<std::size_t>(columnWidth_), ' ');
  const int row = innerTop_ + r - 1;
  const int column = innerLeft_ + (j - 1) * columnWidth_;
  screen_.WriteAt(text, row, column, colours_[highlighted ? kPickHighlight : kPickNormal]);
  if (highlighted) screen_.PlaceCursor(column, row);
}

void PickList::DrawIndicator() {
  std::string text(kIndicatorText.substr(0, static_cast<std::size_t>(indicatorWidth_ - 1)));
  text[1] = static_cast<char>(f_ > 1 ? kUpArrow : ' ');
  text[2] = static_cast<char>(f_ < s_ ? kDownArrow : ' ');
  screen_.WriteAt(text, indicatorRow_, indicatorColumn_, colours_[kPickFrame]);
}

void PickList::RemoveIndicator() {
  screen_.WriteAt(std::string(static_cast<std::size_t>(indicatorWidth_),
                              static_cast<char>(horizontalFrameChar_)),
                  indicatorRow_, indicatorColumn_, colours_[kPickFrame]);
}

void PickList::DrawAll() {
  for (int j = 1; j <= k_; ++j)
    for (int r = 1; r <= v_; ++r) DrawCell(r, j, r == r_ && j == j_);
  if (indicator_) DrawIndicator();
  drawnF_ = f_;
  drawnR_ = r_;
  drawnJ_ = j_;
}

// A scrolled list is drawn again whole; otherwise only the two cells the
// highlight left and reached.
void PickList::Redraw() {
  if (f_ != drawnF_) {
    DrawAll();
  } else if (r_ != drawnR_ || j_ != drawnJ_) {
    DrawCell(drawnR_, drawnJ_, false);
    DrawCell(r_, j_, true);
    drawnR_ = r_;
    drawnJ_ = j_;
  }
}

void PickList::ScrollUp() {
  if (f_ > 1)
    --f_;
  else if (wrap_)
    f_ = s_;
}

void PickList::ScrollDown() {
  if (f_ < s_)
    ++f_;
  else if (wrap_)
    f_ = 1;
}

void PickList::PreviousColumn() { j_ = j_ == 1 ? k_ : j_ - 1; }

void PickList::NextColumnOrFirst() { j_ = j_ < k_ && Exists(1, j_ + 1) ? j_ + 1 : 1; }

// To the last existing cell of the row above (of the bottom row from the top).
void PickList::RowBack() {
  r_ = r_ == 1 ? v_ : r_ - 1;
  j_ = k_;
  while (!Exists(r_, j_) && !(r_ == 1 && j_ == 1)) {
    if (j_ > 1) {
      --j_;
    } else {
      j_ = k_;
      --r_;
    }
  }
}

// To the first cell of the row below (of the top row from the bottom).
void PickList::RowForward() {
  r_ = r_ < v_ && Exists(r_ + 1, 1) ? r_ + 1 : 1;
  j_ = 1;
}

void PickList::MoveUp() {
  if (r_ > 1) {
    --r_;
    return;
  }
  ScrollUp();
  if (wrap_ && f_ == s_) {
    PreviousColumn();
    r_ = v_;
  }
}

void PickList::MoveDown() {
  if (r_ < v_ && Exists(r_ + 1, j_)) {
    ++r_;
    return;
  }
  ScrollDown();
  if (wrap_ && f_ == 1) {
    NextColumnOrFirst();
    r_ = 1;
  }
}

void PickList::MoveLeft() {
  if (j_ > 1) {
    --j_;
  } else if (r_ == 1) {
    if (f_ > 1) j_ = k_;
    ScrollUp();
    if (wrap_ && f_ == s_) RowBack();
  } else {
    RowBack();
  }
}

void PickList::MoveRight() {
  if (j_ < k_ && Exists(r_, j_ + 1)) {
    ++j_;
  } else if (r_ == v_) {
    if (f_ < s_) j_ = 1;
    ScrollDown();
    if (wrap_ && f_ == 1) RowForward();
  } else {
    RowForward();
  }
}

// With page mode the highlight moves V rows and lands on the top (bottom)
// screen row; without it the list scrolls by V rows under a highlight that
// keeps its screen row. At the ends both behave alike.
void PickList::MovePageUp() {
  if (f_ > 1) {
    if (options_.pageMode) {
      f_ = std::max(f_ - (v_ - r_ + 1), 1);
      r_ = 1;
    } else {
      f_ = std::max(f_ - v_, 1);
    }
  } else if (r_ > 1) {
    r_ = 1;
  } else if (wrap_) {
    f_ = s_;
    r_ = v_;
    PreviousColumn();
  }
}

void PickList::MovePageDown() {
  if (f_ < s_) {
    if (options_.pageMode) {
      f_ = std::min(f_ + r_, s_);
      r_ = v_;
    } else {
      f_ = std::min(f_ + v_, s_);
    }
  } else if (r_ < v_ && Exists(r_ + 1, j_)) {
    r_ = v_;
  } else if (wrap_) {
    f_ = 1;
    r_ = 1;
    NextColumnOrFirst();
  }
}

// Letter search: the next item after the highlighted one, going round,
// whose text starts (after blanks) with the typed character, either case.
void PickList::SearchLetter(std::uint8_t typed) {
  const int wanted = std::toupper(typed);
  for (int step = 1; step <= n_; ++step) {
    const int item = (i_ - 1 + step) % n_ + 1;
    const std::string text = itemText_(static_cast<std::uint16_t>(item));
    const auto first = text.find_first_not_of(' ');
    if (first != std::string::npos &&
        std::toupper(static_cast<unsigned char>(text[first])) == wanted) {
      PositionOn(item, f_);
      return;
    }
  }
}

// Settles the highlight on the last existing cell at or before (R, J).
void PickList::SettleOnItem() {
  while (!Exists(r_, j_) && !(r_ == 1 && j_ == 1)) {
    if (r_ > 1) {
      --r_;
    } else {
      --j_;
      r_ = v_;
    }
  }
  i_ = Item(r_, j_);
}

std::optional<int> PickList::FittedBottom(int top, int bottom, bool framed) const {
  const int a = framed ? -1 : 1;
  const int innerHeight = bottom - top + a;
  const int k = std::max<int>(options_.columns, 1);
  int v = std::min({innerHeight, n_, static_cast<int>(options_.maximumRows)});
  v = std::min(v, TotalRowsOf(n_, k, options_.minimumRows));
  if (v < 1) return std::nullopt;
  return top + v - a;
}

void PickList::ShowMessageUntilKey(const PromptPlace& place, std::string message) {
  message_.emplace(place, std::move(message));
}

std::optional<PickResult> PickList::PickFrom(int left, int top, int right, int bottom, bool framed,
                                             std::string_view header, std::uint16_t choice) {
  return PickFrom(left, top, right, bottom, framed, header, choice, kNone, {});
}

std::optional<PickResult> PickList::PickFrom(int left, int top, int right, int bottom, bool framed,
                                             std::string_view header, std::uint16_t choice,
                                             ListCommand again, const PickAgain& onAgain,
                                             ListCommand againToo) {
  if (!itemText_ || !keysBound_) return std::nullopt;
  // The box keeps the caller's width but shrinks to the rows the list needs.
  const std::optional<int> fitted = FittedBottom(top, bottom, framed);
  if (!fitted) return std::nullopt;

  WindowBox box(left, top, right, *fitted, framed, true, colours_[kPickNormal],
                colours_[kPickFrame], colours_[kPickHeader], header);
  if (!box.Show(screen_)) return std::nullopt;
  if (choice < 1 || choice > n_) choice = 1;
  std::uint16_t firstRow = 1;
  for (;;) {
    const std::optional<PickResult> picked = Run(box, false, choice, firstRow);
    if (!picked || !onAgain) return picked;
    if (picked->command != again && (againToo == kNone || picked->command != againToo))
      return picked;
    choice = picked->choice;
    firstRow = picked->firstRow;
    onAgain(box, *picked);
  }
}

void PickList::Draw(const WindowBox& box, std::uint16_t choice, std::uint16_t firstRow) {
  if (!SetUp(box)) return;
  PositionOn(choice, firstRow);
  DrawAll();
}

std::optional<PickResult> PickList::Run(const WindowBox& box, bool unhighlightAtEnd,
                                        std::uint16_t choice, std::uint16_t firstRow) {
  if (!keysBound_ || !SetUp(box)) return std::nullopt;
  const ScopedCursor cursor(screen_);
  if (options_.hideCursor) screen_.HideCursor();
  PositionOn(choice, firstRow);

  std::uint8_t command = kNone;
  LineMessage message;
  for (;;) {
    Redraw();
    if (message_) {
      message.Show(screen_, message_->first, message_->second);
      message_.reset();
    }
    KeyWord lastKey = 0;
    command = MatchCommand(keys_.data(), screen_, lastKey);
    message.Remove(screen_);
    if (EndsList(command)) break;
    switch (command) {
      case kUp:
        MoveUp();
        break;
      case kDown:
        MoveDown();
        break;
      case kLeft:
        MoveLeft();
        break;
      case kRight:
        MoveRight();
        break;
      case kPageUp:
        MovePageUp();
        break;
      case kPageDown:
        MovePageDown();
        break;
      case kFirst:
        f_ = 1;
        r_ = 1;
        j_ = 1;
        break;
      case kLast:
        f_ = s_;
        r_ = v_;
        j_ = k_;
        break;
      case kChar:
        if (options_.letterSearch) SearchLetter(platform::KeyChar(lastKey));
        break;
      default:  // None, Help, MouseSelect (mouse input is off) and codes 18 and above
        break;
    }
    SettleOnItem();
  }

  const PickResult result{command, static_cast<std::uint16_t>(i_), static_cast<std::uint16_t>(f_)};
  if (unhighlightAtEnd) DrawCell(r_, j_, false);
  if (indicator_) RemoveIndicator();
  return result;
}

}  // namespace tui
