#include "tools/fountain/fountain_pagination.h"

#include <string_view>

namespace scrtool {
namespace {

constexpr std::string_view kMore = "(MORE)";
constexpr std::string_view kContinued = " (CONT'D)";
constexpr int kMostCueRowsAgain = 3;

bool SpeechBody(LineKind kind) {
  return kind == LineKind::kParenthetical || kind == LineKind::kDialogue ||
         kind == LineKind::kSpeechLyric;
}

// A verse of lyrics, side-by-side speeches: lines kept on one page where they fit one.
bool Grouped(LineKind kind) {
  return kind == LineKind::kLyrics || kind == LineKind::kSpeechLyric || kind == LineKind::kDual;
}

// The columns a line shows: its bytes but the switches and codes below a blank.
int ShownWidth(std::span<const std::uint8_t> bytes) {
  int width = 0;
  for (const std::uint8_t b : bytes) width += b >= ' ' ? 1 : 0;
  return width;
}

}  // namespace

Paginator::Paginator(const PageLines& lines, const PageFrame& frame)
    : lines_(lines), f_(frame), more_(static_cast<std::size_t>(frame.cueColumn), ' ') {
  more_.insert(more_.end(), kMore.begin(), kMore.end());
}

bool Paginator::SameElement(std::size_t a, std::size_t b) const {
  for (std::size_t k = a + 1; k <= b; ++k)
    if (Role(k).starts || Role(k).kind == LineKind::kBlank) return false;
  return true;
}

// Whether the speech of line `last` goes on at the first line from `next`
// on that is not blank.
bool Paginator::SpeechCut(std::size_t last, std::size_t next) const {
  const LineKind kind = Role(last).kind;
  if (kind != LineKind::kCue && !SpeechBody(kind)) return false;
  while (next < lines_.size() && Blank(next)) ++next;
  return next < lines_.size() && SpeechBody(Role(next).kind) && SameElement(last, next);
}

std::size_t Paginator::ElementStart(std::size_t k, std::size_t floor) const {
  while (k > floor && !Role(k).starts) --k;
  return k;
}

// The first line of the cue of the speech of line k; the speech found last
// is kept, so that the pages of one long speech do not seek its cue again.
std::size_t Paginator::CueOf(std::size_t k) {
  const bool known = knownCue_ != kNoCue && knownTo_ <= k;
  std::size_t j = k;
  while (j > 0 && !Role(j).starts) {
    if (known && j == knownTo_) {
      j = knownCue_;
      break;
    }
    --j;
  }
  knownCue_ = j;
  knownTo_ = k;
  return j;
}

// Where the group that lines `last` and `next` share begins, when it fits
// on a page of its own (with the cue again, in a speech); kNoCue when they
// share none or it is longer.
std::size_t Paginator::GroupRule(std::size_t last, std::size_t next) const {
  const LineKind kind = Role(last).kind;
  if (!Grouped(kind) || Role(next).kind != kind) return kNoCue;
  const std::size_t most =
      static_cast<std::size_t>(f_.linesPerPage) - (kind == LineKind::kSpeechLyric ? 1 : 0);
  std::size_t start = last;
  while (start > 0 && !Role(start).starts && Role(start - 1).kind == kind) {
    --start;
    if (last - start >= most) return kNoCue;
  }
  std::size_t end = next + 1;
  while (end < lines_.size() && !Role(end).starts && Role(end).kind == kind) {
    ++end;
    if (end - start > most) return kNoCue;
  }
  return end - start <= most ? start : kNoCue;
}

// Where the page from line `s` ends instead of before line `b`, by the
// rules of a printed page (b itself where none moves it); `cueRows`: the
// rows of the cue shown again at its top.
std::size_t Paginator::Rule(std::size_t s, std::size_t b, int room, int cueRows) const {
  std::size_t e = b;
  while (e > s && Blank(e - 1)) --e;
  if (e == s) return s;
  const std::size_t last = e - 1;
  const LineRole role = Role(last);
  // What introduces the lines after it goes with them.
  if (role.kind == LineKind::kCue || role.kind == LineKind::kParenthetical ||
      role.kind == LineKind::kHeading || (role.kind == LineKind::kDual && role.starts))
    return last;
  std::size_t next = b;
  while (next < lines_.size() && Blank(next)) ++next;
  if (next == lines_.size() || !SameElement(last, next)) return b;  // between elements
  if (const std::size_t group = GroupRule(last, next); group != kNoCue) return group;
  const bool twoBefore = last > s && !role.starts && Role(last - 1).kind != LineKind::kCue;
  if (role.kind == LineKind::kAction) {
    const bool twoAfter = next + 1 < lines_.size() && SameElement(next, next + 1);
    return twoBefore && twoAfter ? b : ElementStart(last, s);
  }
  if (SpeechBody(role.kind)) {
    if (!twoBefore) return ElementStart(last, s);                   // the speech moves whole
    if (static_cast<int>(e - s) + cueRows + 1 > room) return last;  // room for "(MORE)"
  }
  return b;
}

// The line the next page begins at, the page from `s` being full before
// line `k`: the rules applied until none moves it; where they would leave
// the page empty, the same from the line before k (a paragraph that fills
// the page then leaves two of its lines for the next), else the full page.
std::size_t Paginator::BreakBefore(std::size_t s, std::size_t k, int room, int cueRows) const {
  for (const std::size_t from : {k, k - 1}) {
    if (from <= s) break;
    std::size_t b = from;
    for (;;) {
      const std::size_t moved = Rule(s, b, room, cueRows);
      if (moved == b) return b;
      if (moved <= s) break;
      b = moved;
    }
  }
  return k;
}

Page Paginator::Next(std::size_t begin, int room) {
  const std::size_t n = lines_.size();
  Page p{begin, begin, begin, kNoCue, 0, false, false};
  std::size_t s = begin;
  while (s < n && Blank(s)) ++s;  // no page begins with a blank line
  p.first = s;
  if (s < n && SpeechBody(Role(s).kind)) {
    p.cue = CueOf(s);
    for (std::size_t k = p.cue; k < s && Role(k).kind == LineKind::kCue; ++k) ++p.cueRows;
    // A cue is shown again where it is a cue's few lines and leaves the page
    // a line of the speech and "(MORE)": a cue that wraps further (a
    // paragraph forced as one) would fill the pages it is repeated on.
    if (p.cueRows > kMostCueRowsAgain || p.cueRows + 2 > room) {
      p.cue = kNoCue;
      p.cueRows = 0;
    }
  }
  int rows = p.cueRows;
  std::size_t k = s;
  while (k < n && (rows < room || k == s)) {
    ++rows;
    if (lines_.PageBreakAfter(k++)) {
      p.endsAtBreak = true;
      break;
    }
  }
  std::size_t b = !p.endsAtBreak && k < n ? BreakBefore(s, k, room, p.cueRows) : k;
  auto shownEnd = [&] {
    std::size_t e = b;
    while (e > s && Blank(e - 1)) --e;
    return e;
  };
  std::size_t e = shownEnd();
  bool cut = e > s && SpeechCut(e - 1, b);
  if (cut && static_cast<int>(e - s) + p.cueRows + 1 > room && e - 1 > s) {
    b = e - 1;  // a full page cut in a speech: its last line goes over for "(MORE)"
    e = shownEnd();
    cut = e > s && SpeechCut(e - 1, b);
  }
  p.more = cut && static_cast<int>(e - s) + p.cueRows + 1 <= room;
  p.last = e;
  p.next = b;
  return p;
}

std::vector<std::uint8_t> Paginator::CueAgain(const Page& page, int r) const {
  const std::span<const std::uint8_t> cue = lines_[page.cue + static_cast<std::size_t>(r)].bytes;
  std::vector<std::uint8_t> bytes(cue.begin(), cue.end());
  // The same speech goes on: its speaker is not counted again.
  if (r + 1 == page.cueRows &&
      ShownWidth(cue) + static_cast<int>(kContinued.size()) <= f_.textColumns)
    bytes.insert(bytes.end(), kContinued.begin(), kContinued.end());
  return bytes;
}

void Paginator::Emit(const Page& page, PageLines& out) const {
  ForEachLine(page, [&](const PageLines::Line& line) {
    out.Open(line.crossRefs, line.role);
    out.Put(line.bytes);
    out.Close();
    if (line.speakers[0] >= 0 || line.speakers[1] >= 0)
      out.SetSpeakers(out.size() - 1, line.speakers);
  });
}

}  // namespace scrtool
