/*
 * Lays script elements out as lines of bytes for a window of a given width. GeometryForWidth fixes
 * the columns, WrapText breaks styled text into pieces, and PageWriter places the pieces and
 * collects the lines in order, with emphasis switches written between the characters. Blank lines
 * and page breaks depend on what was written last, so elements must be given in script order. The
 * speaker numbers set on cue lines are what the importer later counts speeches by.
 */
#include "tools/scrtool/fountain_page_layout.h"

#include <algorithm>

#include "format/play_file_format.h"

namespace scrtool {
namespace {

// Two speeches side by side need this many text columns.
constexpr int kDualMinColumns = 50;

// Adds the style to what each character already has, so an underlined word in a bold heading keeps
// both bits.
StyledText WithStyle(const StyledText& text, std::uint8_t style) {
  StyledText out = text;
  for (std::uint8_t& s : out.styles) s |= style;
  return out;
}

}  // namespace

// The divisions round down, and the widths are held to at least 1 and to the space right of their
// column. At a window width of 80 the text has 76 columns: cue at 27, speech at 12 and 44 wide,
// parentheticals at 20 and 30 wide, and dual columns of 37.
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
  g.dualColumnWidth = t >= kDualMinColumns ? (t - 2) / 2 : 0;
  return g;
}

// A character gets one switch, so combined styles are decided by the order of these tests: bold
// italic shows as bold, and a note outranks the rest. Notes and underlining share a switch.
std::uint8_t SwitchForStyle(std::uint8_t style) {
  if (style & kStyleNote) return format::kEmphasis3;
  if (style & kStyleBold) return format::kEmphasis1;
  if (style & kStyleItalic) return format::kEmphasis2;
  if (style & kStyleUnderline) return format::kEmphasis3;
  return 0;
}

// Greedy wrapping that keeps the blanks between words on one line and drops them at a break. At
// width 10, "the old  house" gives "the old" and "house", since 7 + 2 + 5 passes 10. Blanks at the
// start and end of the text are dropped too.
std::vector<StyledText> WrapText(const StyledText& text, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(1, width));
  const std::string& c = text.chars;
  std::vector<StyledText> lines;
  StyledText line;
  auto append = [&](std::size_t from, std::size_t to) {
    line.chars.append(c, from, to - from);
    line.styles.insert(line.styles.end(), text.styles.begin() + static_cast<std::ptrdiff_t>(from),
                       text.styles.begin() + static_cast<std::ptrdiff_t>(to));
  };
  for (std::size_t i = 0; i < c.size();) {
    const std::size_t gapStart = i;
    while (i < c.size() && c[i] == ' ') ++i;
    const std::size_t wordStart = i;
    while (i < c.size() && c[i] != ' ') ++i;
    if (wordStart == i) break;  // blanks at the end
    // A word of 25 characters at width 10 gives two full lines and a rest of 5, which stays open
    // for the next word.
    std::size_t from = wordStart;
    if (!line.Empty()) {
      if (line.chars.size() + (i - gapStart) <= w) {
        append(gapStart, i);
        continue;
      }
      lines.push_back(std::move(line));
      line = {};
    }
    // At the start of a line: a word longer than the line is broken.
    while (i - from > w) {
      append(from, from + w);
      lines.push_back(std::move(line));
      line = {};
      from += w;
    }
    append(from, i);
  }
  // Empty text still gives one empty line, so callers can count on at least one piece.
  if (!line.Empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

// Writes one line from segments given from left to right. The column counts shown characters only,
// not switch bytes, so the padding before a second segment is right even when the first one has
// emphasis.
void PageWriter::Put(std::span<const Segment> segments) {
  PageLine line;
  int column = 0;
  for (const Segment& s : segments) {
    for (; column < s.column; ++column) line.bytes.push_back(' ');
    std::uint8_t open = 0;
    for (std::size_t i = 0; i < s.text->chars.size(); ++i) {
      const std::uint8_t code = SwitchForStyle(s.text->styles[i]);
      if (code != open) {
        // The same code both opens and closes an emphasis, so the old one is closed before another
        // opens. It is closed at the end of a segment as well, which keeps it out of the padding
        // and the next line.
        if (open) line.bytes.push_back(open);
        if (code) line.bytes.push_back(code);
        open = code;
      }
      line.bytes.push_back(static_cast<std::uint8_t>(s.text->chars[i]));
    }
    if (open) line.bytes.push_back(open);
    column += static_cast<int>(s.text->chars.size());
  }
  lines_.push_back(std::move(line));
  breakPending_ = false;
}

void PageWriter::Wrapped(const StyledText& text, int column, int width, std::uint8_t style) {
  for (const StyledText& piece : WrapText(WithStyle(text, style), width)) {
    const Segment s{column, &piece};
    Put({&s, 1});
  }
}

// Asks for a blank line instead of forcing one: nothing is added at the top, straight after a page
// break or below a line that is already blank, so repeated calls do not pile up.
void PageWriter::Gap() {
  if (lines_.empty() || breakPending_ || lines_.back().bytes.empty()) return;
  lines_.push_back({});
}

void PageWriter::Centred(const StyledText& text, std::uint8_t style) {
  for (const StyledText& piece : WrapText(WithStyle(text, style), g_.textColumns)) {
    // Each wrapped piece is centred by itself: 9 characters in 76 columns start at column 33.
    const Segment s{(g_.textColumns - static_cast<int>(piece.chars.size())) / 2, &piece};
    Put({&s, 1});
  }
}

void PageWriter::Left(const StyledText& text, std::uint8_t style) {
  Wrapped(text, 0, g_.textColumns, style);
}

// Takes a line that is already encoded, such as a cross reference. It is not wrapped or styled
// here, so the caller has to keep it within the width.
void PageWriter::Raw(std::vector<std::uint8_t> bytes, int crossRefs) {
  lines_.push_back({std::move(bytes), false, crossRefs, {-1, -1}});
  breakPending_ = false;
}

void PageWriter::Element(const ScriptElement& e, int speaker) {
  if (e.kind == ElementKind::kPageBreak) {
    // A break at the top or straight after another break has no effect, so no empty page comes of
    // it.
    if (!lines_.empty() && !breakPending_) {
      // A blank line just before the break would only end the page early.
      if (lines_.back().bytes.empty() && lines_.size() > 1) lines_.pop_back();
      // The break is a mark on the last line written, which is why the blank line above is removed
      // only when another line remains to carry it.
      lines_.back().pageBreakAfter = true;
      breakPending_ = true;
    }
    return;
  }
  // Sections are placed by whoever cuts the script into topics, so here they must not even cause a
  // gap.
  if (e.kind == ElementKind::kSection) return;
  if (!e.joined) Gap();
  const int t = g_.textColumns;
  switch (e.kind) {
    case ElementKind::kSceneHeading:
      Wrapped(e.text, 0, t, kStyleBold);
      break;
    case ElementKind::kAction:
      for (const StyledText& line : e.lines) {
        std::size_t indent = 0;
        while (indent < line.chars.size() && line.chars[indent] == ' ') ++indent;
        if (indent == line.chars.size()) {
          // Put directly, not through Gap, so several blank lines in a row within an action are
          // kept.
          Put({});
          continue;
        }
        // The indent is kept up to half the width, so that enough room is left to wrap in: 50
        // blanks in 76 columns become 38, with 38 columns for the text. Wrapped lines repeat the
        // indent.
        const int column = std::min(static_cast<int>(indent), t / 2);
        StyledText rest;
        rest.chars = line.chars.substr(indent);
        rest.styles.assign(line.styles.begin() + static_cast<std::ptrdiff_t>(indent),
                           line.styles.end());
        Wrapped(rest, column, t - column, 0);
      }
      break;
    case ElementKind::kSpeech:
      Speech(e, speaker);
      break;
    case ElementKind::kTransition:
      for (const StyledText& piece : WrapText(e.text, t)) {
        // Ends each piece at the right edge.
        const Segment s{t - static_cast<int>(piece.chars.size()), &piece};
        Put({&s, 1});
      }
      break;
    case ElementKind::kCentred:
      for (const StyledText& line : e.lines) Centred(line);
      break;
    case ElementKind::kLyrics:
      for (const StyledText& line : e.lines)
        Wrapped(line, g_.dialogueColumn, g_.dialogueWidth, kStyleItalic);
      break;
    case ElementKind::kPageBreak:
    case ElementKind::kSection:
      break;
  }
}

void PageWriter::Speech(const ScriptElement& e, int speaker) {
  // Remembers where the cue begins. Only its first line carries the speaker, so a cue wrapped over
  // two lines still counts as one speech.
  const std::size_t first = lines_.size();
  Wrapped(e.text, g_.cueColumn, g_.textColumns - g_.cueColumn, 0);
  if (lines_.size() > first) lines_[first].speakers[0] = speaker;
  for (const SpeechLine& line : e.speech) {
    switch (line.kind) {
      case SpeechLine::Kind::kDialogue:
        if (line.text.Empty())
          Put({});
        else
          Wrapped(line.text, g_.dialogueColumn, g_.dialogueWidth, 0);
        break;
      case SpeechLine::Kind::kParenthetical:
        Wrapped(line.text, g_.parentheticalColumn, g_.parentheticalWidth, 0);
        break;
      case SpeechLine::Kind::kLyric:
        Wrapped(line.text, g_.dialogueColumn, g_.dialogueWidth, kStyleItalic);
        break;
    }
  }
}

// Wraps a speech for half the page without writing it, as pairs of column and text, so that
// SpeechPair can put two side by side. The columns count from the left edge of the half; at a
// width of 37 the cue is at 9 and parentheticals at 3.
std::vector<std::pair<int, StyledText>> PageWriter::SpeechColumn(const ScriptElement& e,
                                                                 int width) {
  std::vector<std::pair<int, StyledText>> out;
  const int cue = width / 4, parenthetical = std::min(3, width / 8);
  for (StyledText& piece : WrapText(e.text, width - cue)) out.emplace_back(cue, std::move(piece));
  for (const SpeechLine& line : e.speech) {
    const int column = line.kind == SpeechLine::Kind::kParenthetical ? parenthetical : 0;
    const std::uint8_t style = line.kind == SpeechLine::Kind::kLyric ? kStyleItalic : 0;
    if (line.text.Empty()) {
      out.emplace_back(0, StyledText{});
      continue;
    }
    for (StyledText& piece : WrapText(WithStyle(line.text, style), width - column))
      out.emplace_back(column, std::move(piece));
  }
  return out;
}

void PageWriter::SpeechPair(const ScriptElement& a, int speakerA, const ScriptElement& b,
                            int speakerB) {
  // Too narrow for two columns, so the speeches go one below the other. The second is copied to
  // clear its joined flag, which would otherwise suppress the blank line between them.
  if (g_.dualColumnWidth == 0) {
    Element(a, speakerA);
    ScriptElement second = b;
    second.joined = false;
    Element(second, speakerB);
    return;
  }
  if (!a.joined) Gap();
  const int width = g_.dualColumnWidth;
  // The right half ends at the text's edge, and the rounding goes into the space between: with 76
  // columns it starts at 39, two columns after the left one ends.
  const int right = g_.textColumns - width;
  const auto left = SpeechColumn(a, width);
  const auto other = SpeechColumn(b, width);
  const std::size_t first = lines_.size();
  // Runs to the longer of the two. Once one speech is finished its segment is left out, and the
  // other keeps its column.
  for (std::size_t k = 0; k < std::max(left.size(), other.size()); ++k) {
    Segment s[2];
    std::size_t n = 0;
    if (k < left.size()) s[n++] = {left[k].first, &left[k].second};
    if (k < other.size()) s[n++] = {right + other[k].first, &other[k].second};
    Put({s, n});
  }
  // Both cues start on this line, so it carries both speakers. It exists because wrapping a cue
  // gives at least one piece.
  lines_[first].speakers = {speakerA, speakerB};
}

}  // namespace scrtool
