#include "tools/source/play_text_markup.h"

#include <cstdio>
#include <optional>
#include <span>

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/topic_text_walker.h"
#include "platform/cp437.h"
#include "platform/shown_name.h"
#include "tools/source/play_source_format.h"

namespace scrtool {

std::string DescribeCodePoint(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::string("the control character ") + hex;
  std::string text = "'";
  platform::AppendUtf8(text, c);
  return text + "' (" + hex + ")";
}

bool IsHexDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char32_t c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

namespace {

constexpr unsigned kMaxTopicNumber = 0xFFFF;
constexpr std::uint32_t kTabStop = 8;

// The characters shown on the line where `bytes` end, when `column` were
// shown before them: walked as the viewer walks a text, so that codes take
// no column and a line end or page break begins a new line.
std::uint32_t ColumnAfter(std::span<const std::uint8_t> bytes, std::uint32_t column) {
  format::TopicTextWalker walk(bytes);
  format::TextEvent e;
  std::uint32_t shown = column;
  while (walk.Next(e)) {
    if (e.kind == format::TextEventKind::kCharacter)
      shown = (e.line == 0 ? column : 0) + e.column + 1;
    else if (e.kind == format::TextEventKind::kNewLine || e.kind == format::TextEventKind::kNewPage)
      shown = 0;
  }
  return shown;
}

// Bytes that act as control codes in a topic text; a character whose code
// page 437 form is one of them cannot stand for itself there.
bool IsTextControlCode(std::uint8_t b) {
  return b <= format::kCrossRefSwitch || b == format::kPageBreak || b == format::kLineEnd;
}

std::string Utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) platform::AppendUtf8(out, c);
  return out;
}

// The target as a name: blanks at its ends and emphasis switches do not count.
std::string TargetName(std::span<const std::uint8_t> target) {
  std::string name;
  for (std::uint8_t b : target)
    if (b < format::kEmphasis1 || b > format::kEmphasis3) name += static_cast<char>(b);
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

// The message for a code inside the words of `crossRef`, a cross-reference
// as the file holds it, found by the same walk of its bytes as the checker
// of a built file makes; empty when the words hold none.
std::string CodeInWordsError(std::span<const std::uint8_t> crossRef, unsigned topic) {
  const std::vector<format::CodeInCrossRefWords> codes = format::FindCodesInCrossRefWords(crossRef);
  if (codes.empty()) return {};
  const std::uint8_t code = codes.front().code;
  std::string what = "a cross-reference start (\\x04)";
  if (code != format::kCrossRefStart) what = "the emphasis switch {" + std::to_string(code) + "}";
  return "topic " + std::to_string(topic) + ": " + what +
         " inside the words of a cross-reference; they take characters and line ends only";
}

// Where markup is being read: the text itself, the words of a cross-reference
// (ended by `|` or `]]`), or its target (ended by `]]`).
enum class Context { kText, kWords, kTarget };
enum class Stop { kEndOfLine, kBar, kClose };

// Gives `message` as the error: false, for the reader to return.
bool Failure(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// The escape at line[i], a backslash and what follows it, as its byte.
bool ReadEscape(std::u32string_view line, std::size_t& i, std::vector<std::uint8_t>& out,
                std::string& error) {
  char32_t e = line[i + 1];
  switch (e) {
    case '[':
    case ']':
    case '{':
    case '}':
    case '\\':
    case '|':
      out.push_back(static_cast<std::uint8_t>(e));
      i += 2;
      return true;
    case 'x':
      if (i + 3 < line.size() && IsHexDigit(line[i + 2]) && IsHexDigit(line[i + 3])) {
        out.push_back(
            static_cast<std::uint8_t>(HexValue(line[i + 2]) * 16 + HexValue(line[i + 3])));
        i += 4;
        return true;
      }
      return Failure(error, "\\x needs two hex digits");
    default: {
      std::string shown;
      platform::AppendUtf8(shown, e);
      return Failure(error, "unknown escape '\\" + platform::ShownName(shown) + "'");
    }
  }
}

// One character as its code page 437 byte; outside a target, not one that
// would be read as a control code.
bool ReadCharacter(char32_t ch, Context context, std::vector<std::uint8_t>& out,
                   std::string& error) {
  std::optional<std::uint8_t> b = platform::UnicodeToCp437(ch);
  if (!b) return Failure(error, DescribeCodePoint(ch) + " has no code page 437 form");
  if (context != Context::kTarget && IsTextControlCode(*b)) {
    std::string hex;
    platform::AppendHexEscape(hex, *b);
    return Failure(error, DescribeCodePoint(ch) +
                              " is the code page 437 byte of a control code in a text;"
                              " write " +
                              hex + " if the control code is meant");
  }
  out.push_back(*b);
  return true;
}

// A cross-reference as written, read up to its closing `]]`.
struct CrossRefParts {
  std::vector<std::uint8_t> words;
  std::vector<std::uint8_t> target;  // the words again when no `|` gives one
  std::u32string_view shown;         // the target as written
  bool hasBar = false;
};

// Reads one source line's markup into the bytes of its text, with the
// targets its cross-references name.
class MarkupReader {
 public:
  MarkupReader(std::u32string_view line, unsigned topic, std::uint32_t column, TextMarkup& out)
      : c_(line), topic_(topic), column_(column), markup_(out) {}

  bool Read(std::string& error) {
    std::size_t i = 0;
    Stop stop;
    const bool ok = ReadRun(i, Context::kText, markup_.bytes, stop);
    if (!ok) error = std::move(error_);
    markup_.column = ColumnAfter(markup_.bytes, column_);
    return ok;
  }

 private:
  bool Error(std::string message) { return Failure(error_, std::move(message)); }
  char32_t At(std::size_t k) const { return k < c_.size() ? c_[k] : U'\0'; }

  // Reads markup from c_[i] on into `out` until the line ends or, inside a
  // cross-reference, its context's terminator. False after an error.
  bool ReadRun(std::size_t& i, Context context, std::vector<std::uint8_t>& out, Stop& stop);
  // The terminator of `context` at c_[i], stepped over, if one is there.
  std::optional<Stop> TakeTerminator(std::size_t& i, Context context);
  // One escape, cross-reference, switch, tab or character from c_[i] on.
  bool ReadItem(std::size_t& i, Context context, std::vector<std::uint8_t>& out);
  bool ReadCrossRef(std::size_t& i, std::vector<std::uint8_t>& out);
  bool ReadCrossRefParts(std::size_t& i, CrossRefParts& parts);
  void ExpandTab(Context context, std::vector<std::uint8_t>& out);

  std::u32string_view c_;
  unsigned topic_;
  std::uint32_t column_;  // shown on the text line before this source line
  TextMarkup& markup_;
  std::string error_;
};

bool MarkupReader::ReadRun(std::size_t& i, Context context, std::vector<std::uint8_t>& out,
                           Stop& stop) {
  while (i < c_.size()) {
    if (const std::optional<Stop> end = TakeTerminator(i, context)) {
      stop = *end;
      return true;
    }
    if (c_[i] == '\\' && i + 1 == c_.size()) {
      // A trailing backslash continues the text line; a cross-reference
      // cannot go on past its source line.
      if (context != Context::kText) break;
      ++i;
      markup_.continued = true;
      continue;
    }
    if (!ReadItem(i, context, out)) return false;
  }
  if (context != Context::kText) return Error("a cross-reference without its closing ']]'");
  stop = Stop::kEndOfLine;
  return true;
}

std::optional<Stop> MarkupReader::TakeTerminator(std::size_t& i, Context context) {
  if (context != Context::kText && c_[i] == ']' && At(i + 1) == ']') {
    i += 2;
    return Stop::kClose;
  }
  if (context == Context::kWords && c_[i] == '|') {
    ++i;
    return Stop::kBar;
  }
  return std::nullopt;
}

bool MarkupReader::ReadItem(std::size_t& i, Context context, std::vector<std::uint8_t>& out) {
  const char32_t ch = c_[i];
  if (ch == '\\') return ReadEscape(c_, i, out, error_);
  if (ch == '[' && At(i + 1) == '[') {
    if (context != Context::kText) return Error("a cross-reference inside a cross-reference");
    return ReadCrossRef(i, out);
  }
  if (context != Context::kTarget && ch == '{' && At(i + 1) >= '1' && At(i + 1) <= '3' &&
      At(i + 2) == '}') {
    out.push_back(static_cast<std::uint8_t>(At(i + 1) - '0'));
    i += 3;
    return true;
  }
  if (ch == '\t' && context != Context::kTarget) {
    ExpandTab(context, out);
    ++i;
    return true;
  }
  if (!ReadCharacter(ch, context, out, error_)) return false;
  ++i;
  return true;
}

void MarkupReader::ExpandTab(Context context, std::vector<std::uint8_t>& out) {
  // The words of a cross-reference follow the text before it on the line.
  std::uint32_t column = ColumnAfter(markup_.bytes, column_);
  if (context == Context::kWords) column = ColumnAfter(out, column);
  out.insert(out.end(), kTabStop - column % kTabStop, ' ');
  ++markup_.tabs;
}

bool MarkupReader::ReadCrossRefParts(std::size_t& i, CrossRefParts& parts) {
  i += 2;
  const std::size_t wordsFrom = i;
  Stop stop;
  if (!ReadRun(i, Context::kWords, parts.words, stop)) return false;
  parts.hasBar = stop == Stop::kBar;
  if (!parts.hasBar) {
    parts.target = parts.words;
    parts.shown = c_.substr(wordsFrom, i - 2 - wordsFrom);
    return true;
  }
  const std::size_t targetFrom = i;
  if (!ReadRun(i, Context::kTarget, parts.target, stop)) return false;
  parts.shown = c_.substr(targetFrom, i - 2 - targetFrom);
  return true;
}

bool MarkupReader::ReadCrossRef(std::size_t& i, std::vector<std::uint8_t>& out) {
  CrossRefParts parts;
  if (!ReadCrossRefParts(i, parts)) return false;
  if (parts.words.empty()) return Error("a cross-reference needs words to show");

  const std::string name = TargetName(parts.target);
  // A target after `|` that is all digits is a topic number; any other is a name.
  // (value_or: GCC's -O2 takes a dereference after the test for maybe unset.)
  const std::optional<unsigned> number = parts.hasBar ? ParseNumber(name) : std::nullopt;
  const unsigned topic = number.value_or(0);

  const std::size_t at = out.size();
  format::AppendCrossRef(out, static_cast<std::uint16_t>(topic), parts.words);
  if (std::string error = CodeInWordsError(std::span(out).subspan(at), topic_); !error.empty())
    return Error(std::move(error));
  if (number.has_value()) {
    if (topic > kMaxTopicNumber) return Error("cross-reference to topic " + name + ", above 65535");
  } else if (name.empty()) {
    return Error("a cross-reference without a target");
  } else {
    markup_.targets.push_back({at + 1, name, Utf8(parts.shown)});
  }
  return true;
}

}  // namespace

bool ReadTextMarkup(std::u32string_view line, unsigned topic, std::uint32_t column, TextMarkup& out,
                    std::string& error) {
  out = TextMarkup{};
  return MarkupReader(line, topic, column, out).Read(error);
}

}  // namespace scrtool
