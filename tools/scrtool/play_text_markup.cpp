#include "tools/scrtool/play_text_markup.h"

#include <cstdio>
#include <optional>
#include <span>

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/topic_text_walker.h"
#include "platform/cp437.h"
#include "platform/shown_name.h"
#include "tools/scrtool/play_source_format.h"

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

// Where markup is being read: the text itself, the words of a cross-reference
// (ended by `|` or `]]`), or its target (ended by `]]`).
enum class Context { kText, kWords, kTarget };
enum class Stop { kEndOfLine, kBar, kClose };

class MarkupReader {
 public:
  MarkupReader(std::u32string_view line, unsigned topic, std::uint32_t column, TextMarkup& out)
      : c_(line), topic_(topic), column_(column), markup_(out) {}

  bool Read(std::string& error) {
    std::size_t i = 0;
    Stop stop;
    const bool ok = ReadRun(i, Context::kText, markup_.bytes, stop, markup_.continued);
    if (!ok) error = std::move(error_);
    markup_.column = ColumnAfter(markup_.bytes, column_);
    return ok;
  }

 private:
  bool Error(std::string message) {
    error_ = std::move(message);
    return false;
  }
  char32_t At(std::size_t k) const { return k < c_.size() ? c_[k] : U'\0'; }

  // Reads markup from c_[i] on into `out` until the line ends or, inside a
  // cross-reference, its context's terminator. False after an error.
  bool ReadRun(std::size_t& i, Context context, std::vector<std::uint8_t>& out, Stop& stop,
               bool& continued);
  bool ReadCrossRef(std::size_t& i, std::vector<std::uint8_t>& out);
  bool ReadEscape(std::size_t& i, std::vector<std::uint8_t>& out);
  bool ReadCharacter(char32_t ch, Context context, std::vector<std::uint8_t>& out);

  std::u32string_view c_;
  unsigned topic_;
  std::uint32_t column_;  // shown on the text line before this source line
  TextMarkup& markup_;
  std::string error_;
};

bool MarkupReader::ReadRun(std::size_t& i, Context context, std::vector<std::uint8_t>& out,
                           Stop& stop, bool& continued) {
  while (i < c_.size()) {
    char32_t ch = c_[i];
    if (context != Context::kText && ch == ']' && At(i + 1) == ']') {
      i += 2;
      stop = Stop::kClose;
      return true;
    }
    if (context == Context::kWords && ch == '|') {
      ++i;
      stop = Stop::kBar;
      return true;
    }
    if (ch == '\\') {
      if (i + 1 == c_.size()) {
        if (context != Context::kText) break;
        ++i;
        continued = true;
        continue;
      }
      if (!ReadEscape(i, out)) return false;
      continue;
    }
    if (ch == '[' && At(i + 1) == '[') {
      if (context != Context::kText) return Error("a cross-reference inside a cross-reference");
      if (!ReadCrossRef(i, out)) return false;
      continue;
    }
    if (context != Context::kTarget && ch == '{' && At(i + 1) >= '1' && At(i + 1) <= '3' &&
        At(i + 2) == '}') {
      out.push_back(static_cast<std::uint8_t>(At(i + 1) - '0'));
      i += 3;
      continue;
    }
    if (ch == '\t' && context != Context::kTarget) {
      // The words of a cross-reference follow the text before it on the line.
      std::uint32_t column = ColumnAfter(markup_.bytes, column_);
      if (context == Context::kWords) column = ColumnAfter(out, column);
      out.insert(out.end(), kTabStop - column % kTabStop, ' ');
      ++markup_.tabs;
      ++i;
      continue;
    }
    if (!ReadCharacter(ch, context, out)) return false;
    ++i;
  }
  if (context != Context::kText) return Error("a cross-reference without its closing ']]'");
  stop = Stop::kEndOfLine;
  return true;
}

bool MarkupReader::ReadEscape(std::size_t& i, std::vector<std::uint8_t>& out) {
  char32_t e = c_[i + 1];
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
      if (i + 3 < c_.size() && IsHexDigit(c_[i + 2]) && IsHexDigit(c_[i + 3])) {
        out.push_back(static_cast<std::uint8_t>(HexValue(c_[i + 2]) * 16 + HexValue(c_[i + 3])));
        i += 4;
        return true;
      }
      return Error("\\x needs two hex digits");
    default: {
      std::string shown;
      platform::AppendUtf8(shown, e);
      return Error("unknown escape '\\" + platform::ShownName(shown) + "'");
    }
  }
}

bool MarkupReader::ReadCharacter(char32_t ch, Context context, std::vector<std::uint8_t>& out) {
  std::optional<std::uint8_t> b = platform::UnicodeToCp437(ch);
  if (!b) return Error(DescribeCodePoint(ch) + " has no code page 437 form");
  if (context != Context::kTarget && IsTextControlCode(*b)) {
    std::string hex;
    platform::AppendHexEscape(hex, *b);
    return Error(DescribeCodePoint(ch) +
                 " is the code page 437 byte of a control code in a text;"
                 " write " +
                 hex + " if the control code is meant");
  }
  out.push_back(*b);
  return true;
}

bool MarkupReader::ReadCrossRef(std::size_t& i, std::vector<std::uint8_t>& out) {
  std::size_t open = i;
  i += 2;
  std::vector<std::uint8_t> words;
  Stop stop;
  bool continued = false;
  if (!ReadRun(i, Context::kWords, words, stop, continued)) return false;
  std::vector<std::uint8_t> target = words;
  std::u32string_view shown;
  const bool hasBar = stop == Stop::kBar;
  if (hasBar) {
    std::size_t from = i;
    target.clear();
    if (!ReadRun(i, Context::kTarget, target, stop, continued)) return false;
    shown = c_.substr(from, i - 2 - from);
  } else {
    shown = c_.substr(open + 2, i - 2 - (open + 2));
  }
  if (words.empty()) return Error("a cross-reference needs words to show");

  // The target as a name: blanks at its ends and emphasis switches do not count.
  std::string name;
  for (std::uint8_t b : target)
    if (b < format::kEmphasis1 || b > format::kEmphasis3) name += static_cast<char>(b);
  std::string_view trimmed = name;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  // A target after `|` that is all digits is a topic number; any other is a name.
  // (value_or: GCC's -O2 takes a dereference after the test for maybe unset.)
  const std::optional<unsigned> number = hasBar ? ParseNumber(trimmed) : std::nullopt;
  const unsigned topic = number.value_or(0);

  // The cross-reference as the file will hold it; the walk of its bytes
  // finds in the words what the checker of a built file finds.
  const std::size_t at = out.size();
  format::AppendCrossRef(out, static_cast<std::uint16_t>(topic), words);
  if (const std::vector<format::CodeInCrossRefWords> codes =
          format::FindCodesInCrossRefWords(std::span(out).subspan(at));
      !codes.empty()) {
    const std::uint8_t code = codes.front().code;
    std::string what = "a cross-reference start (\\x04)";
    if (code != format::kCrossRefStart) what = "the emphasis switch {" + std::to_string(code) + "}";
    return Error("topic " + std::to_string(topic_) + ": " + what +
                 " inside the words of a cross-reference; they take characters and line ends "
                 "only");
  }
  if (number.has_value()) {
    if (topic > kMaxTopicNumber)
      return Error("cross-reference to topic " + std::string(trimmed) + ", above 65535");
  } else if (trimmed.empty()) {
    return Error("a cross-reference without a target");
  } else {
    markup_.targets.push_back({at + 1, std::string(trimmed), Utf8(shown)});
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
