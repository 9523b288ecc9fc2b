// libFuzzer target: any byte string, read as a play file the way the reader
// reads one. The bytes are opened as a file in memory (platform::MemoryReadFile,
// read as a file on disk is) and given a viewer session with the reader's
// window (playfile::kReaderPlayWindow); then every name is read, the name table and
// topic list are loaded as the topic picker loads them and every list item is
// read, and every topic is loaded, laid out and shown in a window box of the
// viewer's geometry on the headless console.
//
// Besides the sanitizers, the target checks what callers rely on and what no
// sanitizer sees: the layout's counts and offsets stay inside its fixed tables
// and the text buffer, drawing stays inside the viewer's window, moving the
// selection leaves the page as drawing it anew does, hiding the
// window gives the screen back, and every byte taken from the memory service
// is given back once the file is closed. A broken check prints one line and
// aborts, which libFuzzer reports as a crash.
//
// The search matcher (format/text_search.h) runs over every loaded text too,
// with a pattern from the input's last bytes (the last byte says how many of
// the bytes before it) and one cut from the text itself: its matches must be
// inside the text, in order, found again by each of the three ways to find
// them, really the pattern's characters when folded, and on a page of the
// layout wherever the viewer can place them.
//
// The heavy checks run on a sample of the inputs (fuzz/deep_check_sample.h):
// walking the selection over every page with the redraws compared to a page
// drawn anew, the confinement of drawing to the text area, and each match
// found again three ways, folded and placed. The rest runs on every input:
// the names, the topic list, the layout's tables, the speeches read from
// each text's layout (format/play_speeches.h), every page drawn with its
// marks, the window shown and hidden, the matches in order inside the text.
//
// Counts are capped so that one input stays fast whatever its header claims.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "format/cp437_letters.h"
#include "format/play_facts.h"
#include "format/play_file_format.h"
#include "format/play_speeches.h"
#include "format/text_search.h"
#include "format/topic_layout.h"
#include "format/topic_text_walker.h"
#include "fuzz/deep_check_sample.h"
#include "platform/file_system.h"
#include "platform/headless_console.h"
#include "platform/memory_service.h"
#include "platform/screen_buffer.h"
#include "playfile/page_drawing.h"
#include "playfile/play_file.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/viewer_session.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace {

using format::TopicLayout;
using playfile::PlayFile;

constexpr int kMaxNames = 1024;
constexpr int kMaxTitles = 64;
constexpr int kMaxListItems = 4096;
constexpr int kMaxTopics = 256;
constexpr int kMaxSelectionSteps = 60;
constexpr std::size_t kMaxMatches = 64;  // checked one by one, per pattern and topic

constexpr playfile::PlayWindow kWindow = playfile::kReaderPlayWindow;

#define FUZZ_CHECK(condition)                                                           \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "play_file_fuzzer: check failed at line %d: %s\n", __LINE__, \
                   #condition);                                                         \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)

platform::HeadlessConsole* console = nullptr;
tui::Screen* screenOfRuns = nullptr;  // kept from one input to the next

void ReleaseConsole() {
  // The console and the screen are taken with new so that their destruction
  // happens here, at exit, before LeakSanitizer looks, and never during a
  // static destructor that another translation unit's statics might still need.
  delete screenOfRuns;
  screenOfRuns = nullptr;
  delete console;
  console = nullptr;
}

void SetUpOnce() {
  console = new platform::HeadlessConsole();
  screenOfRuns = new tui::Screen(*console);
  std::atexit(ReleaseConsole);
}

tui::Screen& TheScreen() { return *screenOfRuns; }

// The colours the reader passes. The top bit of the header's flags byte
// picks a second set in which switches share colours (an emphasis colour
// equal to the cross-reference colour, another equal to the text colour),
// where a code may end a colour that another code began; the bit means
// nothing to the reader.
playfile::ViewerColours ColoursFor(const std::uint8_t* data, std::size_t size) {
  playfile::ViewerColours distinct{0x1F, 0x17, 0x1E, 0x70, 0x1B, 0x1A, 0x1C, 0x1D};
  playfile::ViewerColours shared{0x1F, 0x17, 0x1E, 0x70, 0x1B, 0x1B, 0x17, 0x70};
  if (size > static_cast<std::size_t>(format::kFlagsOffset) &&
      (data[format::kFlagsOffset] & 0x80) != 0)
    return shared;
  return distinct;
}

// `fileSize` is the length of the input: a slot that does not lie wholly in
// the file gives no name, wherever an offset computed too narrowly would land.
void ReadNames(const PlayFile& playFile, std::size_t fileSize) {
  const auto& header = playFile.header;
  int count = header.topicCount < kMaxNames ? header.topicCount : kMaxNames;
  for (int t = 1; t <= count; ++t) {
    std::string name = playfile::TopicName(playFile, static_cast<std::uint16_t>(t));
    // A name never passes its slot.
    FUZZ_CHECK(name.size() + 1 <= header.nameSize || name.empty());
    const std::uint64_t slotEnd =
        format::kNameTableOffset + std::uint64_t{static_cast<unsigned>(t)} * header.nameSize;
    if (slotEnd > fileSize) {
      FUZZ_CHECK(name.empty());
      // Every later slot lies past the end too: of those only the farthest is read.
      if (t < count - 1) t = count - 1;
    }
    // Every shown topic reads its title again (ShowTopic); here only the
    // relation to the name, for the first few.
    if (t <= kMaxTitles) {
      std::string title = playfile::TopicTitle(playFile, static_cast<std::uint16_t>(t));
      FUZZ_CHECK(title.empty() == name.empty());
      FUZZ_CHECK(title.empty() || title == " " + name + " ");
    }
  }
  FUZZ_CHECK(playfile::TopicName(playFile, 0).empty());
  FUZZ_CHECK(
      playfile::TopicName(playFile, static_cast<std::uint16_t>(header.topicCount + 1)).empty());
}

// The play's facts as the reader takes its title from them: a record is
// there only by the header's flag, and one with a fault gives no facts.
void ReadFacts(const PlayFile& playFile, std::size_t fileSize) {
  const format::FactsReading facts = playfile::ReaderOf(playFile).Facts();
  FUZZ_CHECK(facts.recorded == ((playFile.header.flags & format::kFlagPlayFacts) != 0));
  if (!facts.recorded || !facts.fault.empty()) {
    FUZZ_CHECK(facts.facts.title.empty() && facts.size == 0);
    FUZZ_CHECK(facts.recorded || facts.fault.empty());
    return;
  }
  // A well-formed record lies in the file, and its title in the record.
  FUZZ_CHECK(format::TablesEnd(playFile.header) + facts.size <= fileSize);
  FUZZ_CHECK(facts.facts.title.size() + format::kFactsHeadSize + format::kFactHeadSize <=
                 facts.size ||
             facts.facts.title.empty());
}

// As the topic picker does: both tables as blocks, then the items read from them.
void ReadTopicList(const PlayFile& playFile) {
  const auto& header = playFile.header;
  playfile::TopicListBlocks blocks;
  if (!playfile::LoadTopicListBlocks(playFile, blocks)) return;
  const tui::PickItemText itemText = playfile::TopicListItemText(playFile, blocks);
  int count = header.listCount < kMaxListItems ? header.listCount : kMaxListItems;
  const int entries = static_cast<int>(blocks.topicList.Size() / format::kListEntrySize);
  // One past the offered entries too: an item outside the list is still an item.
  for (int k = 1; k <= count + 1; ++k) {
    std::string item = itemText(static_cast<std::uint16_t>(k));
    FUZZ_CHECK(!item.empty() && item[0] == ' ');
    FUZZ_CHECK(item.size() <= header.nameSize || item.size() == 1);
    if (k > entries) {
      // Past the loaded list: no topic, an empty name. Every later entry is
      // past it too; of those only the last is read.
      FUZZ_CHECK(item == " ");
      if (k < count) k = count;
    }
  }
}

// What the viewer and the page drawing index by stays inside the layout's
// tables and the text buffer.
void CheckLayout(const PlayFile& playFile, const playfile::ViewerSession& session,
                 const TopicLayout& layout) {
  FUZZ_CHECK(layout.currentPage == 1);
  FUZZ_CHECK(layout.selectedCrossRef == 0);
  FUZZ_CHECK(layout.drawnPage == 0);
  FUZZ_CHECK(layout.pageCount >= 0 && layout.pageCount <= format::kMaxPages);
  FUZZ_CHECK(layout.crossRefCount >= 0 && layout.crossRefCount <= format::kMaxCrossRefs);
  const std::uint16_t bufferSize = playFile.header.bufferSize;
  for (int k = 1; k <= layout.pageCount; ++k) {
    FUZZ_CHECK(layout.pageStart[k] <= layout.pageStart[k + 1]);
    FUZZ_CHECK(layout.pageState[k].depth < format::kAttrStackSlots);
    FUZZ_CHECK(layout.pageState[k].attr[0] == session.colours.textAttr);
  }
  if (layout.pageCount > 0) FUZZ_CHECK(layout.pageStart[layout.pageCount + 1] <= bufferSize);
  for (int i = 1; i <= layout.crossRefCount; ++i) {
    const auto& ref = layout.crossRefs[i];
    FUZZ_CHECK(ref.page >= 1 && ref.page <= format::kMaxPages + 1);
    FUZZ_CHECK(ref.line >= 1);
    FUZZ_CHECK(ref.start <= bufferSize);
    if (i > 1) FUZZ_CHECK(layout.crossRefs[i - 1].start < ref.start);
  }
}

// Columns first..last of a row (from 1); empty when first > last.
struct Columns {
  int first;
  int last;
};

// True when rows x and y hold the same cells in every column outside the two
// spans. The comparisons run over the whole screen for every page, so they
// compare the stretches between the spans as bytes.
bool SameRowOutside(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b, int row,
                    Columns one, Columns two) {
  static_assert(sizeof(platform::Cell) == 3, "a cell is its three bytes");
  const platform::Cell* x = a.cells[static_cast<std::size_t>(row - 1)].data();
  const platform::Cell* y = b.cells[static_cast<std::size_t>(row - 1)].data();
  auto same = [&](int first, int last) {  // columns first..last, from 1
    return first > last || std::memcmp(x + first - 1, y + first - 1,
                                       sizeof(platform::Cell) * (last - first + 1)) == 0;
  };
  if (one.first > one.last || (two.first <= two.last && two.first < one.first))
    std::swap(one, two);  // the first non-empty span first
  int column = 1;
  for (const Columns& span : {one, two}) {
    const int first = std::max(span.first, 1);
    const int last = std::min(span.last, platform::ScreenColumns);
    if (first > last) continue;
    if (!same(column, first - 1)) return false;
    column = std::max(column, last + 1);
  }
  return same(column, platform::ScreenColumns);
}

constexpr Columns kNoColumns{1, 0};

bool SameOutside(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b, int left,
                 int top, int right, int bottom) {
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    const bool inside = row >= top && row <= bottom;
    if (!SameRowOutside(a, b, row, inside ? Columns{left, right} : kNoColumns, kNoColumns))
      return false;
  }
  return true;
}

// Drawing a page and moving the selection write only into the text area
// (text columns firstColumn to lastColumn of the text window) and into the
// page marks' place on the bottom frame line: every other cell is as the
// shown window left it.
void CheckDrawingConfined(const PlayFile& playFile, const playfile::ViewerSession& session,
                          const TopicLayout& layout, const platform::ScreenBuffer& shown) {
  const tui::TextWindow window = TheScreen().CurrentTextWindow();
  const int textLeft = window.left + layout.firstColumn - 1;
  const int textRight = window.left + layout.lastColumn - 1;
  const int marksRow = session.windowTop + session.windowHeight - 1;
  const int marksLeft = session.windowLeft + playFile.header.windowWidth - 14;
  const int marksRight = marksLeft + 10;
  const bool marks = playFile.header.windowWidth >= 17;
  const platform::ScreenBuffer& now = TheScreen().Buffer();
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    const bool textRow = row >= window.top && row <= window.bottom;
    const bool marksOn = marks && row == marksRow;
    FUZZ_CHECK(
        SameRowOutside(now, shown, row,
                       textRow ? Columns{textLeft, std::min(textRight, window.right)} : kNoColumns,
                       marksOn ? Columns{marksLeft, marksRight} : kNoColumns));
  }
}

// The selection stays on the page: nothing selected on a page without
// cross-references, else one of the page's own.
void CheckSelection(const TopicLayout& layout, bool pageHasCrossRefs) {
  if (!pageHasCrossRefs) {
    FUZZ_CHECK(layout.selectedCrossRef == 0);
    return;
  }
  FUZZ_CHECK(layout.selectedCrossRef >= 1 && layout.selectedCrossRef <= layout.crossRefCount);
  FUZZ_CHECK(layout.crossRefs[layout.selectedCrossRef].page == layout.currentPage);
}

// Moving the selection changes selectedCrossRef and nothing else of the layout.
bool SameApartFromSelection(const TopicLayout& a, const TopicLayout& b) {
  return a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn &&
         a.currentPage == b.currentPage && a.pageCount == b.pageCount &&
         a.pageStart == b.pageStart && a.pageState == b.pageState &&
         a.crossRefCount == b.crossRefCount && a.crossRefs == b.crossRefs &&
         a.codeAttr == b.codeAttr && a.drawnPage == b.drawnPage;
}

// Each direction of both selection commands, a bounded number of steps:
// one step more than the page has cross-references: round the page once.
void WalkSelection(const PlayFile& playFile, const playfile::ViewerSession& session,
                   TopicLayout& layout, bool pageHasCrossRefs) {
  const TopicLayout before = layout;
  int steps = 1;
  for (int i = 1; i <= layout.crossRefCount; ++i)
    if (layout.crossRefs[i].page == layout.currentPage && steps <= kMaxSelectionSteps) ++steps;
  for (int d : {+1, -1}) {
    for (int i = 0; i < steps; ++i) {
      playfile::MoveSelection(TheScreen(), playfile::TopicText(playFile), layout, session.colours,
                              d);
      CheckSelection(layout, pageHasCrossRefs);
    }
    for (int i = 0; i < steps; ++i) {
      playfile::MoveSelectionToLine(TheScreen(), playfile::TopicText(playFile), layout,
                                    session.colours, d);
      CheckSelection(layout, pageHasCrossRefs);
    }
  }
  FUZZ_CHECK(SameApartFromSelection(before, layout));
  // The redraws of the moves put every character where drawing the page anew
  // with the selection they ended on puts it. In a text whose
  // cross-references leave the form of a valid one the cells are the same to
  // the colour; otherwise a
  // cell may differ only as a cross-reference's words drawn in one of the two
  // cross-reference colours.
  const platform::ScreenBuffer moved = TheScreen().Buffer();
  playfile::DrawPage(TheScreen(), playfile::TopicText(playFile), layout, session.colours);
  const platform::ScreenBuffer fresh = TheScreen().Buffer();
  if (layout.irregularCrossRefs) {
    FUZZ_CHECK(fresh == moved);
    return;
  }
  const std::uint8_t selected = TheScreen().MapColour(session.colours.selectedCrossRefAttr);
  const std::uint8_t plain = TheScreen().MapColour(session.colours.crossRefAttr);
  for (int r = 0; r < platform::ScreenRows; ++r)
    for (int c = 0; c < platform::ScreenColumns; ++c) {
      const platform::Cell& a = moved.cells[r][c];
      const platform::Cell& b = fresh.cells[r][c];
      FUZZ_CHECK(a.ch == b.ch);
      FUZZ_CHECK(a.attr == b.attr || a.attr == selected || a.attr == plain);
    }
}

// Shows the topic as the viewer does: a window box of the viewer's geometry
// with the session's frame characters, then every page with its marks and
// its first cross-reference selected; on a deep input the selection walked
// on each and the drawing held to the text area.
void ShowTopic(const PlayFile& playFile, const playfile::ViewerSession& session,
               std::uint16_t topic, TopicLayout& layout, bool deep) {
  const int left = session.windowLeft;
  const int top = session.windowTop;
  const int right = left + playFile.header.windowWidth - 1;
  const int bottom = top + session.windowHeight - 1;
  const auto& colours = session.colours;

  const tui::ScopedSetting frameChars(tui::FrameChars, session.frameChars);
  tui::WindowBox box(left, top, right, bottom, true, true, colours.textAttr, colours.frameAttr,
                     colours.headerAttr, playfile::TopicTitle(playFile, topic));
  if (box.Created()) {
    const platform::ScreenBuffer before = TheScreen().Buffer();
    if (box.Show(TheScreen())) {
      TheScreen().HideCursor();
      FUZZ_CHECK(TheScreen().CurrentAttr() == colours.textAttr);
      const platform::ScreenBuffer shown = TheScreen().Buffer();
      FUZZ_CHECK(SameOutside(before, shown, left, top, right, bottom));
      for (int page = 1; page <= layout.pageCount; ++page) {
        layout.currentPage = static_cast<std::int8_t>(page);
        const int first = playfile::FirstCrossRefOnPage(layout);
        layout.selectedCrossRef = static_cast<std::int8_t>(first);
        CheckSelection(layout, first != 0);
        playfile::DrawPage(TheScreen(), playfile::TopicText(playFile), layout, colours);
        if (layout.pageCount > 1)
          playfile::DrawPageMarks(TheScreen(), layout,
                                  {session.windowLeft, session.windowTop,
                                   playFile.header.windowWidth, session.windowHeight},
                                  colours.frameAttr);
        layout.drawnPage = static_cast<std::uint8_t>(page);
        if (!deep) continue;
        WalkSelection(playFile, session, layout, first != 0);
        CheckDrawingConfined(playFile, session, layout, shown);
      }
      FUZZ_CHECK(TheScreen().TopWindowBox() == &box);
      box.Hide();
      FUZZ_CHECK(TheScreen().TopWindowBox() == nullptr);
      FUZZ_CHECK(TheScreen().Buffer().cells == before.cells);
    }
  }
}

// The folded characters of text[begin, end) as the search rules read them:
// the visible characters in upper case, a line end, page break or blank run
// one blank, the codes not there.
std::vector<std::uint8_t> FoldedBetween(std::span<const std::uint8_t> text, std::size_t begin,
                                        std::size_t end) {
  std::vector<std::uint8_t> folded;
  format::TopicTextWalker walk(text.first(end), begin);
  format::TextEvent e;
  while (walk.Next(e)) {
    std::uint8_t shown = ' ';
    if (e.kind == format::TextEventKind::kCharacter)
      shown = e.byte == 0xFF ? ' ' : format::Cp437ToUpper(e.byte);
    else if (e.kind != format::TextEventKind::kNewLine && e.kind != format::TextEventKind::kNewPage)
      continue;
    if (shown == ' ' && !folded.empty() && folded.back() == ' ') continue;
    folded.push_back(shown);
  }
  return folded;
}

// Each match found again from where it begins and from just after the one
// before, the one before being what lies before it; its characters the
// pattern's when folded; its place on a page of the layout.
void CheckEachMatch(std::span<const std::uint8_t> text, const TopicLayout& layout,
                    const format::SearchableText& searchable, const format::SearchPattern& pattern,
                    const std::vector<format::TextMatch>& matches, std::size_t count) {
  const std::span<const std::uint8_t> p = pattern.Folded();
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const format::TextMatch& m = matches[i];
    FUZZ_CHECK(searchable.FindNext(pattern, m.begin) == m);
    FUZZ_CHECK(searchable.FindNext(pattern, i > 0 ? matches[i - 1].begin + 1 : 0) == m);
    FUZZ_CHECK(searchable.FindPrevious(pattern, m.begin + 1) == m);
    const std::optional<format::TextMatch> previous = searchable.FindPrevious(pattern, m.begin);
    FUZZ_CHECK(i > 0 ? previous == matches[i - 1] : !previous.has_value());
    const std::vector<std::uint8_t> folded = FoldedBetween(text, m.begin, m.end);
    // A pattern letter with a diacritic is that letter; any other is found
    // in the text without diacritics.
    FUZZ_CHECK(std::equal(folded.begin(), folded.end(), p.begin(), p.end(),
                          [](std::uint8_t shown, std::uint8_t typed) {
                            const bool accented = format::Cp437ToBase(typed) != typed;
                            return typed == (accented ? shown : format::Cp437ToBase(shown));
                          }));
    const std::optional<format::TextPlace> place = format::PlaceOfOffset(text, layout, m.begin);
    if (place) {
      FUZZ_CHECK(place->page >= 1 && place->page <= layout.pageCount);
      FUZZ_CHECK(place->line >= 1 && place->column >= layout.firstColumn);
    } else if (text[m.begin] != format::kLineEnd && text[m.begin] != format::kPageBreak &&
               layout.pageCount > 0) {
      // A character always lies on a page, unless past the last one recorded.
      FUZZ_CHECK(m.begin >= layout.pageStart[layout.pageCount + 1]);
    }
  }
  if (count > kMaxMatches) return;
  // Nothing past the last match, nor before the first.
  const std::size_t after = matches.empty() ? 0 : matches.back().begin + 1;
  FUZZ_CHECK(!searchable.FindNext(pattern, after).has_value());
  if (!matches.empty())
    FUZZ_CHECK(!searchable.FindPrevious(pattern, matches[0].begin));
  else
    FUZZ_CHECK(!searchable.FindPrevious(pattern, text.size() + 1));
}

// Returns the count of the matches, the first kMaxMatches of them in `matches`.
std::size_t CheckSearch(std::span<const std::uint8_t> text, const TopicLayout& layout,
                        const format::SearchableText& searchable,
                        const format::SearchPattern& pattern, bool deep,
                        std::vector<format::TextMatch>& matches) {
  matches.clear();
  const std::size_t count = searchable.FindAll(pattern, kMaxMatches, matches);
  FUZZ_CHECK(matches.size() == std::min(count, kMaxMatches));
  FUZZ_CHECK(!pattern.Empty() || count == 0);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const format::TextMatch& m = matches[i];
    FUZZ_CHECK(m.begin < m.end && m.end <= text.size());
    if (i > 0) FUZZ_CHECK(matches[i - 1].begin < m.begin);
  }
  if (deep) CheckEachMatch(text, layout, searchable, pattern, matches, count);
  return count;
}

// The input's pattern: the last byte's low five bits are how many of the
// bytes before it make up the pattern, or none for a short input.
format::SearchPattern InputPattern(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const std::size_t length = std::min<std::size_t>(data[size - 1] & 31u, size - 1);
  return format::SearchPattern(
      std::string_view(reinterpret_cast<const char*>(data + size - 1 - length), length));
}

// The whole play's one-pass scan finds the searchable text's matches (`all`
// of them, as CheckSearch found them) on the pages of the layout.
void CheckPagedScan(std::span<const std::uint8_t> text, const TopicLayout& layout,
                    const std::vector<format::TextMatch>& all, std::size_t count,
                    const format::SearchPattern& pattern, std::uint8_t windowRows) {
  if (count > kMaxMatches) return;
  std::vector<format::PagedMatch> expected;
  for (const format::TextMatch& m : all)
    if (const int page = format::PageOfOffset(layout, m.begin); page != 0)
      expected.push_back({m, static_cast<std::uint8_t>(page)});
  std::vector<format::PagedMatch> scanned;
  format::FindPagedMatches(text, pattern, windowRows, scanned);
  FUZZ_CHECK(scanned == expected);
}

void SearchTopic(std::span<const std::uint8_t> text, const TopicLayout& layout,
                 const format::SearchPattern& inputPattern, std::uint8_t cutAt, bool deep,
                 std::uint8_t windowRows) {
  const format::SearchableText searchable(text);
  FUZZ_CHECK(searchable.Folded().size() <= text.size());
  std::vector<format::TextMatch> matches;
  const std::size_t count = CheckSearch(text, layout, searchable, inputPattern, deep, matches);
  CheckPagedScan(text, layout, matches, count, inputPattern, windowRows);
  // A pattern cut from the text's own folded characters, where the input's
  // last byte says: it must be found.
  const std::span<const std::uint8_t> folded = searchable.Folded();
  if (folded.empty()) return;
  const std::size_t from = (std::size_t{cutAt} * 131) % folded.size();
  const std::size_t length = std::min<std::size_t>(1 + cutAt % 12, folded.size() - from);
  const format::SearchPattern own(
      std::string_view(reinterpret_cast<const char*>(folded.data() + from), length));
  CheckSearch(text, layout, searchable, own, deep, matches);
  FUZZ_CHECK(searchable.FindNext(own).has_value());
}

// The speeches read from a text's layout: each has a speaker and words,
// its ranges of characters inside the text, in order and apart.
void CheckSpeeches(std::span<const std::uint8_t> text) {
  for (const format::Speech& speech : format::ReadSpeeches(text)) {
    FUZZ_CHECK(!speech.speaker.empty() && !speech.words.empty() && !speech.cues.empty());
    std::size_t after = 0;
    for (const format::SpeechRange& r : speech.words) {
      FUZZ_CHECK(r.begin >= after && r.begin < r.end && r.end <= text.size());
      after = r.end;
    }
    FUZZ_CHECK(format::CountWords(text, speech.words) <= text.size());
  }
}

void ReadTopics(PlayFile& playFile, const playfile::ViewerSession& session,
                const format::SearchPattern& pattern, std::uint8_t cutAt, bool deep) {
  const auto& colours = session.colours;
  int count = playFile.header.topicCount < kMaxTopics ? playFile.header.topicCount : kMaxTopics;
  for (int t = 1; t <= count; ++t) {
    if (!playfile::LoadTopic(playFile, static_cast<std::uint16_t>(t)).Ok()) continue;
    TopicLayout layout{};
    format::LayOutTopic(playfile::TopicText(playFile),
                        {playFile.header.windowWidth, session.windowHeight},
                        {colours.textAttr,
                         colours.crossRefAttr,
                         {colours.emphasisAttr1, colours.emphasisAttr2, colours.emphasisAttr3}},
                        layout);
    CheckLayout(playFile, session, layout);
    CheckSpeeches(playfile::TopicText(playFile));
    SearchTopic(playfile::TopicText(playFile), layout, pattern, cutAt, deep, session.windowHeight);
    ShowTopic(playFile, session, static_cast<std::uint16_t>(t), layout, deep);
  }
  FUZZ_CHECK(!playfile::LoadTopic(playFile, 0).Ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (console == nullptr) SetUpOnce();

  const std::size_t memoryBefore = platform::MemoryInUse();
  playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(std::span(data, size)));
  const platform::Status& status = opened.status;
  FUZZ_CHECK(status.Ok() == (opened.playFile != nullptr));
  if (opened.playFile != nullptr) {
    const PlayFile& playFile = *opened.playFile;
    const playfile::ViewerSession session(playFile.header, kWindow, ColoursFor(data, size),
                                          tui::FrameChars);
    FUZZ_CHECK(session.windowHeight == kWindow.bottom - kWindow.top + 1);
    ReadNames(playFile, size);
    ReadFacts(playFile, size);
    ReadTopicList(playFile);
    ReadTopics(*opened.playFile, session, InputPattern(data, size), data[size - 1],
               fuzz::DeepCheckInput(data, size));
    opened.playFile.reset();
  } else {
    FUZZ_CHECK(status.code != playfile::kPlayFileNotFound);
  }
  if (platform::MemoryInUse() != memoryBefore) {
    std::fprintf(stderr, "play_file_fuzzer: memory in use %zu after closing, %zu before\n",
                 platform::MemoryInUse(), memoryBefore);
    std::abort();
  }
  return 0;
}
