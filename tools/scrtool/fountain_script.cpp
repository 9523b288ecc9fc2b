#include "tools/scrtool/fountain_script.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "format/cp437_letters.h"
#include "tools/scrtool/fountain_lines.h"

namespace scrtool {
namespace {

using Line = ScriptLine;

// ---------------------------------------------------------------------------
// Helpers over one line

bool IsBlank(const Line& line) { return line.chars.empty(); }  // trailing blanks are gone

// The line's characters outside kept notes: what recognition looks at.
std::string Visible(const Line& line) {
  std::string v;
  for (std::size_t i = 0; i < line.chars.size(); ++i)
    if (!line.note[i]) v += line.chars[i];
  return v;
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
  return {line.chars.substr(begin, end - begin),
          std::vector<std::uint8_t>(line.note.begin() + static_cast<std::ptrdiff_t>(begin),
                                    line.note.begin() + static_cast<std::ptrdiff_t>(end)),
          line.number};
}

// Index of the first (last) character that is neither a blank nor part of a
// kept note; the size when there is none.
std::size_t FirstMark(const Line& line) {
  for (std::size_t i = 0; i < line.chars.size(); ++i)
    if (line.chars[i] != ' ' && !line.note[i]) return i;
  return line.chars.size();
}
std::size_t LastMark(const Line& line) {
  for (std::size_t i = line.chars.size(); i-- > 0;)
    if (line.chars[i] != ' ' && !line.note[i]) return i;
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

// The title page: the first paragraph, when every line of it is a
// "Key: value" or an indented line of a value, and the first key is one in
// common use. Returns the number of lines it takes (0 without one).
std::size_t ReadTitlePage(const std::vector<Line>& lines, std::vector<TitleEntry>& entries) {
  std::size_t end = 0;
  while (end < lines.size() && !IsBlank(lines[end])) ++end;
  if (end == 0 || !IsKnownTitleKey(TitleKey(lines[0].chars))) return 0;
  for (std::size_t i = 0; i < end; ++i)
    if (TitleKey(lines[i].chars).empty() && !IsTitleContinuation(lines[i].chars)) return 0;
  for (std::size_t i = 0; i < end; ++i) {
    const Line& line = lines[i];
    const std::string_view key = TitleKey(line.chars);
    if (!key.empty() && !IsTitleContinuation(line.chars)) {
      entries.push_back({std::string(key), line.number, {}});
      const Line value = Slice(line, line.chars.find(':') + 1, line.chars.size());
      if (!value.chars.empty()) entries.back().values.push_back(Styled(value));
    } else {
      entries.back().values.push_back(Styled(Slice(line, 0, line.chars.size())));
    }
  }
  return end;
}

// ---------------------------------------------------------------------------
// The body

class BodyReader {
 public:
  // twoBlankLines: the numbers of the lines of exactly two blanks, ascending.
  BodyReader(const std::vector<Line>& lines, const std::vector<int>& twoBlankLines,
             std::vector<ScriptElement>& body)
      : lines_(lines), twoBlankLines_(twoBlankLines), body_(body) {}

  void Read(std::size_t from) {
    bool prevBlank = true;  // the start of the body counts as a blank line
    for (std::size_t i = from; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (speech_ != kNone) {
        if (ReadSpeechLine(line)) continue;
        speech_ = kNone;
      }
      if (IsBlank(line)) {
        prevBlank = true;
        open_ = kNone;
        continue;
      }
      const bool nextBlank = i + 1 == lines_.size() || IsBlank(lines_[i + 1]);
      ReadLine(line, prevBlank, nextBlank);
      prevBlank = false;
    }
  }

 private:
  ScriptElement& Add(ElementKind kind, const Line& line, bool joined) {
    body_.push_back({});
    ScriptElement& e = body_.back();
    e.kind = kind;
    e.line = line.number;
    e.joined = joined;
    open_ = kNone;
    return e;
  }

  // A line of an element of several lines: added to the open one of its
  // kind, or the start of a new one.
  void AddToBlock(ElementKind kind, const Line& line, StyledText text, bool prevBlank) {
    if (open_ == kNone || body_[open_].kind != kind) {
      Add(kind, line, !prevBlank);
      open_ = body_.size() - 1;
    }
    body_[open_].lines.push_back(std::move(text));
  }

  // A line after a cue; false at the blank line that ends the speech.
  bool ReadSpeechLine(const Line& line) {
    ScriptElement& s = body_[speech_];
    if (line.chars.empty()) {
      // Trailing blanks are gone: the two-blank line shows as an empty one
      // whose original had exactly two blanks.
      if (!std::binary_search(twoBlankLines_.begin(), twoBlankLines_.end(), line.number))
        return false;
      s.speech.push_back({SpeechLine::Kind::kDialogue, {}});
      return true;
    }
    const std::string v = Visible(line);
    if (IsPageBreak(v)) return false;
    const std::size_t first = FirstMark(line), last = LastMark(line);
    if (first < line.chars.size() && line.chars[first] == '(' && line.chars[last] == ')') {
      s.speech.push_back({SpeechLine::Kind::kParenthetical, Styled(Slice(line, 0, last + 1))});
    } else if (first < line.chars.size() && line.chars[first] == '~') {
      s.speech.push_back({SpeechLine::Kind::kLyric, Styled(Slice(line, first + 1, SIZE_MAX))});
    } else {
      s.speech.push_back({SpeechLine::Kind::kDialogue, Styled(Slice(line, 0, SIZE_MAX))});
    }
    return true;
  }

  void ReadLine(const Line& line, bool prevBlank, bool nextBlank) {
    const std::string v = Visible(line);
    const std::string_view t = TrimView(v);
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
      e.text = Styled(Slice(line, k, SIZE_MAX));
      return;
    }
    if (mark == '=' && (first + 1 >= line.chars.size() || line.chars[first + 1] != '=')) {
      open_ = kNone;  // a synopsis: an outline note, not printed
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
      AddToBlock(ElementKind::kLyrics, line, Styled(Slice(line, first + 1, SIZE_MAX)), prevBlank);
      return;
    }
    if (mark == '>' && endMark == '<' && last > first) {
      AddToBlock(ElementKind::kCentred, line, Styled(Slice(line, first + 1, last)), prevBlank);
      return;
    }
    if (mark == '>') {
      Add(ElementKind::kTransition, line, joined).text = Styled(Slice(line, first + 1, SIZE_MAX));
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
      Add(ElementKind::kTransition, line, joined).text = Styled(Slice(line, 0, SIZE_MAX));
      return;
    }
    if (prevBlank && !nextBlank && IsCue(t)) {
      StartSpeech(line, Slice(line, 0, SIZE_MAX), joined);
      return;
    }
    AddToBlock(ElementKind::kAction, line, ActionText(line, 0), prevBlank);
  }

  // Action keeps its leading blanks; a forcing '!' goes.
  static StyledText ActionText(const Line& line, std::size_t from) {
    Line rest = line;
    if (from > 0) {
      rest.chars.erase(from - 1, 1);
      rest.note.erase(rest.note.begin() + static_cast<std::ptrdiff_t>(from - 1));
    }
    return Styled(rest);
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
    e.text = Styled(heading);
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
    e.text = Styled(shown);
    e.character = std::string(CueName(Visible(shown)));
    e.dual = pairs;
    speech_ = body_.size() - 1;
  }

  const std::vector<Line>& lines_;
  const std::vector<int>& twoBlankLines_;
  std::vector<ScriptElement>& body_;
  static constexpr std::size_t kNone = SIZE_MAX;
  std::size_t speech_ = kNone;  // the speech being read
  std::size_t open_ = kNone;    // the element of several lines being read
};

}  // namespace

StyledText Plain(std::string_view chars) {
  return {std::string(chars), std::vector<std::uint8_t>(chars.size(), 0)};
}

StyledText ParseEmphasis(std::string_view line, const std::vector<std::uint8_t>& noteStyles) {
  struct Token {
    std::size_t at, size;
    std::uint8_t style;
  };
  std::vector<Token> tokens;
  std::vector<bool> escape(line.size(), false);  // a backslash that makes the next character one
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '*' || line[i + 1] == '_')) {
      escape[i] = true;
      i += 2;
    } else if (c == '*') {
      std::size_t run = 1;
      while (i + run < line.size() && line[i + run] == '*') ++run;
      if (run <= 3)
        tokens.push_back({i, run,
                          static_cast<std::uint8_t>(run == 1   ? kStyleItalic
                                                    : run == 2 ? kStyleBold
                                                               : kStyleBold | kStyleItalic)});
      i += run;
    } else if (c == '_') {
      tokens.push_back({i, 1, kStyleUnderline});
      ++i;
    } else {
      ++i;
    }
  }
  // Markers of one kind pair up in order; a last one without a partner
  // stays a character.
  std::vector<std::uint8_t> style(line.size(), 0);
  std::vector<bool> marker(line.size(), false);
  for (const std::uint8_t kind : {std::uint8_t{kStyleBold | kStyleItalic}, std::uint8_t{kStyleBold},
                                  std::uint8_t{kStyleItalic}, std::uint8_t{kStyleUnderline}}) {
    const Token* open = nullptr;
    for (const Token& t : tokens) {
      if (t.style != kind) continue;
      if (!open) {
        open = &t;
        continue;
      }
      for (std::size_t k = open->at; k < open->at + open->size; ++k) marker[k] = true;
      for (std::size_t k = t.at; k < t.at + t.size; ++k) marker[k] = true;
      for (std::size_t k = open->at + open->size; k < t.at; ++k) style[k] |= kind;
      open = nullptr;
    }
  }
  StyledText out;
  out.chars.reserve(line.size());
  out.styles.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (marker[i] || escape[i]) continue;
    const std::uint8_t note = i < noteStyles.size() ? noteStyles[i] : 0;
    out.Append(line[i], static_cast<std::uint8_t>(style[i] | note));
  }
  return out;
}

bool ReadFountainScript(std::string_view text, const ScriptOptions& options, FountainScript& script,
                        std::vector<ScriptError>& errors) {
  script = {};
  ScriptLines read;
  if (!ReadScriptLines(text, options, read, errors)) return false;
  script.replacedCharacters = read.replaced;
  const std::vector<Line>& lines = read.lines;
  const std::vector<int>& twoBlank = read.twoBlankLines;

  const std::size_t titleLines = ReadTitlePage(lines, script.titlePage);
  BodyReader(lines, twoBlank, script.body).Read(titleLines);
  return true;
}

}  // namespace scrtool
