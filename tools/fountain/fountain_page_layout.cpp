/*
 * Turns script elements into finished lines of bytes for a topic text. PageWriter cuts each
 * element's text into ranges with WrapText or WrapHanging, places the ranges at columns taken from
 * PageGeometry, and writes one line per call of its private Put into PageLines. PageLines keeps
 * all bytes in one buffer with parallel arrays for line ends, flags and roles, so an index k must
 * mean the same line in each of them. Two members carry state from line to line: role_, set before
 * an element's lines are written, and breakPending_, which keeps a blank line from following a
 * page break.
 */
#include "tools/fountain/fountain_page_layout.h"

#include <algorithm>

#include "format/play_file_format.h"

namespace scrtool {
namespace {

// Two speeches side by side need this many text columns.
constexpr int kDualMinColumns = 50;
// The blank columns before the left one of two speeches side by side, and
// at least as many between it and the right one: both set off alike.
constexpr int kDualGap = 2;

// The characters [from, to) of a text.
StyledView Part(StyledView text, std::size_t from, std::size_t to) {
  // An empty style span stands for no styles at all, so it is passed on as it is; taking a subspan
  // at a non-zero offset from it would be out of bounds.
  return {text.chars.substr(from, to - from),
          text.styles.empty() ? text.styles : text.styles.subspan(from, to - from)};
}
StyledView Part(StyledView text, TextRange r) { return Part(text, r.begin, r.end); }

// The kind of the lines of an element other than a speech.
LineKind KindOf(ElementKind kind) {
  // Speech and SpeechPair set their own kinds over this one, so speeches may fall to the default
  // here, as centred text does.
  switch (kind) {
    case ElementKind::kSceneHeading:
      return LineKind::kHeading;
    case ElementKind::kAction:
      return LineKind::kAction;
    case ElementKind::kTransition:
      return LineKind::kTransition;
    case ElementKind::kLyrics:
      return LineKind::kLyrics;
    default:
      return LineKind::kOther;
  }
}

}  // namespace

PageLines::Line PageLines::operator[](std::size_t k) const {
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  Line line{std::span<const std::uint8_t>(bytes_).subspan(begin, ends_[k] - begin),
            (flags_[k] & kPageBreakFlag) != 0,
            flags_[k] & kCrossRefsMask,
            {-1, -1},
            Role(k)};
  // The flag spares the search for the many lines without speakers, which keep {-1, -1}.
  if ((flags_[k] & kSpeakersFlag) == 0) return line;
  const auto at =
      std::lower_bound(speakers_.begin(), speakers_.end(), k,
                       [](const auto& s, std::size_t wanted) { return s.first < wanted; });
  if (at != speakers_.end() && at->first == k) line.speakers = at->second;
  return line;
}

// Adds one entry to each parallel array. The end is set to the current buffer size, so the line
// counts as blank until Close moves it. The cross-reference count is capped at 63, since the two
// bits above it in the same byte are the page break and speakers flags.
void PageLines::Open(int crossRefs, LineRole role) {
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  flags_.push_back(static_cast<std::uint8_t>(std::min<int>(crossRefs, kCrossRefsMask)));
  roles_.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(role.kind) |
                                             (role.starts ? kRoleStarts : 0)));
}

void PageLines::Append(const PageLine& line) {
  Open(line.crossRefs, line.role);
  bytes_.insert(bytes_.end(), line.bytes.begin(), line.bytes.end());
  Close();
  SetPageBreakAfter(size() - 1, line.pageBreakAfter);
  if (line.speakers[0] >= 0 || line.speakers[1] >= 0) SetSpeakers(size() - 1, line.speakers);
}

// Blank must be asked before the arrays shrink, as it reads ends_[k]. The speakers entry goes too:
// left behind, it would be out of step with the next line to take index k.
void PageLines::PopBack() {
  const std::size_t k = size() - 1;
  if (!Blank(k)) --filled_;
  bytes_.resize(k == 0 ? 0 : ends_[k - 1]);
  ends_.pop_back();
  flags_.pop_back();
  roles_.pop_back();
  if (!speakers_.empty() && speakers_.back().first == k) speakers_.pop_back();
}

void PageLines::SetPageBreakAfter(std::size_t k, bool on) {
  flags_[k] =
      static_cast<std::uint8_t>(on ? flags_[k] | kPageBreakFlag : flags_[k] & ~kPageBreakFlag);
}

// Sets the flag that operator[] tests and keeps speakers_ sorted by line, which both binary
// searches rely on. A second call for the same line replaces its pair instead of adding another.
void PageLines::SetSpeakers(std::size_t k, std::array<int, 2> speakers) {
  flags_[k] |= kSpeakersFlag;
  const auto at =
      std::lower_bound(speakers_.begin(), speakers_.end(), k,
                       [](const auto& s, std::size_t wanted) { return s.first < wanted; });
  if (at != speakers_.end() && at->first == k)
    at->second = speakers;
  else
    speakers_.insert(at, {static_cast<std::uint32_t>(k), speakers});
}

void PageLines::SetCrossRefTopic(std::size_t k, std::uint16_t topic) {
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  const auto line = std::span<std::uint8_t>(bytes_).subspan(begin, ends_[k] - begin);
  const auto code = std::find(line.begin(), line.end(), format::kCrossRefStart);
  // The start code and two topic bytes must all lie within the line; otherwise the write would
  // reach into the next line or past the buffer. On a line without the code, find gives the end
  // and the distance is 0.
  if (line.end() - code < 3) return;  // no cross-reference whole on the line
  // Low byte first: topic 0x0123 is stored as 0x23, 0x01.
  code[1] = static_cast<std::uint8_t>(topic & 0xFF);
  code[2] = static_cast<std::uint8_t>(topic >> 8);
}

// All columns scale from the text width in integer arithmetic, rounding down. A window of 80 gives
// t = 76: cue at 27, speech at 12 and 44 wide, parentheticals at 20 and 30 wide, dual columns of
// 36. The lower bounds of 1 keep the widths usable in a tiny window, where t * 7 / 12 would be 0.
PageGeometry GeometryForWidth(int windowWidth) {
  PageGeometry g{};
  const int t = std::max(1, windowWidth - 4);
  g.textColumns = t;
  // A printed page's proportions, from a text width of 60 columns: the cue
  // at 22, the speech at 10 and 35 wide, parentheticals at 16 and 24 wide.
  g.cueColumn = t * 11 / 30;
  g.dialogueColumn = t / 6;
  g.dialogueWidth = std::max(1, std::min(t * 7 / 12, t - g.dialogueColumn));
  g.parentheticalColumn = t * 4 / 15;
  g.parentheticalWidth = std::max(1, std::min(t * 2 / 5, t - g.parentheticalColumn));
  g.dualColumnWidth = t >= kDualMinColumns ? (t - 2 * kDualGap) / 2 : 0;
  return g;
}

// Notes and underline share one switch, so a change from one to the other writes nothing in Put.
std::uint8_t SwitchForStyle(std::uint8_t style) {
  if (style & kStyleNote) return format::kEmphasis3;
  if (style & kStyleBold) return format::kEmphasis1;
  if (style & kStyleItalic) return format::kEmphasis2;
  if (style & kStyleUnderline) return format::kEmphasis3;
  return 0;
}

// Greedy: each pass takes a gap and the word after it, and adds both to the open line if they fit.
// With width 6, "aaa bb cccc" gives [0, 6) and [7, 11): "bb" brings the line to exactly 6, "cccc"
// would bring it to 11.
std::vector<TextRange> WrapText(std::string_view c, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(1, width));
  std::vector<TextRange> lines;
  TextRange line{0, 0};
  bool open = false;  // `line` has a word
  for (std::size_t i = 0; i < c.size();) {
    const std::size_t gapStart = i;
    while (i < c.size() && c[i] == ' ') ++i;
    const std::size_t wordStart = i;
    while (i < c.size() && c[i] != ' ') ++i;
    if (wordStart == i) break;  // blanks at the end
    std::size_t from = wordStart;
    if (open) {
      // While a line is open, gapStart equals line.end, so i - gapStart counts the blanks and the
      // word together.
      if (line.end - line.begin + (i - gapStart) <= w) {
        line.end = i;
        continue;
      }
      lines.push_back(line);
      open = false;
    }
    // At the start of a line: a word longer than the line is broken.
    for (; i - from > w; from += w) lines.push_back({from, from + w});
    // The rest of the word, 1 to w characters, opens a line that later words may still join. A
    // word of 10 at width 4 gives pieces of 4 and 4, and leaves 2 here.
    line = {from, i};
    open = true;
  }
  // Writes the last open line. Without any word it gives one empty range, so callers get at least
  // one line for any text.
  if (open || lines.empty()) lines.push_back(open ? line : TextRange{0, 0});
  return lines;
}

std::vector<TextRange> WrapHanging(std::string_view text, int width, int hang) {
  std::vector<TextRange> lines = WrapText(text, width);
  // Also returns early where the narrower width would be zero or less.
  if (lines.size() < 2 || hang <= 0 || width <= hang) return lines;
  // The first line stays as it is; the rest is wrapped again, narrower.
  const std::size_t rest = lines[1].begin;
  lines.resize(1);
  for (const TextRange& r : WrapText(text.substr(rest), width - hang))
    lines.push_back({rest + r.begin, rest + r.end});
  // Ranges from the second wrapping count from `rest`, so they were moved back to positions in the
  // whole text.
  return lines;
}

// Writes exactly one line, an empty one for no segments. Segments must come in order from left to
// right, as blanks are only added up to a column not yet reached. The column counts characters and
// blanks but not switch bytes, which therefore don't shift a later segment.
void PageWriter::Put(std::span<const Segment> segments) {
  lines_.Open(0, role_);
  // Only the first line written after role_ is set starts its element; the wrapped lines after it
  // don't.
  role_.starts = false;
  int column = 0;
  for (const Segment& s : segments) {
    for (; column < s.column; ++column) lines_.Put(' ');
    column += static_cast<int>(s.text.chars.size());
    if (s.text.styles.empty()) {
      // One style for the whole text: its characters go in as they are.
      const std::uint8_t code = SwitchForStyle(s.style);
      if (s.text.chars.empty()) continue;
      if (code) lines_.Put(code);
      lines_.Put(s.text.chars);
      if (code) lines_.Put(code);
      continue;
    }
    std::uint8_t open = 0;
    for (std::size_t i = 0; i < s.text.chars.size(); ++i) {
      const std::uint8_t code = SwitchForStyle(s.text.Style(i) | s.style);
      // The same byte opens and closes a style. Going from bold to italic writes kEmphasis1 to
      // close, then kEmphasis2 to open, so two are never on at once.
      if (code != open) {
        if (open) lines_.Put(open);
        if (code) lines_.Put(code);
        open = code;
      }
      lines_.Put(static_cast<std::uint8_t>(s.text.chars[i]));
    }
    if (open) lines_.Put(open);
  }
  lines_.Close();
  // Any line written, even a blank one, ends the wait after a page break.
  breakPending_ = false;
}

void PageWriter::Wrapped(StyledView text, int column, int width, std::uint8_t style, int hang) {
  const std::vector<TextRange> pieces = WrapHanging(text.chars, width, hang);
  // A long text's lines in one step, not by doubling the buffer.
  lines_.Reserve(text.chars.size() + pieces.size() * static_cast<std::size_t>(column + hang));
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Segment s{k == 0 ? column : column + hang, Part(text, pieces[k]), style};
    Put({&s, 1});
  }
}

void PageWriter::Gap() {
  if (lines_.empty() || breakPending_ || lines_.back().bytes.empty()) return;
  // The blank line needs a role of its own, and Put clears role_.starts, so the caller's role is
  // saved and put back.
  const LineRole kept = role_;
  role_ = {LineKind::kBlank, false};
  Put({});
  role_ = kept;
}

void PageWriter::Centred(StyledView text, std::uint8_t style, LineKind kind) {
  role_ = {kind, true};
  for (const TextRange& r : WrapText(text.chars, g_.textColumns)) {
    // An odd blank left over goes to the right: 21 characters in 76 columns begin at column 27.
    const Segment s{(g_.textColumns - static_cast<int>(r.end - r.begin)) / 2, Part(text, r), style};
    Put({&s, 1});
  }
}

void PageWriter::Left(StyledView text, std::uint8_t style) {
  role_ = {LineKind::kOther, true};
  Wrapped(text, 0, g_.textColumns, style);
}

void PageWriter::Raw(std::vector<std::uint8_t> bytes, int crossRefs) {
  lines_.Append({std::move(bytes), false, crossRefs, {-1, -1}, {LineKind::kOther, true}});
  // Append goes round Put, so the flag has to be cleared here.
  breakPending_ = false;
}

void PageWriter::Element(const ScriptElement& e, int speaker) {
  if (e.kind == ElementKind::kPageBreak) {
    // A break is a flag on the line before it, so one ahead of all lines has nothing to sit on and
    // is dropped, and several in a row count as one.
    if (!lines_.empty() && !breakPending_) {
      // A blank line just before the break would only end the page early.
      if (lines_.back().bytes.empty() && lines_.size() > 1) lines_.PopBack();
      lines_.SetPageBreakAfter(lines_.size() - 1, true);
      breakPending_ = true;
    }
    return;
  }
  if (e.kind == ElementKind::kSection) return;
  // Must come before role_ is set for the element, and is skipped for an element joined to the one
  // before.
  if (!e.joined) Gap();
  role_ = {KindOf(e.kind), true};
  const int t = g_.textColumns;
  switch (e.kind) {
    case ElementKind::kSceneHeading:
      Wrapped(e.text, 0, t, kStyleBold);
      break;
    case ElementKind::kAction:
      for (std::size_t k = 0; k < e.lines.size(); ++k) {
        const StyledView line = e.lines[k];
        std::size_t indent = 0;
        while (indent < line.chars.size() && line.chars[indent] == ' ') ++indent;
        if (indent == line.chars.size()) {
          Put({});
          continue;
        }
        // Leading blanks become the column, so wrapped lines keep the indent. It is capped at half
        // the width to leave room for the words: with t = 76, 50 blanks give column 38 and a width
        // of 38.
        const int column = std::min(static_cast<int>(indent), t / 2);
        Wrapped(Part(line, indent, line.chars.size()), column, t - column, 0);
      }
      break;
    case ElementKind::kSpeech:
      Speech(e, speaker);
      break;
    case ElementKind::kTransition:
      for (const TextRange& r : WrapText(e.text.chars, t)) {
        // Each wrapped line is set flush right by itself: 7 characters in 76 columns begin at
        // column 69.
        const Segment s{t - static_cast<int>(r.end - r.begin), Part(e.text, r), 0};
        Put({&s, 1});
      }
      break;
    case ElementKind::kCentred:
      for (std::size_t k = 0; k < e.lines.size(); ++k) Centred(e.lines[k]);
      break;
    case ElementKind::kLyrics:
      for (std::size_t k = 0; k < e.lines.size(); ++k)
        Wrapped(e.lines[k], g_.dialogueColumn, g_.dialogueWidth, kStyleItalic);
      break;
    case ElementKind::kPageBreak:
    case ElementKind::kSection:
      break;
  }
}

void PageWriter::Speech(const ScriptElement& e, int speaker) {
  // Remembered because a long cue may wrap; the speaker belongs to its first line.
  const std::size_t first = lines_.size();
  role_ = {LineKind::kCue, true};
  Wrapped(e.text, g_.cueColumn, g_.textColumns - g_.cueColumn, 0);
  if (lines_.size() > first) lines_.SetSpeakers(first, {speaker, -1});
  for (std::size_t k = 0; k < e.lines.size(); ++k) {
    const StyledView text = e.lines[k];
    // Only the kind changes: the cue has already used up role_.starts, so the whole speech counts
    // as one element.
    role_.kind = e.lines.Tag(k) == SpeechLine::kParenthetical ? LineKind::kParenthetical
                 : e.lines.Tag(k) == SpeechLine::kLyric       ? LineKind::kSpeechLyric
                                                              : LineKind::kDialogue;
    switch (e.lines.Tag(k)) {
      case SpeechLine::kDialogue:
      default:
        if (text.Empty())
          Put({});
        else
          Wrapped(text, g_.dialogueColumn, g_.dialogueWidth, 0);
        break;
      case SpeechLine::kParenthetical:
        // Its lines after the first under the character after its bracket.
        Wrapped(text, g_.parentheticalColumn, g_.parentheticalWidth, 0, 1);
        break;
      case SpeechLine::kLyric:
        Wrapped(text, g_.dialogueColumn, g_.dialogueWidth, kStyleItalic);
        break;
    }
  }
}

// Builds segments without writing them, since a line can only be written once both speeches' parts
// of it are known. Columns count from the speech's own left edge; SpeechPair shifts them. A width
// of 36 puts the cue at 9 and parentheticals at 3.
std::vector<PageWriter::Segment> PageWriter::SpeechColumn(const ScriptElement& e, int width) {
  std::vector<Segment> out;
  const int cue = width / 4, parenthetical = std::min(3, width / 8);
  for (const TextRange& r : WrapText(e.text.chars, width - cue))
    out.push_back({cue, Part(e.text, r), 0});
  for (std::size_t k = 0; k < e.lines.size(); ++k) {
    const StyledView text = e.lines[k];
    const bool inBrackets = e.lines.Tag(k) == SpeechLine::kParenthetical;
    const int column = inBrackets ? parenthetical : 0, hang = inBrackets ? 1 : 0;
    const std::uint8_t style = e.lines.Tag(k) == SpeechLine::kLyric ? kStyleItalic : 0;
    if (text.Empty()) {
      out.push_back({0, {}, 0});
      continue;
    }
    const std::vector<TextRange> pieces = WrapHanging(text.chars, width - column, hang);
    for (std::size_t p = 0; p < pieces.size(); ++p)
      out.push_back({p == 0 ? column : column + hang, Part(text, pieces[p]), style});
  }
  return out;
}

void PageWriter::SpeechPair(const ScriptElement& a, int speakerA, const ScriptElement& b,
                            int speakerB) {
  if (g_.dualColumnWidth == 0) {
    // One after the other, the second set off by a blank line.
    Element(a, speakerA);
    // Needed when the second speech is joined, as Element then adds no blank line. Otherwise the
    // Gap within Element finds this one and does nothing.
    Gap();
    Element(b, speakerB);
    return;
  }
  if (!a.joined) Gap();
  const int width = g_.dualColumnWidth;
  // The right column ends at the text's edge. With 76 columns and a width of 36, the left speech
  // takes columns 2 to 37 and the right one begins at 40.
  const int right = g_.textColumns - width;
  const auto left = SpeechColumn(a, width);
  const auto other = SpeechColumn(b, width);
  const std::size_t first = lines_.size();
  role_ = {LineKind::kDual, true};
  // Runs to the end of the longer speech; the shorter one just stops adding segments.
  for (std::size_t k = 0; k < std::max(left.size(), other.size()); ++k) {
    Segment s[2];
    std::size_t n = 0;
    if (k < left.size() && !left[k].text.chars.empty()) {
      s[n] = left[k];
      s[n++].column += kDualGap;
    }
    if (k < other.size()) {
      s[n] = other[k];
      s[n++].column += right;
    }
    Put({s, n});
  }
  // Line `first` exists, because each SpeechColumn holds at least the cue's line. Both speakers
  // are noted on it, the left one first.
  lines_.SetSpeakers(first, {speakerA, speakerB});
}

}  // namespace scrtool
