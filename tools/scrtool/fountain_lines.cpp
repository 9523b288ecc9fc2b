#include "tools/scrtool/fountain_lines.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace scrtool {
namespace {

// ---------------------------------------------------------------------------
// Characters

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code page 437 form of `c` appended to `out`; false when it has none.
// Bytes that are control codes of a topic text (their glyphs ☺ ☻ ♥ ♦ ♣ ♀ ♪)
// count as none.
bool AppendNearestForm(char32_t c, std::string& out) {
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      out += '\'';
      return true;
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
      out += '"';
      return true;
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2212:
      out += '-';
      return true;
    case 0x2014:
    case 0x2015:
      out += "--";
      return true;
    case 0x2026:
      out += "...";
      return true;
    case 0x00A0:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      out += ' ';
      return true;
    case 0x00AD:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
      return true;  // invisible: nothing to show
    default:
      break;
  }
  if (IsControl(c)) return false;
  const std::optional<std::uint8_t> b = platform::UnicodeToCp437(c);
  if (!b || *b <= 5 || *b == 12 || *b == 13) return false;
  out += static_cast<char>(*b);
  return true;
}

std::string Describe(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  if (IsControl(c)) return code;
  std::string s = "'";
  platform::AppendUtf8(s, c);
  return s + "' (" + code + ")";
}

// ---------------------------------------------------------------------------
// Lines: the script's text in code page 437, notes and the boneyard taken out

bool IsBlankU32(const std::u32string& s) {
  return std::all_of(s.begin(), s.end(), [](char32_t c) { return c == U' ' || c == U'\t'; });
}

bool At(const std::u32string& s, std::size_t i, char32_t a, char32_t b) {
  return i + 1 < s.size() && s[i] == a && s[i + 1] == b;
}

struct MissingCharacters {
  struct Place {
    int line, column;
    char32_t c;
  };
  std::vector<Place> first;  // the first few
  int count = 0;
};
constexpr std::size_t kMissingShown = 5;

// Notes and the boneyard out (kept notes as "[...]"), the rest converted.
// A "/*" opens the boneyard only when a "*/" follows somewhere, a "[[" a
// note only when a "]]" follows before the next blank line; else they are
// characters. Text on both sides of a part taken out that spans lines joins
// on one line, and a line left blank by taking a part out goes.
std::vector<ScriptLine> PrepareLines(const std::vector<std::u32string>& raw,
                                     const ScriptOptions& options, MissingCharacters& missing,
                                     int& replaced) {
  const std::size_t n = raw.size();
  // The last "*/" of the script, as (line, column).
  std::size_t closeLine = n, closeColumn = 0;
  for (std::size_t l = n; l-- > 0 && closeLine == n;)
    for (std::size_t c = raw[l].size(); c-- > 1;)
      if (raw[l][c - 1] == U'*' && raw[l][c] == U'/') {
        closeLine = l;
        closeColumn = c - 1;
        break;
      }
  // For each line: the column of its last "]]" (or none), and whether a
  // later line of its paragraph holds one.
  std::vector<std::ptrdiff_t> lastNoteClose(n, -1);
  std::vector<bool> closeBelow(n, false);
  for (std::size_t l = 0; l < n; ++l)
    for (std::size_t c = raw[l].size(); c-- > 1;)
      if (raw[l][c - 1] == U']' && raw[l][c] == U']') {
        lastNoteClose[l] = static_cast<std::ptrdiff_t>(c - 1);
        break;
      }
  for (std::size_t l = n; l-- > 0;)
    closeBelow[l] =
        l + 1 < n && !IsBlankU32(raw[l + 1]) && (lastNoteClose[l + 1] >= 0 || closeBelow[l + 1]);

  enum class State { kText, kBoneyard, kNote } state = State::kText;
  std::vector<ScriptLine> lines;
  ScriptLine current{{}, {}, 1};
  bool cut = false;  // something was taken out of the current line
  auto put = [&](char32_t c, std::uint8_t note, int number, std::size_t column) {
    if (c == U'\t') {
      do {
        current.chars += ' ';
        current.note.push_back(note);
      } while (current.chars.size() % kTabWidth != 0);
      return;
    }
    const std::size_t before = current.chars.size();
    if (!AppendNearestForm(c, current.chars)) {
      if (!options.replaceMissing) {
        if (missing.first.size() < kMissingShown)
          missing.first.push_back({number, static_cast<int>(column) + 1, c});
        ++missing.count;
      }
      ++replaced;
      current.chars += '?';
    }
    current.note.resize(current.note.size() + current.chars.size() - before, note);
  };
  for (std::size_t l = 0; l < n; ++l) {
    const std::u32string& s = raw[l];
    const int number = static_cast<int>(l) + 1;
    if (state == State::kText && current.chars.empty() && !cut) current.number = number;
    for (std::size_t i = 0; i < s.size();) {
      if (state == State::kText) {
        if (At(s, i, U'/', U'*') && closeLine < n &&
            (l < closeLine || (l == closeLine && i + 2 <= closeColumn))) {
          state = State::kBoneyard;
          cut = true;
          i += 2;
        } else if (At(s, i, U'[', U'[') &&
                   (lastNoteClose[l] >= static_cast<std::ptrdiff_t>(i + 2) || closeBelow[l])) {
          state = State::kNote;
          if (options.keepNotes)
            put(U'[', kStyleNote, number, i);
          else
            cut = true;
          i += 2;
        } else {
          put(s[i], 0, number, i);
          ++i;
        }
      } else if (state == State::kBoneyard) {
        if (At(s, i, U'*', U'/')) {
          state = State::kText;
          i += 2;
        } else {
          ++i;
        }
      } else if (At(s, i, U']', U']')) {
        state = State::kText;
        if (options.keepNotes) put(U']', kStyleNote, number, i);
        i += 2;
      } else {
        if (options.keepNotes) put(s[i], kStyleNote, number, i);
        ++i;
      }
    }
    if (state == State::kText || l + 1 == n) {
      const bool blank =
          std::all_of(current.chars.begin(), current.chars.end(), [](char c) { return c == ' '; });
      if (!(cut && blank)) lines.push_back(std::move(current));
      current = ScriptLine{{}, {}, number + 1};
      cut = false;
    } else if (state == State::kNote && options.keepNotes) {
      put(U' ', kStyleNote, number, s.size());
    }
  }
  // Trailing blanks go; blanks inside a line stay as written.
  for (ScriptLine& line : lines) {
    std::size_t end = line.chars.size();
    while (end > 0 && line.chars[end - 1] == ' ') --end;
    line.chars.resize(end);
    line.note.resize(end);
  }
  return lines;
}

}  // namespace

bool ReadScriptLines(std::string_view text, const ScriptOptions& options, ScriptLines& read,
                     std::vector<ScriptError>& errors) {
  read = {};
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::u32string> raw;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!(last && line.empty() && !raw.empty())) {
      raw.emplace_back();
      if (!platform::DecodeUtf8(line, raw.back())) {
        errors.push_back({static_cast<int>(raw.size()), "a byte sequence that is not UTF-8"});
        return false;
      }
      if (line == "  ") read.twoBlankLines.push_back(static_cast<int>(raw.size()));
    }
    if (last) break;
    at = end + 1;
  }

  MissingCharacters missing;
  read.lines = PrepareLines(raw, options, missing, read.replaced);
  if (missing.count > 0) {
    for (const MissingCharacters::Place& p : missing.first)
      errors.push_back({p.line, "column " + std::to_string(p.column) + ": " + Describe(p.c) +
                                    " has no code page 437 form"});
    errors.push_back({missing.first.front().line,
                      std::to_string(missing.count) +
                          (missing.count == 1 ? " character" : " characters") +
                          " in all without a code page 437 form; --replace writes '?' for each"});
    read.replaced = 0;
    return false;
  }
  return true;
}

}  // namespace scrtool
