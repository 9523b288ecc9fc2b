#include "tui/pick_list.h"

#include <algorithm>
#include <cctype>

#include "platform/screen_buffer.h"
#include "tui/scoped_settings.h"

namespace tui {

std::uint8_t PickColumns = 1;
std::uint16_t PickMinimumRows = 0;
std::uint16_t PickMaximumRows = 9999;
bool PickWrapOnlyWhenFits = true;
bool PickScrollIndicator = true;
bool PickPageMode = true;
bool PickHideCursor = true;
bool PickLetterSearch = false;
PickHook PickHelpHook = nullptr;
PickHook PickItemChangeHook = nullptr;
std::uint8_t PickCommand = kNone;

namespace {

// The stored indicator text; the arrows replace its second and third characters.
constexpr std::string_view kIndicatorText = " || for more ";
constexpr std::uint8_t kUpArrow = 0x18;
constexpr std::uint8_t kDownArrow = 0x19;
constexpr int kWideIndicatorFrom = 15;  // inner width from which the indicator is 14 wide

struct Settings {
  std::uint8_t columns;
  std::uint16_t minimumRows, maximumRows;
  bool wrapOnlyWhenFits, scrollIndicator, pageMode, hideCursor, letterSearch;
  PickHook helpHook, itemChangeHook;
};

// Working state of the list being drawn or run. Invariants once set up:
// 1 <= V <= T <= N, S = T - V + 1, 1 <= F <= S, 1 <= R <= V, 1 <= J <= K, and
// the cell (R, J) holds item I <= N.
struct ListState {
  Screen* screen = nullptr;
  WindowBox* box = nullptr;
  PickItemText itemText = nullptr;
  int n = 0;
  PickColours colours{};
  int k = 1;  // columns
  int innerLeft = 0, innerTop = 0, innerWidth = 0, innerHeight = 0;
  int columnWidth = 0;      // Wc
  int t = 0, v = 0, s = 0;  // total rows, visible rows, scroll positions
  int f = 1, r = 1, j = 1, i = 1;
  bool wrap = false;
  bool indicator = false;
  int indicatorWidth = 0, indicatorColumn = 0, indicatorRow = 0;
  std::uint8_t horizontalFrameChar = 0;
  int drawnF = 0, drawnR = 0, drawnJ = 0;  // what the screen shows; drawnF 0: nothing yet
};

ListState list;

Settings CaptureSettings() {
  return {PickColumns,         PickMinimumRows,   PickMaximumRows, PickWrapOnlyWhenFits,
          PickScrollIndicator, PickPageMode,      PickHideCursor,  PickLetterSearch,
          PickHelpHook,        PickItemChangeHook};
}

void RestoreSettings(const Settings& s) {
  PickColumns = s.columns;
  PickMinimumRows = s.minimumRows;
  PickMaximumRows = s.maximumRows;
  PickWrapOnlyWhenFits = s.wrapOnlyWhenFits;
  PickScrollIndicator = s.scrollIndicator;
  PickPageMode = s.pageMode;
  PickHideCursor = s.hideCursor;
  PickLetterSearch = s.letterSearch;
  PickHelpHook = s.helpHook;
  PickItemChangeHook = s.itemChangeHook;
}

// Puts back the settings and the working state of any suspended list when an
// operation returns.
class SavedPickState {
 public:
  SavedPickState() : settings_(CaptureSettings()), work_(list) {}
  ~SavedPickState() {
    RestoreSettings(settings_);
    list = work_;
  }
  SavedPickState(const SavedPickState&) = delete;
  SavedPickState& operator=(const SavedPickState&) = delete;

 private:
  Settings settings_;
  ListState work_;
};

// T: the rows the items fill in K columns, raised to the minimum rows and
// lowered to N.
int TotalRows(int n, int k) {
  int t = (n + k - 1) / k;
  t = std::max(t, static_cast<int>(PickMinimumRows));
  return std::min(t, n);
}

// Fills the working state from the box and the settings. False when the list
// cannot run: no box, no item routine, no items, no visible row, or the box
// cannot be shown.
bool SetUpList(Screen& screen, WindowBox* box, PickItemText itemText, std::uint16_t count,
               const PickColours& colours) {
  if (box == nullptr || itemText == nullptr || count == 0) return false;
  const WindowBoxInfo info = GetWindowBoxInfo(box);
  ListState s;
  s.screen = &screen;
  s.box = box;
  s.itemText = itemText;
  s.n = count;
  s.colours = colours;
  s.k = std::max<int>(PickColumns, 1);
  const int inset = info.framed ? 1 : 0;
  s.innerLeft = info.left + inset;
  s.innerTop = info.top + inset;
  s.innerWidth = info.right - info.left + 1 - 2 * inset;
  s.innerHeight = info.bottom - info.top + 1 - 2 * inset;
  s.columnWidth = s.innerWidth / s.k;
  s.t = TotalRows(s.n, s.k);
  s.v = std::min({s.innerHeight, s.n, static_cast<int>(PickMaximumRows), s.t});
  if (s.v < 1) return false;
  s.s = s.t - s.v + 1;
  s.wrap = !PickWrapOnlyWhenFits || s.s == 1;
  s.indicator = PickScrollIndicator && info.framed && s.t > s.v && s.innerWidth > 5;
  s.indicatorWidth = s.innerWidth < kWideIndicatorFrom ? 5 : 14;
  s.indicatorColumn = s.innerLeft + s.innerWidth - s.indicatorWidth;
  s.indicatorRow = s.innerTop + s.innerHeight;
  s.horizontalFrameChar = info.frameChars.horizontal;
  if (!info.shown && !ShowWindowBox(screen, box)) return false;
  list = s;
  return true;
}

int Item(int r, int j) { return list.f + (r - 1) + (j - 1) * list.t; }
bool Exists(int r, int j) { return Item(r, j) <= list.n; }

// Places the highlight on `item` with the first visible row as near to
// `firstRow` as keeps the item's row on the screen.
void PositionOn(int item, int firstRow) {
  ListState& s = list;
  int f = firstRow;
  if (item < 1 || item > s.n) {
    item = 1;
    f = 1;
  }
  f = std::max(f, 1);
  f = std::min(f, item);
  f = (f - 1) % s.t + 1;
  f = std::min(f, s.s);
  const int row = (item - 1) % s.t + 1;  // the item's row in the whole list
  if (f > row)
    f = row;
  else if (f + s.v <= row)
    f = row - s.v + 1;
  s.f = f;
  s.r = row - f + 1;
  s.j = (item - row) / s.t + 1;
  s.i = item;
}

void DrawCell(int r, int j, bool highlighted) {
  const ListState& s = list;
  const int item = Item(r, j);
  std::string text = item <= s.n ? s.itemText(static_cast<std::uint16_t>(item)) : std::string();
  text.resize(static_cast<std::size_t>(s.columnWidth), ' ');
  const int row = s.innerTop + r - 1;
  const int column = s.innerLeft + (j - 1) * s.columnWidth;
  s.screen->WriteAt(text, row, column, s.colours[highlighted ? kPickHighlight : kPickNormal]);
  if (highlighted) s.screen->PlaceCursor(column, row);
}

void DrawIndicator() {
  const ListState& s = list;
  std::string text(kIndicatorText.substr(0, static_cast<std::size_t>(s.indicatorWidth - 1)));
  text[1] = static_cast<char>(s.f > 1 ? kUpArrow : ' ');
  text[2] = static_cast<char>(s.f < s.s ? kDownArrow : ' ');
  s.screen->WriteAt(text, s.indicatorRow, s.indicatorColumn, s.colours[kPickFrame]);
}

void RemoveIndicator() {
  const ListState& s = list;
  s.screen->WriteAt(std::string(static_cast<std::size_t>(s.indicatorWidth),
                                static_cast<char>(s.horizontalFrameChar)),
                    s.indicatorRow, s.indicatorColumn, s.colours[kPickFrame]);
}

void DrawAll() {
  ListState& s = list;
  for (int j = 1; j <= s.k; ++j)
    for (int r = 1; r <= s.v; ++r) DrawCell(r, j, r == s.r && j == s.j);
  if (s.indicator) DrawIndicator();
  s.drawnF = s.f;
  s.drawnR = s.r;
  s.drawnJ = s.j;
}

// A scrolled list is drawn again whole; otherwise only the two cells the
// highlight left and reached.
void Redraw() {
  ListState& s = list;
  if (s.f != s.drawnF) {
    DrawAll();
  } else if (s.r != s.drawnR || s.j != s.drawnJ) {
    DrawCell(s.drawnR, s.drawnJ, false);
    DrawCell(s.r, s.j, true);
    s.drawnR = s.r;
    s.drawnJ = s.j;
  }
}

void ScrollUp() {
  ListState& s = list;
  if (s.f > 1)
    --s.f;
  else if (s.wrap)
    s.f = s.s;
}

void ScrollDown() {
  ListState& s = list;
  if (s.f < s.s)
    ++s.f;
  else if (s.wrap)
    s.f = 1;
}

void PreviousColumn() { list.j = list.j == 1 ? list.k : list.j - 1; }

void NextColumnOrFirst() {
  ListState& s = list;
  s.j = s.j < s.k && Exists(1, s.j + 1) ? s.j + 1 : 1;
}

// To the last existing cell of the row above (of the bottom row from the top).
void RowBack() {
  ListState& s = list;
  s.r = s.r == 1 ? s.v : s.r - 1;
  s.j = s.k;
  while (!Exists(s.r, s.j) && !(s.r == 1 && s.j == 1)) {
    if (s.j > 1) {
      --s.j;
    } else {
      s.j = s.k;
      --s.r;
    }
  }
}

// To the first cell of the row below (of the top row from the bottom).
void RowForward() {
  ListState& s = list;
  s.r = s.r < s.v && Exists(s.r + 1, 1) ? s.r + 1 : 1;
  s.j = 1;
}

void MoveUp() {
  ListState& s = list;
  if (s.r > 1) {
    --s.r;
    return;
  }
  ScrollUp();
  if (s.wrap && s.f == s.s) {
    PreviousColumn();
    s.r = s.v;
  }
}

void MoveDown() {
  ListState& s = list;
  if (s.r < s.v && Exists(s.r + 1, s.j)) {
    ++s.r;
    return;
  }
  ScrollDown();
  if (s.wrap && s.f == 1) {
    NextColumnOrFirst();
    s.r = 1;
  }
}

void MoveLeft() {
  ListState& s = list;
  if (s.j > 1) {
    --s.j;
  } else if (s.r == 1) {
    if (s.f > 1) s.j = s.k;
    ScrollUp();
    if (s.wrap && s.f == s.s) RowBack();
  } else {
    RowBack();
  }
}

void MoveRight() {
  ListState& s = list;
  if (s.j < s.k && Exists(s.r, s.j + 1)) {
    ++s.j;
  } else if (s.r == s.v) {
    if (s.f < s.s) s.j = 1;
    ScrollDown();
    if (s.wrap && s.f == 1) RowForward();
  } else {
    RowForward();
  }
}

// With page mode the highlight moves V rows and lands on the top (bottom)
// screen row; without it the list scrolls by V rows under a highlight that
// keeps its screen row. At the ends both behave alike.
void MovePageUp() {
  ListState& s = list;
  if (s.f > 1) {
    if (PickPageMode) {
      s.f = std::max(s.f - (s.v - s.r + 1), 1);
      s.r = 1;
    } else {
      s.f = std::max(s.f - s.v, 1);
    }
  } else if (s.r > 1) {
    s.r = 1;
  } else if (s.wrap) {
    s.f = s.s;
    s.r = s.v;
    PreviousColumn();
  }
}

void MovePageDown() {
  ListState& s = list;
  if (s.f < s.s) {
    if (PickPageMode) {
      s.f = std::min(s.f + s.r, s.s);
      s.r = s.v;
    } else {
      s.f = std::min(s.f + s.v, s.s);
    }
  } else if (s.r < s.v && Exists(s.r + 1, s.j)) {
    s.r = s.v;
  } else if (s.wrap) {
    s.f = 1;
    s.r = 1;
    NextColumnOrFirst();
  }
}

// Letter search: the next item after the highlighted one, going round,
// whose text starts (after blanks) with the typed character, either case.
void SearchLetter(std::uint8_t typed) {
  ListState& s = list;
  const int wanted = std::toupper(typed);
  for (int step = 1; step <= s.n; ++step) {
    const int item = (s.i - 1 + step) % s.n + 1;
    const std::string text = s.itemText(static_cast<std::uint16_t>(item));
    const auto first = text.find_first_not_of(' ');
    if (first != std::string::npos &&
        std::toupper(static_cast<unsigned char>(text[first])) == wanted) {
      PositionOn(item, s.f);
      return;
    }
  }
}

// Settles the highlight on the last existing cell at or before (R, J).
void SettleOnItem() {
  ListState& s = list;
  while (!Exists(s.r, s.j) && !(s.r == 1 && s.j == 1)) {
    if (s.r > 1) {
      --s.r;
    } else {
      --s.j;
      s.r = s.v;
    }
  }
  s.i = Item(s.r, s.j);
}

bool EndsList(std::uint8_t command) {
  return command == kQuit || command == kSelect || (command >= 14 && command <= 17);
}

bool RunList(Screen& screen, WindowBox* box, PickItemText itemText, std::uint16_t count,
             const PickColours& colours, bool unhighlightAtEnd, std::uint16_t& choice,
             std::uint16_t& firstRow) {
  if (!SetUpList(screen, box, itemText, count, colours)) return false;
  ListState& s = list;
  const ScopedCursor cursor(screen);
  const ScopedSetting breakCheck(BreakCheck, false);
  if (PickHideCursor) screen.HideCursor();
  PositionOn(choice, firstRow);

  for (;;) {
    Redraw();
    if (PickItemChangeHook != nullptr) PickItemChangeHook(static_cast<std::uint16_t>(s.i));
    KeyWord lastKey = 0;
    PickCommand = MatchCommand(PickKeyTable.data(), screen, lastKey);
    if (EndsList(PickCommand)) break;
    switch (PickCommand) {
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
        s.f = 1;
        s.r = 1;
        s.j = 1;
        break;
      case kLast:
        s.f = s.s;
        s.r = s.v;
        s.j = s.k;
        break;
      case kChar:
        if (PickLetterSearch) SearchLetter(platform::KeyChar(lastKey));
        break;
      case kHelp:
        if (PickHelpHook != nullptr) PickHelpHook(static_cast<std::uint16_t>(s.i));
        break;
      default:  // None, MouseSelect (mouse input is off) and codes 18 and above
        break;
    }
    SettleOnItem();
  }

  choice = static_cast<std::uint16_t>(s.i);
  firstRow = static_cast<std::uint16_t>(s.f);
  if (unhighlightAtEnd) DrawCell(s.r, s.j, false);
  if (s.indicator) RemoveIndicator();
  return true;
}

}  // namespace

void InitPickList() {
  PickColumns = 1;
  PickMinimumRows = 0;
  PickMaximumRows = 9999;
  PickWrapOnlyWhenFits = true;
  PickScrollIndicator = true;
  PickPageMode = true;
  PickHideCursor = true;
  PickLetterSearch = false;
  PickHelpHook = nullptr;
  PickItemChangeHook = nullptr;
  PickCommand = kNone;
  list = ListState{};
}

bool PickFromList(Screen& screen, PickItemText itemText, std::uint16_t count, int left, int top,
                  int right, int bottom, bool framed, const PickColours& colours,
                  std::string_view header, std::uint16_t& choice) {
  const SavedPickState saved;
  if (itemText == nullptr) return false;
  // The box keeps the caller's width but shrinks to the rows the list needs.
  const int a = framed ? -1 : 1;
  const int innerHeight = bottom - top + a;
  const int k = std::max<int>(PickColumns, 1);
  const int n = count;
  int v = std::min({innerHeight, n, static_cast<int>(PickMaximumRows)});
  v = std::min(v, TotalRows(n, k));
  if (v < 1) return false;

  WindowBox* box = nullptr;
  if (!CreateWindowBox(box, left, top, right, top + v - a, framed, true, false,
                       colours[kPickNormal], colours[kPickFrame], colours[kPickHeader], header))
    return false;
  if (!ShowWindowBox(screen, box)) {
    FreeWindowBox(box);
    return false;
  }
  if (choice < 1 || choice > count) choice = 1;
  std::uint16_t firstRow = 1;
  const bool ran = RunList(screen, box, itemText, count, colours, false, choice, firstRow);
  HideTopWindowBox(screen);
  FreeWindowBox(box);
  return ran;
}

void DrawPickList(Screen& screen, WindowBox* box, PickItemText itemText, std::uint16_t count,
                  const PickColours& colours, std::uint16_t choice, std::uint16_t firstRow) {
  const SavedPickState saved;
  if (!SetUpList(screen, box, itemText, count, colours)) return;
  PositionOn(choice, firstRow);
  DrawAll();
}

void RunPickList(Screen& screen, WindowBox* box, PickItemText itemText, std::uint16_t count,
                 const PickColours& colours, bool unhighlightAtEnd, std::uint16_t& choice,
                 std::uint16_t& firstRow) {
  const SavedPickState saved;
  RunList(screen, box, itemText, count, colours, unhighlightAtEnd, choice, firstRow);
}

}  // namespace tui
