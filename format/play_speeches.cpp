#include "format/play_speeches.h"

#include <algorithm>
#include <optional>

#include "format/cp437_letters.h"
#include "format/topic_text_walker.h"

namespace format {

namespace {

// The characters of a text, line by line: a character's column is its place
// among its line's characters, as the walker counts columns.
struct Cell {
  std::size_t offset;
  std::uint8_t byte;
};

class TextLines {
 public:
  explicit TextLines(std::span<const std::uint8_t> text) {
    TopicTextWalker walker(text);
    TextEvent e{};
    while (walker.Next(e)) {
      if (e.kind == TextEventKind::kCharacter) cells_.push_back({e.offset, e.byte});
      if (e.kind == TextEventKind::kNewLine || e.kind == TextEventKind::kNewPage) {
        ends_.push_back(cells_.size());
        pageEnds_.push_back(e.kind == TextEventKind::kNewPage);
      }
    }
    ends_.push_back(cells_.size());
    pageEnds_.push_back(false);
  }

  std::size_t size() const { return ends_.size(); }
  std::span<const Cell> operator[](std::size_t k) const {
    const std::size_t first = k == 0 ? 0 : ends_[k - 1];
    return std::span<const Cell>(cells_).subspan(first, ends_[k] - first);
  }
  bool EndsPage(std::size_t k) const { return pageEnds_[k]; }

 private:
  std::vector<Cell> cells_;
  std::vector<std::size_t> ends_;  // where each line's cells end
  std::vector<bool> pageEnds_;     // the line ends at a page break
};

using Cells = std::span<const Cell>;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The column of a line's first character that is not a blank; kNone for a
// line of blanks.
std::size_t Indent(Cells line) {
  for (std::size_t k = 0; k < line.size(); ++k)
    if (line[k].byte != ' ') return k;
  return kNone;
}

// Columns [begin, end) of a line without the blanks at either side.
struct Span {
  std::size_t begin, end;
};
Span Trim(Cells line, Span s) {
  while (s.begin < s.end && line[s.begin].byte == ' ') ++s.begin;
  while (s.end > s.begin && line[s.end - 1].byte == ' ') --s.end;
  return s;
}

SpeechRange RangeOf(Cells line, Span s) {
  return {line[s.begin].offset, line[s.end - 1].offset + 1};
}

std::string BytesOf(Cells line, Span s) {
  std::string out;
  for (std::size_t k = s.begin; k < s.end; ++k) out += static_cast<char>(line[k].byte);
  return out;
}

bool Equals(Cells line, Span s, std::string_view chars) {
  if (s.end - s.begin != chars.size()) return false;
  for (std::size_t k = 0; k < chars.size(); ++k)
    if (line[s.begin + k].byte != static_cast<std::uint8_t>(chars[k])) return false;
  return true;
}

// Adds the words of columns [from, end of line) to `words`: what stands
// between brackets left out, `depth` the brackets open, carried from line
// to line of a speech.
void AddWords(Cells line, std::size_t from, std::size_t to, int& depth,
              std::vector<SpeechRange>& words) {
  std::size_t start = kNone, last = 0;
  const auto close = [&] {
    if (start != kNone) words.push_back({line[start].offset, line[last].offset + 1});
    start = kNone;
  };
  for (std::size_t k = from; k < to && k < line.size(); ++k) {
    const std::uint8_t b = line[k].byte;
    if (b == '(') {
      close();
      ++depth;
    } else if (b == ')' && depth > 0) {
      --depth;
    } else if (depth == 0 && b != ' ') {
      if (start == kNone) start = k;
      last = k;
    }
  }
  close();
}

// The name of a screenplay cue written in columns `s`: without its
// extensions, the bracketed groups after it; none unless it is a name in
// capitals (a lower-case letter here and there, as in "McCREEDY", aside)
// that does not end as a sentence does.
std::optional<Span> CueName(Cells line, Span s) {
  s = Trim(line, s);
  while (s.end > s.begin && line[s.end - 1].byte == ')') {
    std::size_t open = s.end - 1;
    while (open > s.begin && line[open].byte != '(') --open;
    if (open == s.begin || line[open - 1].byte != ' ') return std::nullopt;
    s = Trim(line, {s.begin, open});
  }
  int upper = 0, lower = 0;
  for (std::size_t k = s.begin; k < s.end; ++k) {
    const std::uint8_t b = line[k].byte;
    if (b == '(' || b == ')' || (b == ' ' && line[k + 1].byte == ' ')) return std::nullopt;
    upper += IsCp437Upper(b) ? 1 : 0;
    lower += IsCp437Lower(b) ? 1 : 0;
  }
  if (s.begin == s.end || upper == 0 || upper <= 2 * lower) return std::nullopt;
  // Capitals that end a sentence or a clause are a transition: BLACKOUT.
  const std::uint8_t last = line[s.end - 1].byte;
  if (last == '.' || last == ':') return std::nullopt;
  return s;
}

// The first run of two blanks or more within `s`: its start, or kNone.
std::size_t GapIn(Cells line, Span s) {
  for (std::size_t k = s.begin; k + 1 < s.end; ++k)
    if (line[k].byte == ' ' && line[k + 1].byte == ' ') return k;
  return kNone;
}

struct Found {
  std::vector<Speech> speeches;  // of the element read, one or two
  std::size_t next;              // the line after it
};

// A stage play's speech at line i: "NAME  words" (or "NAME (direction)"),
// further lines at the words' column or further in.
std::optional<Found> StageSpeech(const TextLines& lines, std::size_t i) {
  const Cells cue = lines[i];
  std::size_t k = 0;
  while (k < cue.size()) {
    const std::uint8_t b = cue[k].byte;
    const bool mark = b == '.' || b == '\'' || b == '-' || b == '&';
    const bool singleBlank = b == ' ' && k + 1 < cue.size() && cue[k + 1].byte != ' ';
    if (!IsCp437Upper(b) && !mark && !(k > 0 && singleBlank)) break;
    ++k;
  }
  // Two blanks or more after the name, or one before a direction.
  const std::size_t blanksAt = Indent(cue.subspan(k));
  if (blanksAt == kNone) return std::nullopt;
  const std::size_t column = k + blanksAt;
  std::size_t end = k;
  while (end > 0 && cue[end - 1].byte == ' ') --end;
  const std::size_t blanks = column - end;
  if (end == 0 || !IsCp437Upper(cue[end - 1].byte) ||
      (blanks < 2 && !(blanks == 1 && cue[column].byte == '(')))
    return std::nullopt;
  Speech speech{BytesOf(cue, {0, end}), {RangeOf(cue, {0, end})}, {}};
  int depth = 0;
  AddWords(cue, column, cue.size(), depth, speech.words);
  std::size_t next = i + 1;
  for (; next < lines.size(); ++next) {
    const std::size_t indent = Indent(lines[next]);
    if (indent == kNone || indent < column) break;
    AddWords(lines[next], indent, lines[next].size(), depth, speech.words);
  }
  return Found{{std::move(speech)}, next};
}

// Whether line k is a screenplay cue of one name, `name` the speaker. A
// cue stands on the page of what it introduces: a line in capitals that a
// page break ends (a transition, say) is none.
bool IsCueOf(const TextLines& lines, std::size_t k, const std::string& name) {
  if (k >= lines.size() || lines.EndsPage(k)) return false;
  const Cells line = lines[k];
  const std::size_t indent = Indent(line);
  if (indent == kNone || indent == 0) return false;
  const Span text = Trim(line, {indent, line.size()});
  if (GapIn(line, text) != kNone) return false;
  const std::optional<Span> cue = CueName(line, text);
  return cue && (name.empty() || BytesOf(line, *cue) == name);
}

// The line after the cue at line i and the lines under it that hold only
// its extensions, wrapped there at a narrow width ("(CONT'D)"); their
// ranges are added to `cues`.
std::size_t AfterCue(const TextLines& lines, std::size_t i, std::vector<SpeechRange>& cues) {
  const std::size_t column = Indent(lines[i]);
  cues.push_back(RangeOf(lines[i], Trim(lines[i], {column, lines[i].size()})));
  std::size_t k = i + 1;
  for (; k < lines.size() && !lines.EndsPage(k - 1) && Indent(lines[k]) == column; ++k) {
    const Cells line = lines[k];
    const Span text = Trim(line, {column, line.size()});
    if (line[text.begin].byte != '(' || line[text.end - 1].byte != ')' ||
        Equals(line, text, "(MORE)"))
      break;
    cues.push_back(RangeOf(line, text));
  }
  return k;
}

// A screenplay speech under the cue at line i.
std::optional<Found> ScreenplaySpeech(const TextLines& lines, std::size_t i) {
  if (!IsCueOf(lines, i, "")) return std::nullopt;
  const Cells cue = lines[i];
  const std::size_t column = Indent(cue);
  Speech speech{BytesOf(cue, *CueName(cue, {column, cue.size()})), {}, {}};
  std::size_t k = AfterCue(lines, i, speech.cues);
  const std::size_t first = k < lines.size() ? Indent(lines[k]) : kNone;
  if (first == kNone || first == 0 || first >= column) return std::nullopt;
  int depth = 0;
  std::size_t left = first;
  while (k < lines.size()) {
    const Cells line = lines[k];
    const std::size_t indent = Indent(line);
    if (indent == kNone) {
      // A blank line within the speech: its words go on at their column.
      if (k + 1 < lines.size() && Indent(lines[k + 1]) == left && !IsCueOf(lines, k + 1, "")) {
        ++k;
        continue;
      }
      break;
    }
    const Span text = Trim(line, {indent, line.size()});
    if (Equals(line, text, "(MORE)")) {
      std::size_t again = k + 1;
      while (again < lines.size() && Indent(lines[again]) == kNone) ++again;
      if (!IsCueOf(lines, again, speech.speaker)) break;
      speech.cues.push_back(RangeOf(line, text));
      k = AfterCue(lines, again, speech.cues);
      continue;
    }
    // A parenthetical's lines may reach the cue's column at a narrow width.
    if (indent == 0 || (indent >= column && depth == 0)) break;
    left = std::min(left, indent);
    AddWords(line, indent, line.size(), depth, speech.words);
    ++k;
  }
  return Found{{std::move(speech)}, k};
}

// Two screenplay speeches side by side under the cue line i: two names
// apart, each column's lines below its own name.
std::optional<Found> SideBySide(const TextLines& lines, std::size_t i) {
  const Cells cue = lines[i];
  const std::size_t indent = Indent(cue);
  if (indent == kNone || indent == 0 || lines.EndsPage(i)) return std::nullopt;
  const Span text = Trim(cue, {indent, cue.size()});
  const std::size_t gap = GapIn(cue, text);
  if (gap == kNone) return std::nullopt;
  const std::size_t second = gap + Indent(cue.subspan(gap));  // the trimmed text goes on
  const std::optional<Span> a = CueName(cue, {indent, gap});
  const std::optional<Span> b = CueName(cue, {second, text.end});
  if (!a || !b || GapIn(cue, {second, text.end}) != kNone) return std::nullopt;
  std::size_t end = i + 1, left = kNone;
  for (; end < lines.size(); ++end) {
    const std::size_t at = Indent(lines[end]);
    if (at == kNone || at == 0) break;
    if (at < indent) left = std::min(left, at);
  }
  if (left == kNone) return std::nullopt;
  // The second column begins as far from its name as the first does.
  const std::size_t split = left + (second - indent);
  Found found{
      {{BytesOf(cue, *a), {RangeOf(cue, *a)}, {}}, {BytesOf(cue, *b), {RangeOf(cue, *b)}, {}}},
      end};
  int depth[2] = {0, 0};
  for (std::size_t k = i + 1; k < end; ++k) {
    AddWords(lines[k], 0, split, depth[0], found.speeches[0].words);
    AddWords(lines[k], split, lines[k].size(), depth[1], found.speeches[1].words);
  }
  return found;
}

bool IsWordByte(std::uint8_t b) { return IsCp437Letter(b) || (b >= '0' && b <= '9'); }

}  // namespace

std::vector<Speech> ReadSpeeches(std::span<const std::uint8_t> text) {
  const TextLines lines(text);
  std::vector<Speech> speeches;
  for (std::size_t i = 0; i < lines.size();) {
    std::optional<Found> found = StageSpeech(lines, i);
    if (!found) found = SideBySide(lines, i);
    if (!found) found = ScreenplaySpeech(lines, i);
    if (!found) {
      ++i;
      continue;
    }
    for (Speech& s : found->speeches)
      if (!s.words.empty()) speeches.push_back(std::move(s));
    i = found->next;
  }
  return speeches;
}

std::size_t CountWords(std::span<const std::uint8_t> text, std::span<const SpeechRange> ranges) {
  std::size_t words = 0;
  for (const SpeechRange& r : ranges) {
    TopicTextWalker walker(text, r.begin);
    TextEvent e{};
    bool counted = false;  // the word the walk is in is counted
    while (walker.Next(e) && e.offset < r.end) {
      if (e.kind != TextEventKind::kCharacter) continue;
      if (e.byte == ' ') {
        counted = false;
        continue;
      }
      if (!counted && IsWordByte(e.byte)) {
        ++words;
        counted = true;
      }
    }
  }
  return words;
}

}  // namespace format
