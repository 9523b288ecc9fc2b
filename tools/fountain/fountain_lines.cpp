#include "tools/fountain/fountain_lines.h"

#include <algorithm>
#include <cstdio>

#include "format/cp437_letters.h"
#include "platform/base_letters.h"
#include "platform/cp437.h"
#include "platform/typed_text.h"

namespace scrtool {
namespace {

// ---------------------------------------------------------------------------
// Characters

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The marks that a script written with letters apart from their accents
// (decomposed) puts after a letter: the letter stands without them.
bool IsCombiningMark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The code page 437 form of `c` appended to `out`; false when it has none.
// Bytes that are control codes of a topic text (their glyphs ☺ ☻ ♥ ♦ ♣ ♀ ♪)
// count as none.
bool AppendNearestForm(char32_t c, std::string& out) {
  if (const std::string_view plain = platform::PlainFormOf(c); !plain.empty()) {
    out += plain;
    return true;
  }
  switch (c) {
    case 0x00A0:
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

// A line of the script's bytes: where its characters end, where the next
// line begins. A line ends at LF, CR LF, or a CR alone, as old Mac files
// end their lines.
struct RawLine {
  std::size_t end, next;
};
RawLine RawLineAt(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  if (end == text.size()) return {end, end};
  return {end, end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1)};
}

bool IsBlankRaw(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool At(std::string_view s, std::size_t i, char a, char b) {
  return i + 1 < s.size() && s[i] == a && s[i + 1] == b;
}

// The length of the run of printable ASCII at `from` without a '/' or a
// '[', the characters that may open a part taken out.
std::size_t PlainRun(std::string_view s, std::size_t from) {
  std::size_t end = from;
  while (end < s.size()) {
    const char c = s[end];
    if (c < 0x20 || c >= 0x7F || c == '/' || c == '[') break;
    ++end;
  }
  return end - from;
}

// The different characters without a form a failed import names, each with
// its first place and how often it is used.
constexpr std::size_t kMissingNamed = 20;
constexpr char32_t kCodePoints = 0x110000;
constexpr std::size_t kKeptCapacity = std::size_t{1} << 16;

}  // namespace

ScriptLineReader::ScriptLineReader(std::string_view text, const ScriptOptions& options,
                                   bool collectMissing)
    : text_(text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text),
      options_(options),
      collectMissing_(collectMissing) {}

std::size_t ScriptLineReader::BoneyardClose() {
  if (!boneyardClose_) boneyardClose_ = text_.rfind("*/");
  return *boneyardClose_;
}

// The next raw line: the bytes up to its line end. The empty rest after the
// last line end is no line, unless the text is empty.
bool ScriptLineReader::NextRaw() {
  if (lastRaw_) return false;
  rawBegin_ = next_;
  const RawLine raw = RawLineAt(text_, next_);
  rawEnd_ = raw.end;
  next_ = raw.next;
  lastRaw_ = next_ == text_.size();
  ++rawNumber_;
  return true;
}

// Whether the note whose "[[" begins at `at` closes: a "]]" after it before
// the paragraph's end, the next line of only blanks. Each paragraph's lines
// are looked through once.
bool ScriptLineReader::NoteCloses(std::size_t at) {
  if (rawBegin_ >= paragraphEnd_) {
    paragraphClose_ = std::string_view::npos;
    std::size_t begin = rawBegin_;
    while (true) {
      const RawLine raw = RawLineAt(text_, begin);
      const std::string_view line = text_.substr(begin, raw.end - begin);
      if (begin != rawBegin_ && IsBlankRaw(line)) break;
      const std::size_t close = line.rfind("]]");
      if (close != std::string_view::npos) paragraphClose_ = begin + close;
      begin = raw.next;
      if (begin == text_.size()) break;
    }
    paragraphEnd_ = begin;
  }
  return paragraphClose_ != std::string_view::npos && paragraphClose_ >= at + 2;
}

// `c` at the end of the line, in code page 437; a tab as blanks to the next
// tab stop; a letter the code page lacks as its base letters. `column`: its
// place in the raw line, for a message.
void ScriptLineReader::Put(ScriptLine& line, char32_t c, std::uint8_t note, std::size_t column) {
  const std::size_t before = line.chars.size();
  if (c == U'\t') {
    do line.chars += ' ';
    while (line.chars.size() % kTabWidth != 0);
  } else if (c >= 0x20 && c < 0x7F) {
    line.chars += static_cast<char>(c);  // printable ASCII is its own code page 437 form
  } else if (!AppendNearestForm(c, line.chars)) {
    PutLetterForm(line, c, column);
  }
  SpellBeforeSmallLetter(line.chars);
  // Note styles only once a line has a kept note.
  if (note != 0 || !line.note.empty()) {
    line.note.resize(before, 0);
    line.note.resize(line.chars.size(), note);
  }
}

// A character the code page has no form for: a Latin letter as its base
// letters, a combining mark left out, anything else '?' (noted, unless
// replaceMissing asks for the '?').
void ScriptLineReader::PutLetterForm(ScriptLine& line, char32_t c, std::size_t column) {
  if (const std::string_view base = platform::BaseLetters(c); !base.empty()) {
    const std::size_t begin = line.chars.size();
    line.chars += base;
    SpellBeforeSmallLetter(line.chars);
    if (base.size() > 1 && base[1] >= 'A' && base[1] <= 'Z') spelt_ = {begin, line.chars.size()};
    ++unaccented_;
  } else if (IsCombiningMark(c)) {
    // The letter before the marks is counted with the first of them.
    const int at = static_cast<int>(column);
    if (rawNumber_ != markLine_ || at != markColumn_ + 1) ++unaccented_;
    markLine_ = rawNumber_;
    markColumn_ = at;
  } else {
    if (!options_.replaceMissing && collectMissing_) NoteMissing(c, column);
    ++replaced_;
    line.chars += '?';
  }
}

// A capital spelt with several letters before a small letter is spelt as
// a word begins: "Thóra" and "Oeuvre" for Þóra and Œuvre, "THÓRA" in a cue.
// Looked at once the character after it is in the line.
void ScriptLineReader::SpellBeforeSmallLetter(std::string& chars) {
  if (spelt_.end == 0 || chars.size() <= spelt_.end) return;
  if (format::IsCp437Lower(static_cast<std::uint8_t>(chars[spelt_.end])))
    for (std::size_t k = spelt_.begin + 1; k < spelt_.end; ++k)
      chars[k] = static_cast<char>(chars[k] - 'A' + 'a');
  spelt_ = {};
}

// The first few different characters are kept with their first place and
// counted; past them only whether a character is a new one.
void ScriptLineReader::NoteMissing(char32_t c, std::size_t column) {
  ++missingCount_;
  for (Missing& m : missing_)
    if (m.c == c) {
      ++m.uses;
      return;
    }
  if (missing_.size() < kMissingNamed) {
    missing_.push_back({rawNumber_, static_cast<int>(column) + 1, c, 1});
    ++missingKinds_;
    return;
  }
  if (seenPastNamed_.empty()) seenPastNamed_.resize(kCodePoints);
  if (!seenPastNamed_[c]) ++missingKinds_;
  seenPastNamed_[c] = true;
}

// The raw line's characters, notes and the boneyard taken out (kept notes as
// "[...]"). A "/*" opens the boneyard only when a "*/" follows somewhere, a
// "[[" a note only when a "]]" follows before the next blank line; else
// they are characters.
void ScriptLineReader::ReadRaw(ScriptLine& line, bool& cut) {
  const std::string_view s = text_.substr(rawBegin_, rawEnd_ - rawBegin_);
  line.chars.reserve(line.chars.size() + s.size());
  std::size_t column = 0;
  for (std::size_t i = 0; i < s.size(); ++column) {
    if (state_ == State::kText) {
      // A run of printable ASCII that opens nothing is its own code page 437
      // form: it goes in whole.
      const std::size_t run = PlainRun(s, i);
      if (run > 0) {
        line.chars.append(s.substr(i, run));
        SpellBeforeSmallLetter(line.chars);
        if (!line.note.empty()) line.note.resize(line.chars.size(), 0);
        i += run;
        column += run - 1;
        continue;
      }
    }
    char32_t c = static_cast<unsigned char>(s[i]);
    std::size_t length = 1;
    bool mark = false;  // two characters that open or close a part taken out
    if (c >= 0x80) {
      length = platform::DecodeUtf8Character(s.substr(i), c);
      if (length == 0) {
        badUtf8Line_ = rawNumber_;
        done_ = true;
        return;
      }
    }
    if (state_ == State::kText) {
      if (At(s, i, '/', '*') && BoneyardClose() != std::string_view::npos &&
          rawBegin_ + i + 2 <= BoneyardClose()) {
        state_ = State::kBoneyard;
        cut = true;
        mark = true;
      } else if (At(s, i, '[', '[') && NoteCloses(rawBegin_ + i)) {
        state_ = State::kNote;
        if (options_.keepNotes)
          Put(line, U'[', kStyleNote, column);
        else
          cut = true;
        mark = true;
      } else {
        Put(line, c, 0, column);
      }
    } else if (state_ == State::kBoneyard) {
      if (At(s, i, '*', '/')) {
        state_ = State::kText;
        mark = true;
      }
    } else if (At(s, i, ']', ']')) {
      state_ = State::kText;
      if (options_.keepNotes) Put(line, U']', kStyleNote, column);
      mark = true;
    } else if (options_.keepNotes) {
      Put(line, c, kStyleNote, column);
    }
    if (mark) {
      ++column;
      length = 2;
    }
    i += length;
  }
}

// Text on both sides of a part taken out that spans lines joins on one line,
// and a line left blank by taking a part out goes.
bool ScriptLineReader::Next(ScriptLine& line) {
  bool cut = false;
  while (!done_ && NextRaw()) {
    if (state_ == State::kText) {
      // A buffer that took a very long line is not kept for the short ones.
      if (line.chars.capacity() > kKeptCapacity) std::string().swap(line.chars);
      if (line.note.capacity() > kKeptCapacity) std::vector<std::uint8_t>().swap(line.note);
      line.chars.clear();
      line.note.clear();
      spelt_ = {};
      line.number = rawNumber_;
      line.twoBlanks = text_.substr(rawBegin_, rawEnd_ - rawBegin_) == "  ";
      cut = false;
    }
    ReadRaw(line, cut);
    if (done_) return false;
    if (state_ == State::kText || lastRaw_) {
      // Trailing blanks go; blanks inside a line stay as written.
      const std::size_t end = line.chars.find_last_not_of(' ') + 1;  // 0 when all blank
      if (cut && end == 0) continue;
      line.chars.resize(end);
      if (!line.note.empty()) line.note.resize(end);
      return true;
    }
    if (state_ == State::kNote && options_.keepNotes) Put(line, U' ', kStyleNote, rawEnd_);
  }
  done_ = true;
  return false;
}

bool ScriptLineReader::Finish(std::vector<Diagnostic>& errors) const {
  if (badUtf8Line_ > 0) {
    errors.push_back({.line = badUtf8Line_, .reason = "a byte sequence that is not UTF-8"});
    return false;
  }
  if (missingCount_ == 0) return true;
  for (const Missing& m : missing_)
    errors.push_back({.line = m.line,
                      .column = m.column,
                      .reason = Describe(m.c) + " has no code page 437 form (" +
                                (m.uses == 1 ? std::string("once")
                                             : std::to_string(m.uses) + " times, the first here") +
                                ")"});
  std::string different;
  if (missingKinds_ > static_cast<int>(missing_.size()))
    different = ", " + std::to_string(missingKinds_) + " different (the first " +
                std::to_string(missing_.size()) + " named)";
  errors.push_back({.reason = std::to_string(missingCount_) +
                              (missingCount_ == 1 ? " character" : " characters") +
                              " in all without a code page 437 form" + different +
                              "; --replace writes '?' for each"});
  return false;
}

}  // namespace scrtool
