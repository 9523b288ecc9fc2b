#include "tools/fountain/fountain_script.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "format/cp437_letters.h"
#include "tools/fountain/fountain_lines.h"

namespace scrtool {
namespace {

using Line = ScriptLine;

// ---------------------------------------------------------------------------
// Helpers over one line

bool IsBlank(const Line& line) { return line.chars.empty(); }  // trailing blanks are gone

bool InNote(const Line& line, std::size_t i) { return !line.note.empty() && line.note[i] != 0; }

// The line's characters outside kept notes: what recognition looks at.
// `scratch` holds them when the line has a note.
std::string_view Visible(const Line& line, std::string& scratch) {
  if (line.note.empty()) return line.chars;
  scratch.clear();
  for (std::size_t i = 0; i < line.chars.size(); ++i)
    if (!line.note[i]) scratch += line.chars[i];
  return scratch;
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The line from `begin` to `end` (exclusive), trimmed, with its note styles.
Line Slice(const Line& line, std::size_t begin, std::size_t end) {
  end = std::min(end, line.chars.size());
  begin = std::min(begin, end);
  while (begin < end && line.chars[begin] == ' ') ++begin;
  while (end > begin && line.chars[end - 1] == ' ') --end;
  Line out;
  out.chars = line.chars.substr(begin, end - begin);
  if (!line.note.empty())
    out.note.assign(line.note.begin() + static_cast<std::ptrdiff_t>(begin),
                    line.note.begin() + static_cast<std::ptrdiff_t>(end));
  out.number = line.number;
  return out;
}

// A part of a line: its characters and their note styles (empty: none).
struct LineView {
  std::string_view chars;
  std::span<const std::uint8_t> note;
};

// The line from `begin` to `end` (exclusive), trimmed, as Slice gives it.
LineView ViewOf(const Line& line, std::size_t begin, std::size_t end) {
  end = std::min(end, line.chars.size());
  begin = std::min(begin, end);
  while (begin < end && line.chars[begin] == ' ') ++begin;
  while (end > begin && line.chars[end - 1] == ' ') --end;
  const std::span<const std::uint8_t> note(line.note);
  return {std::string_view(line.chars).substr(begin, end - begin),
          note.empty() ? note : note.subspan(begin, end - begin)};
}

// Index of the first (last) character that is neither a blank nor part of a
// kept note; the size when there is none.
std::size_t FirstMark(const Line& line) {
  for (std::size_t i = 0; i < line.chars.size(); ++i)
    if (line.chars[i] != ' ' && !InNote(line, i)) return i;
  return line.chars.size();
}
std::size_t LastMark(const Line& line) {
  for (std::size_t i = line.chars.size(); i-- > 0;)
    if (line.chars[i] != ' ' && !InNote(line, i)) return i;
  return line.chars.size();
}

StyledText Styled(const Line& line) { return ParseEmphasis(line.chars, line.note); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (format::Cp437ToUpper(static_cast<std::uint8_t>(s[i])) !=
        static_cast<std::uint8_t>(prefix[i]))
      return false;
  return true;
}

bool HasLower(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return format::IsCp437Lower(static_cast<std::uint8_t>(c)); });
}
bool HasLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return format::IsCp437Letter(static_cast<std::uint8_t>(c)); });
}

bool IsSceneHeadingStart(std::string_view v) {
  static constexpr std::array<std::string_view, 6> kPrefixes = {"INT./EXT", "INT/EXT", "I/E",
                                                                "INT",      "EXT",     "EST"};
  for (std::string_view p : kPrefixes)
    if (StartsWithNoCase(v, p) && v.size() > p.size() && (v[p.size()] == '.' || v[p.size()] == ' '))
      return true;
  return false;
}

bool IsPageBreak(std::string_view v) {
  v = TrimView(v);
  return v.size() >= 3 && v.find_first_not_of('=') == std::string_view::npos;
}

// The name in a cue: without a trailing '^', without the trailing
// extensions in parentheses, trimmed.
std::string_view CueName(std::string_view cue) {
  cue = TrimView(cue);
  if (!cue.empty() && cue.back() == '^') cue = TrimView(cue.substr(0, cue.size() - 1));
  while (!cue.empty() && cue.back() == ')') {
    const std::size_t open = cue.rfind('(');
    if (open == std::string_view::npos) break;
    cue = TrimView(cue.substr(0, open));
  }
  return cue;
}

bool IsCue(std::string_view v) {
  const std::string_view name = CueName(v);
  return HasLetter(name) && !HasLower(name);
}

// ---------------------------------------------------------------------------
// The title page

bool IsKnownTitleKey(std::string_view key) {
  static constexpr std::array<std::string_view, 11> kKeys = {
      "TITLE", "CREDIT",  "AUTHOR",    "AUTHORS", "SOURCE",  "DRAFT DATE",
      "DATE",  "CONTACT", "COPYRIGHT", "NOTES",   "REVISION"};
  for (std::string_view k : kKeys)
    if (key.size() == k.size() && StartsWithNoCase(key, k)) return true;
  return false;
}

// The key of a "Key: value" line; empty when the line is not one.
std::string_view TitleKey(const std::string& chars) {
  const std::size_t colon = chars.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  const std::string_view key(chars.data(), colon);
  const char first = key.front();
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return {};
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
          c == '-' || c == '_' || c == '.'))
      return {};
  return TrimView(key);
}

bool IsTitleContinuation(const std::string& chars) { return chars.rfind("   ", 0) == 0; }

// A line the title page may hold: a "Key: value" or an indented line of a
// value. The title page is the first paragraph, when every line of it is
// one and the first key is one in common use.
bool IsTitleLine(const Line& line) {
  return !TitleKey(line.chars).empty() || IsTitleContinuation(line.chars);
}

TitleLine ReadTitleLine(const Line& line) {
  TitleLine t;
  t.line = line.number;
  const std::string_view key = TitleKey(line.chars);
  if (!key.empty() && !IsTitleContinuation(line.chars)) {
    t.entryStart = true;
    t.key = std::string(key);
    const Line value = Slice(line, line.chars.find(':') + 1, line.chars.size());
    t.hasValue = !value.chars.empty();
    if (t.hasValue) t.value = Styled(value);
  } else {
    t.hasValue = true;
    t.value = Styled(Slice(line, 0, line.chars.size()));
  }
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// The body

// Reads the body's lines into elements, handing each out once the next one
// has begun (nothing changes an element then). In an outline reading the
// elements carry their kind, line, level and dual mark only.
class FountainReader::Body {
 public:
  enum class Reading : std::uint8_t {
    kLines,    // its lines only
    kCheck,    // the outline, the characters code page 437 lacks counted
    kElements  // the elements whole
  };
  Body(std::string_view text, const ScriptOptions& options, Reading reading, std::size_t mostLines)
      : lines_(text, options, reading == Reading::kCheck),
        outlineOnly_(reading != Reading::kElements),
        mostLines_(mostLines) {
    haveNext_ = lines_.Next(next_);
  }

  ScriptLineReader& Lines() { return lines_; }

  // The next line of the script, before the body's reading begins.
  bool NextLine(Line& line) {
    if (!haveNext_) return false;
    std::swap(line, next_);
    haveNext_ = lines_.Next(next_);
    return true;
  }

  bool Next(ScriptElement& element) {
    while (body_.size() < 2 && ReadLine()) {
    }
    if (body_.empty()) return false;
    element = std::move(body_.front());
    body_.pop_front();
    return true;
  }

 private:
  // One line into the elements; false at the end of the body.
  bool ReadLine() {
    if (done_ || !NextLine(line_)) {
      done_ = true;
      // The buffers go with the reading (a string assigned an empty one keeps its own).
      std::string().swap(line_.chars);
      std::string().swap(next_.chars);
      return false;
    }
    const Line& line = line_;
    if (inSpeech_) {
      if (ReadSpeechLine(line)) return CheckSize();
      inSpeech_ = false;
    }
    if (IsBlank(line)) {
      prevBlank_ = true;
      open_ = false;
      return true;
    }
    const bool nextBlank = !haveNext_ || IsBlank(next_);
    ReadLine(line, prevBlank_, nextBlank);
    prevBlank_ = false;
    return CheckSize();
  }

  // An element that passed the most lines is cut short: nothing more is read.
  bool CheckSize() {
    if (body_.empty() || body_.back().lines.size() <= mostLines_) return true;
    body_.back().cutShort = true;
    done_ = true;
    return false;
  }

  StyledText StyledOf(const Line& line) const { return outlineOnly_ ? StyledText{} : Styled(line); }
  void AddLine(ScriptElement& e, LineView text, std::uint8_t tag = 0) {
    if (!outlineOnly_) e.lines.Add(text.chars, text.note, tag);
  }

  ScriptElement& Add(ElementKind kind, const Line& line, bool joined) {
    body_.emplace_back();
    ScriptElement& e = body_.back();
    e.kind = kind;
    e.line = line.number;
    e.joined = joined;
    open_ = false;
    return e;
  }

  // A line of an element of several lines: added to the open one of its
  // kind, or the start of a new one.
  void AddToBlock(ElementKind kind, const Line& line, LineView text, bool prevBlank) {
    if (!open_ || body_.back().kind != kind) {
      Add(kind, line, !prevBlank);
      open_ = true;
    }
    AddLine(body_.back(), text);
  }

  // A line after a cue; false at the blank line that ends the speech.
  bool ReadSpeechLine(const Line& line) {
    ScriptElement& s = body_.back();
    if (line.chars.empty()) {
      // Trailing blanks are gone: the two-blank line shows as an empty one
      // whose original had exactly two blanks.
      if (!line.twoBlanks) return false;
      AddLine(s, {}, SpeechLine::kDialogue);
      return true;
    }
    if (IsPageBreak(Visible(line, scratch_))) return false;
    const std::size_t first = FirstMark(line), last = LastMark(line);
    if (first < line.chars.size() && line.chars[first] == '(' && line.chars[last] == ')') {
      AddLine(s, ViewOf(line, 0, last + 1), SpeechLine::kParenthetical);
    } else if (first < line.chars.size() && line.chars[first] == '~') {
      AddLine(s, ViewOf(line, first + 1, SIZE_MAX), SpeechLine::kLyric);
    } else {
      AddLine(s, ViewOf(line, 0, SIZE_MAX), SpeechLine::kDialogue);
    }
    return true;
  }

  void ReadLine(const Line& line, bool prevBlank, bool nextBlank) {
    const std::string_view t = TrimView(Visible(line, scratch_));
    const std::size_t first = FirstMark(line), last = LastMark(line);
    const char mark = first < line.chars.size() ? line.chars[first] : ' ';
    const char endMark = last < line.chars.size() ? line.chars[last] : ' ';
    const bool joined = !prevBlank;

    if (IsPageBreak(t)) {
      Add(ElementKind::kPageBreak, line, joined);
      return;
    }
    if (mark == '#') {
      std::size_t k = first;
      while (k < line.chars.size() && line.chars[k] == '#') ++k;
      ScriptElement& e = Add(ElementKind::kSection, line, joined);
      e.level = static_cast<int>(k - first);
      e.text = StyledOf(Slice(line, k, SIZE_MAX));
      return;
    }
    if (mark == '=' && (first + 1 >= line.chars.size() || line.chars[first + 1] != '=')) {
      open_ = false;  // a synopsis: an outline note, not printed
      return;
    }
    if (mark == '!') {
      AddToBlock(ElementKind::kAction, line, ActionText(line, first + 1), prevBlank);
      return;
    }
    if (mark == '@') {
      StartSpeech(line, Slice(line, first + 1, SIZE_MAX), joined);
      return;
    }
    if (mark == '~') {
      AddToBlock(ElementKind::kLyrics, line, ViewOf(line, first + 1, SIZE_MAX), prevBlank);
      return;
    }
    if (mark == '>' && endMark == '<' && last > first) {
      AddToBlock(ElementKind::kCentred, line, ViewOf(line, first + 1, last), prevBlank);
      return;
    }
    if (mark == '>') {
      Add(ElementKind::kTransition, line, joined).text = StyledOf(Slice(line, first + 1, SIZE_MAX));
      return;
    }
    const bool forcedHeading = mark == '.' && first + 1 < line.chars.size() &&
                               line.chars[first + 1] != '.' && line.chars[first + 1] != ' ';
    if ((forcedHeading && prevBlank) || (prevBlank && nextBlank && IsSceneHeadingStart(t))) {
      AddHeading(line, forcedHeading ? first + 1 : first, joined);
      return;
    }
    if (prevBlank && nextBlank && !HasLower(t) && t.size() >= 3 &&
        t.substr(t.size() - 3) == "TO:") {
      Add(ElementKind::kTransition, line, joined).text = StyledOf(Slice(line, 0, SIZE_MAX));
      return;
    }
    if (prevBlank && !nextBlank && IsCue(t)) {
      StartSpeech(line, Slice(line, 0, SIZE_MAX), joined);
      return;
    }
    AddToBlock(ElementKind::kAction, line, ActionText(line, 0), prevBlank);
  }

  // Action keeps its leading blanks; a forcing '!' (before `from`) goes.
  LineView ActionText(const Line& line, std::size_t from) {
    if (from == 0) return {line.chars, line.note};
    forced_ = line;
    forced_.chars.erase(from - 1, 1);
    if (!forced_.note.empty())
      forced_.note.erase(forced_.note.begin() + static_cast<std::ptrdiff_t>(from - 1));
    return {forced_.chars, forced_.note};
  }

  void AddHeading(const Line& line, std::size_t from, bool joined) {
    Line heading = Slice(line, from, SIZE_MAX);
    ScriptElement& e = Add(ElementKind::kSceneHeading, line, joined);
    // "#number#" at the end is the scene's number, kept apart.
    const std::string& c = heading.chars;
    if (c.size() >= 3 && c.back() == '#') {
      const std::size_t open = c.rfind('#', c.size() - 2);
      if (open != std::string::npos && open + 2 < c.size()) {
        e.sceneNumber =
            std::string(TrimView(std::string_view(c).substr(open + 1, c.size() - open - 2)));
        if (!e.sceneNumber.empty()) heading = Slice(heading, 0, open);
      }
    }
    e.text = StyledOf(heading);
  }

  void StartSpeech(const Line& line, const Line& cue, bool joined) {
    Line shown = cue;
    const std::size_t last = LastMark(shown);
    bool dual = false;
    if (last < shown.chars.size() && shown.chars[last] == '^') {
      dual = true;
      shown = Slice(shown, 0, last);
    }
    // The second of two speeches spoken at once: only right after a speech
    // that is not itself the second of a pair.
    const bool pairs =
        dual && !body_.empty() && body_.back().kind == ElementKind::kSpeech && !body_.back().dual;
    ScriptElement& e = Add(ElementKind::kSpeech, line, joined);
    e.text = StyledOf(shown);
    if (!outlineOnly_) e.character = std::string(CueName(Visible(shown, scratch_)));
    e.dual = pairs;
    inSpeech_ = true;
  }

  ScriptLineReader lines_;
  bool outlineOnly_;
  std::size_t mostLines_;
  Line line_, next_;  // the line being read and the one after it
  bool haveNext_ = false;
  bool done_ = false;
  std::string scratch_;
  Line forced_;  // a forced action line without its '!'
  // The elements not yet handed out; the last may still take lines.
  std::deque<ScriptElement> body_;
  bool prevBlank_ = true;  // the start of the body counts as a blank line
  bool inSpeech_ = false;  // the last element is the speech being read
  bool open_ = false;      // the last element is the element of several lines being read
};

FountainReader::FountainReader(std::string_view text, const ScriptOptions& options)
    : text_(text), options_(options) {}

FountainReader::~FountainReader() = default;

bool FountainReader::Check(std::vector<Diagnostic>& errors) {
  outline_ = {};
  titleLines_ = 0;
  // The title page: the lines of the first paragraph, if they make one.
  {
    Body title(text_, options_, Body::Reading::kLines, SIZE_MAX);
    Line line;
    bool isTitle = true;
    while (isTitle && title.NextLine(line) && !IsBlank(line)) {
      isTitle = titleLines_ == 0 ? IsKnownTitleKey(TitleKey(line.chars)) : IsTitleLine(line);
      ++titleLines_;
    }
    if (!isTitle) titleLines_ = 0;
    if (!title.Lines().Finish(errors)) return false;  // bytes that are not UTF-8
  }
  // The whole script: its errors, and the outline of its body.
  Body body(text_, options_, Body::Reading::kCheck, SIZE_MAX);
  Line skipped;
  for (std::size_t k = 0; k < titleLines_; ++k) body.NextLine(skipped);
  ScriptElement e;
  int level = 0;  // of the last section
  std::size_t openSections =
      0;  // sections since the last element that is neither one nor a page break
  while (body.Next(e)) {
    if (e.kind == ElementKind::kSection) {
      level = e.level;
      outline_.shallowestLevel =
          outline_.shallowestLevel == 0 ? e.level : std::min(outline_.shallowestLevel, e.level);
      outline_.beforeHeading.push_back(false);
      ++openSections;
      continue;
    }
    if (e.kind == ElementKind::kPageBreak) continue;
    const bool heading = e.kind == ElementKind::kSceneHeading;
    outline_.headings = outline_.headings || heading;
    if (level > 0) outline_.deepestTextLevel = std::max(outline_.deepestTextLevel, level);
    for (std::size_t k = outline_.beforeHeading.size() - openSections;
         k < outline_.beforeHeading.size(); ++k)
      outline_.beforeHeading[k] = heading;
    openSections = 0;
  }
  replaced_ = body.Lines().Replaced();
  unaccented_ = body.Lines().Unaccented();
  return body.Lines().Finish(errors);
}

void FountainReader::Restart(std::size_t mostLines) {
  body_ = std::make_unique<Body>(text_, options_, Body::Reading::kElements, mostLines);
  titleRead_ = 0;
}

bool FountainReader::NextTitleLine(TitleLine& line) {
  Line read;
  if (titleRead_ >= titleLines_ || !body_->NextLine(read)) return false;
  ++titleRead_;
  line = ReadTitleLine(read);
  return true;
}

bool FountainReader::NextElement(ScriptElement& element) {
  Line skipped;
  for (; titleRead_ < titleLines_; ++titleRead_) body_->NextLine(skipped);
  return body_->Next(element);
}

StyledText Plain(std::string_view chars) {
  return {std::string(chars), std::vector<std::uint8_t>(chars.size(), 0)};
}

namespace {

// Calls `marker(at, size, style)` for each emphasis marker of the line in
// order, and `escape(at)` for each backslash that makes the next '*' or '_'
// a character: a run of one to three '*' (italic, bold, both), a '_'.
template <typename Marker, typename Escape>
void ForEachMarker(std::string_view line, Marker marker, Escape escape) {
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '*' || line[i + 1] == '_')) {
      escape(i);
      i += 2;
    } else if (c == '*') {
      std::size_t run = 1;
      while (i + run < line.size() && line[i + run] == '*') ++run;
      if (run <= 3)
        marker(i, run,
               static_cast<std::uint8_t>(run == 1   ? kStyleItalic
                                         : run == 2 ? kStyleBold
                                                    : kStyleBold | kStyleItalic));
      i += run;
    } else if (c == '_') {
      marker(i, std::size_t{1}, std::uint8_t{kStyleUnderline});
      ++i;
    } else {
      ++i;
    }
  }
}

// Whether the line has a '*' or a '_': a search for each, far quicker than
// one for either of the two.
bool HasMarker(std::string_view line) {
  return line.find('*') != std::string_view::npos || line.find('_') != std::string_view::npos;
}

// An emphasis marker: ForEachMarker's arguments.
struct FoundMarker {
  std::size_t at, size;
  std::uint8_t style;
};

// ParseEmphasis, the characters appended to `chars` and their styles to `styles`.
void AppendEmphasis(std::string_view line, std::span<const std::uint8_t> noteStyles,
                    std::string& chars, std::vector<std::uint8_t>& styles) {
  const std::size_t charsStart = chars.size(), stylesStart = styles.size();
  chars.append(line);
  styles.resize(stylesStart + line.size(), 0);
  std::uint8_t* style = styles.data() + stylesStart;
  auto note = [&](std::size_t i) { return i < noteStyles.size() ? noteStyles[i] : 0; };
  if (!HasMarker(line)) {
    for (std::size_t i = 0; i < noteStyles.size() && i < line.size(); ++i) style[i] = note(i);
    return;
  }
  constexpr std::uint8_t kGone = 0x80;  // a marker or an escaping backslash, not a character
  std::vector<FoundMarker> markers;
  ForEachMarker(
      line,
      [&](std::size_t at, std::size_t size, std::uint8_t s) {
        markers.push_back({at, size, s});
      },
      [&](std::size_t at) { style[at] |= kGone; });
  // Markers of one kind pair up in order; a last one without a partner
  // stays a character.
  for (const std::uint8_t kind : {std::uint8_t{kStyleBold | kStyleItalic}, std::uint8_t{kStyleBold},
                                  std::uint8_t{kStyleItalic}, std::uint8_t{kStyleUnderline}}) {
    bool open = false;
    std::size_t openAt = 0, openEnd = 0;
    auto pair = [&](std::size_t at, std::size_t size, std::uint8_t s) {
      if (s != kind) return;
      if (!open) {
        open = true;
        openAt = at;
        openEnd = at + size;
        return;
      }
      for (std::size_t k = openAt; k < openEnd; ++k) style[k] |= kGone;
      for (std::size_t k = at; k < at + size; ++k) style[k] |= kGone;
      for (std::size_t k = openEnd; k < at; ++k) style[k] |= kind;
      open = false;
    };
    for (const FoundMarker& m : markers) pair(m.at, m.size, m.style);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (style[i] & kGone) continue;
    chars[charsStart + kept] = line[i];
    style[kept++] = static_cast<std::uint8_t>(style[i] | note(i));
  }
  chars.resize(charsStart + kept);
  styles.resize(stylesStart + kept);
}

}  // namespace

StyledText ParseEmphasis(std::string_view line, std::span<const std::uint8_t> noteStyles) {
  StyledText out;
  AppendEmphasis(line, noteStyles, out.chars, out.styles);
  return out;
}

StyledView StyledLines::operator[](std::size_t k) const {
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1], end = ends_[k];
  return {std::string_view(chars_).substr(begin, end - begin),
          !styled_ ? std::span<const std::uint8_t>()
                   : std::span<const std::uint8_t>(styles_).subspan(begin, end - begin)};
}

void StyledLines::Add(std::string_view line, std::span<const std::uint8_t> noteStyles,
                      std::uint8_t tag) {
  const std::size_t start = chars_.size();
  if (styled_) {
    AppendEmphasis(line, noteStyles, chars_, styles_);
  } else if (!HasMarker(line) &&
             std::all_of(noteStyles.begin(), noteStyles.end(), [](std::uint8_t s) { return !s; })) {
    chars_ += line;  // no emphasis, no note: no styles
  } else {
    // Unstyled so far: the styles of this line apart, kept only if one is on.
    work_.clear();
    AppendEmphasis(line, noteStyles, chars_, work_);
    if (std::any_of(work_.begin(), work_.end(), [](std::uint8_t s) { return s != 0; })) {
      styled_ = true;
      styles_.assign(start, 0);
      styles_.insert(styles_.end(), work_.begin(), work_.end());
    }
    if (work_.capacity() > kKeptWork) std::vector<std::uint8_t>().swap(work_);
  }
  ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
  tags_.push_back(tag);
}

}  // namespace scrtool
