/*
 * Turns a play source into a PlayDefinition in two passes. The first reads line by line:
 * directives set play-wide values or open a topic, and other lines are encoded and appended to the
 * open topic's draft. What depends on the whole source, such as the topic count, the name size and
 * references by name, waits for Finish, which moves the drafts into the play and then patches the
 * reference bytes in their texts. Errors are collected rather than thrown, so one run reports as
 * many as it can, sorted by line at the end.
 */
#include "tools/source/play_source_parser.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "format/play_file_format.h"
#include "platform/cp437.h"
#include "platform/shown_name.h"
#include "tools/source/play_source_format.h"
#include "tools/source/play_text_markup.h"

namespace scrtool {
namespace {

// Topic numbers are stored in 16 bits, both in the topic list and as the two bytes of a reference,
// so the range checks against this limit make the later narrowing casts lossless.
constexpr unsigned kMaxTopicNumber = 0xFFFF;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word of `s`.
std::string_view TakeWord(std::string_view& s) {
  // Trimming on both sides of the cut leaves `s` empty once only blanks remain, which is what ends
  // the loop over the @list numbers.
  s = TrimBlanks(s);
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  std::string_view word = s.substr(0, end);
  s = TrimBlanks(s.substr(end));
  return word;
}

// Folds only A to Z; bytes from 0x80 up stay as they are, so accented letters of code page 437
// match only in the same case.
std::uint8_t FoldCase(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') ? static_cast<std::uint8_t>(b - 'A' + 'a') : b;
}

std::string FoldName(std::string_view name) {
  std::string folded;
  for (char c : name) folded += static_cast<char>(FoldCase(static_cast<std::uint8_t>(c)));
  return folded;
}

// A topic while its lines are being read. Finish moves name, text and sources out of it, so a
// draft is of no use afterwards.
struct TopicDraft {
  std::string name;
  bool hasText = false;
  std::vector<std::uint8_t> text;  // without the end code
  int line = 0;
  // Each entry pairs an offset in `text` with the source line whose bytes start there, in rising
  // order of offset.
  std::vector<TextSourceLine> sources;  // where the bytes of the text came from
  std::uint32_t column = 0;             // characters shown on the text line being continued
};

// A cross-reference whose target is a name, resolved once every topic is known.
struct PendingTarget {
  std::uint16_t topic;  // the topic whose text holds the reference
  std::size_t at;       // offset of the target's low byte in that text
  std::string name;     // code page 437 bytes, blanks and emphasis codes removed
  std::string shown;    // the target as written, for messages
  int line;
};

// The line is kept because a list longer than the topic count can be detected only at the end, and
// the error names the line of the first surplus entry.
struct ListEntry {
  unsigned topic;
  int line;
};

// Serves one source only: the line counter, drafts and first-given lines are not reset, and Finish
// empties the drafts.
class SourceParser {
 public:
  explicit SourceParser(std::string_view sourceName) : sourceName_(sourceName) {}

  bool Parse(std::string_view source, PlayDefinition& play, std::vector<Diagnostic>& errors,
             std::vector<Diagnostic>& warnings);

 private:
  void Error(int line, std::string message) {
    errors_.push_back({.file = sourceName_, .line = line, .reason = std::move(message)});
  }
  void Warning(std::string message) {
    warnings_.push_back({.file = sourceName_,
                         .line = line_,
                         .reason = std::move(message),
                         .severity = Severity::kWarning});
  }

  void ParseLine(std::string_view line);
  void ParseDirective(std::string_view word, std::string_view rest);
  void ParseTopicDirective(std::string_view rest, bool withText);
  void ParseTitle(std::string_view rest);
  void ParseTextLine(std::string_view line);
  std::optional<std::string> ParseName(std::string_view raw, const char* what = "name");
  void NoteTopicNumber(unsigned number);
  bool Finish(PlayDefinition& play);
  void ResolveTargets(PlayDefinition& play);

  std::string sourceName_;
  std::vector<Diagnostic> errors_;
  std::vector<Diagnostic> warnings_;  // given as the lines are read, so in line order
  int line_ = 0;

  std::map<unsigned, TopicDraft> topics_;
  // Points into topics_; this stays valid while further topics are added because a std::map does
  // not move its elements.
  TopicDraft* current_ = nullptr;  // the topic whose text lines follow, if any
  unsigned currentNumber_ = 0;
  // Why text lines have no topic now; empty after a faulty @topic line, whose
  // text lines are then skipped without further errors.
  std::string outsideReason_ = "text outside a topic (a @topic line must come first)";
  std::vector<ListEntry> list_;
  std::vector<PendingTarget> targets_;
  std::optional<unsigned> width_, nameSize_, offer_;
  int widthLine_ = 0, nameSizeLine_ = 0, offerLine_ = 0;
  std::string title_;  // the play's, in code page 437; empty without @title
  int titleLine_ = 0;
  // Kept apart from nameSize_, since `@namesize auto` leaves that empty yet must still count as
  // given.
  bool nameSizeGiven_ = false;
  // The highest number seen in a topic directive or in @list, which becomes the topic count;
  // highestLine_ is the line that first reached it.
  unsigned highest_ = 0;
  int highestLine_ = 0;
};

bool SourceParser::Parse(std::string_view source, PlayDefinition& play,
                         std::vector<Diagnostic>& errors, std::vector<Diagnostic>& warnings) {
  // A UTF-8 byte order mark would otherwise sit before the first '@' and turn that directive into
  // text.
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  while (!source.empty()) {
    std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // A last line without a newline is still read, while a newline at the very end does not add an
    // empty line.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    // Accepts CRLF line ends; only one carriage return is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_;
    ParseLine(line);
  }
  bool ok = Finish(play);
  // Finish reports errors at lines read long before, so the order must be restored; a stable sort
  // keeps errors of the same line in the order they were found.
  std::stable_sort(errors_.begin(), errors_.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  errors.insert(errors.end(), errors_.begin(), errors_.end());
  warnings.insert(warnings.end(), warnings_.begin(), warnings_.end());
  return ok && errors_.empty();
}

void SourceParser::ParseLine(std::string_view line) {
  if (line.empty() || line[0] != '@') {
    ParseTextLine(line);
    return;
  }
  // A doubled '@' writes a text line that starts with one: "@@home" is passed on as "@home".
  if (line.substr(0, 2) == "@@") {
    ParseTextLine(line.substr(1));
    return;
  }
  // A comment adds nothing to the open topic, not even an empty line.
  if (line.substr(0, 3) == "@--") return;
  std::string_view rest = line.substr(1);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  ParseDirective(rest.substr(0, end), TrimBlanks(rest.substr(end)));
}

void SourceParser::NoteTopicNumber(unsigned number) {
  if (number > highest_) {
    highest_ = number;
    highestLine_ = line_;
  }
}

void SourceParser::ParseDirective(std::string_view word, std::string_view rest) {
  // Stores a number that may be given once. A rejected value leaves `value` empty, so a later
  // correct line is accepted and not reported as a second one.
  auto single = [&](std::optional<unsigned>& value, int& valueLine, unsigned low, unsigned high,
                    std::string_view text) {
    if (value) {
      Error(line_, "@" + std::string(word) + " is given twice (first at line " +
                       std::to_string(valueLine) + ")");
      return;
    }
    std::optional<unsigned> n = ParseNumber(text);
    if (!n || *n < low || *n > high) {
      Error(line_, "@" + std::string(word) + " needs a number from " + std::to_string(low) +
                       " to " + std::to_string(high) + ", not '" + platform::ShownName(text) + "'");
      return;
    }
    value = n;
    valueLine = line_;
  };

  if (word == "topic" || word == "name") {
    ParseTopicDirective(rest, word == "topic");
  } else if (word == "title") {
    ParseTitle(rest);
  } else if (word == "page") {
    if (!rest.empty()) {
      Error(line_, "@page takes nothing after it");
    } else if (!current_) {
      Error(line_, "@page outside a topic's text");
    } else {
      // Recorded before the byte is added, so the entry's offset is that of the page break itself.
      current_->sources.push_back({current_->text.size(), line_});
      current_->text.push_back(format::kPageBreak);
      // The page break ends any line being continued, so columns count from zero again.
      current_->column = 0;
    }
  } else if (word == "list") {
    while (!rest.empty()) {
      std::string_view token = TakeWord(rest);
      std::optional<unsigned> n = ParseNumber(token);
      if (!n || *n < 1 || *n > kMaxTopicNumber) {
        Error(line_, "@list takes topic numbers from 1 to 65535, not '" +
                         platform::ShownName(token) + "'");
        // A bad entry is skipped and the rest of the line is still read, so each bad number gets
        // its own message.
        continue;
      }
      list_.push_back({*n, line_});
      // A listed number raises the topic count even if no directive defines it; such a topic ends
      // up with neither name nor text.
      NoteTopicNumber(*n);
    }
  } else if (word == "offer") {
    single(offer_, offerLine_, 0, kMaxTopicNumber, rest);
  } else if (word == "width") {
    single(width_, widthLine_, kMinWindowWidth, kMaxWindowWidth, rest);
  } else if (word == "namesize") {
    if (nameSizeGiven_) {
      Error(line_,
            "@namesize is given twice (first at line " + std::to_string(nameSizeLine_) + ")");
      return;
    }
    nameSizeGiven_ = true;
    nameSizeLine_ = line_;
    if (rest != "auto") single(nameSize_, nameSizeLine_, kMinNameSize, kMaxNameSize, rest);
  } else {
    Error(line_, "unknown directive '@" + platform::ShownName(word) + "'");
  }
}

void SourceParser::ParseTopicDirective(std::string_view rest, bool withText) {
  const char* directive = withText ? "@topic" : "@name";
  // The previous topic is closed before anything is checked; otherwise the text below a faulty
  // directive would be added to it.
  current_ = nullptr;
  outsideReason_.clear();
  std::string_view token = TakeWord(rest);
  std::optional<unsigned> number = ParseNumber(token);
  if (!number || *number < 1 || *number > kMaxTopicNumber) {
    Error(line_, std::string(directive) + " needs a topic number from 1 to 65535, not '" +
                     platform::ShownName(token) + "'");
    return;
  }
  // The number is claimed before the name is read, so a topic with a bad name still exists,
  // without a name, and its text is parsed and checked.
  auto [it, fresh] = topics_.try_emplace(*number);
  if (!fresh) {
    Error(line_, "topic " + std::to_string(*number) + " is already defined at line " +
                     std::to_string(it->second.line));
    // The first definition stays unchanged, and the text under the second is skipped silently
    // because outsideReason_ is empty.
    return;
  }
  std::optional<std::string> name = ParseName(rest);
  TopicDraft& topic = it->second;
  topic.line = line_;
  topic.hasText = withText;
  if (name) topic.name = std::move(*name);
  NoteTopicNumber(*number);
  if (withText) {
    current_ = &topic;
    currentNumber_ = *number;
  } else {
    outsideReason_ = "text outside a topic (topic " + std::to_string(*number) +
                     " of the @name line " + std::to_string(line_) + " has no text)";
  }
}

// The play's title: written as a name is, given once, not empty.
void SourceParser::ParseTitle(std::string_view rest) {
  if (titleLine_ != 0) {
    Error(line_, "@title is given twice (first at line " + std::to_string(titleLine_) + ")");
    return;
  }
  // Set before the title is read, so a faulty @title also counts as the first one.
  titleLine_ = line_;
  std::optional<std::string> title = ParseName(rest, "title");
  if (title && title->empty()) Error(line_, "@title needs the play's title after it");
  if (title) title_ = std::move(*title);
}

// A name is the rest of its directive line; `\xHH` gives the byte HH and
// `\\` a backslash, so that any name (blanks at its ends included) can be written.
std::optional<std::string> SourceParser::ParseName(std::string_view raw, const char* what) {
  // Decoding comes first so that the escapes and the code page lookup work on whole characters.
  // The result has one byte per character, which makes its size the length that Finish compares
  // with the name slot.
  const std::string the = std::string("the ") + what;
  std::u32string c;
  if (!platform::DecodeUtf8(raw, c)) {
    Error(line_, the + " is not valid UTF-8");
    return std::nullopt;
  }
  std::string name;
  for (std::size_t i = 0; i < c.size(); ++i) {
    // The pair must be tested before `\x`: in `\\x41` the two backslashes give one, and x41 stays
    // plain text. A backslash that starts neither form is kept as an ordinary character.
    if (c[i] == '\\' && i + 1 < c.size() && c[i + 1] == '\\') {
      name += '\\';
      ++i;
      continue;
    }
    if (c[i] == '\\' && i + 3 < c.size() && c[i + 1] == 'x' && IsHexDigit(c[i + 2]) &&
        IsHexDigit(c[i + 3])) {
      // For example, `\x41` gives 4 * 16 + 1 = 65, the byte for 'A'. The loop's own step passes
      // the fourth character.
      name += static_cast<char>(HexValue(c[i + 2]) * 16 + HexValue(c[i + 3]));
      i += 3;
      continue;
    }
    if (c[i] == '\t') {
      Error(line_,
            "a tab in " + the + ": a " + what + " holds no control characters (write blanks)");
      return std::nullopt;
    }
    std::optional<std::uint8_t> b = platform::UnicodeToCp437(c[i]);
    if (!b) {
      Error(line_, DescribeCodePoint(c[i]) + " in " + the + " has no code page 437 form");
      return std::nullopt;
    }
    name += static_cast<char>(*b);
  }
  return name;
}

void SourceParser::ParseTextLine(std::string_view line) {
  if (!current_) {
    // Blank lines between topics are harmless, and an empty reason means the directive above has
    // already been reported.
    if (!TrimBlanks(line).empty() && !outsideReason_.empty()) Error(line_, outsideReason_);
    return;
  }
  std::u32string c;
  if (!platform::DecodeUtf8(line, c)) {
    Error(line_, "the line is not valid UTF-8");
    return;
  }
  TextMarkup markup;
  std::string error;
  // The column goes in because a continued line does not start at the window's left edge, and tab
  // stops are counted from there.
  if (!ReadTextMarkup(c, currentNumber_, current_->column, markup, error)) {
    Error(line_, std::move(error));
    return;
  }
  if (markup.tabs > 0) {
    Warning(std::string(markup.tabs == 1 ? "a tab" : "tabs") +
            " in the text: the reader has no tab stops, so each tab is written as the blanks "
            "up to the next multiple of 8 characters of the line");
  }
  // Taken before the line's bytes are appended: target offsets count from the start of this line,
  // and adding `at` makes them offsets in the topic's whole text.
  const std::size_t at = current_->text.size();
  current_->sources.push_back({at, line_});
  current_->column = markup.continued ? markup.column : 0;
  for (NamedTarget& target : markup.targets) {
    targets_.push_back({static_cast<std::uint16_t>(currentNumber_), at + target.at,
                        std::move(target.name), std::move(target.shown), line_});
  }
  current_->text.insert(current_->text.end(), markup.bytes.begin(), markup.bytes.end());
  // A continued line gets no line end, so the next text line follows directly on the same shown
  // line.
  if (!markup.continued) current_->text.push_back(format::kLineEnd);
}

bool SourceParser::Finish(PlayDefinition& play) {
  if (highest_ == 0) {
    Error(std::max(line_, 1), "the source defines no topics");
    return false;
  }
  const unsigned n = highest_;
  // From here on the play is filled in even if errors are found, so its contents count only when
  // the result is true.
  play = PlayDefinition();
  play.windowWidth = static_cast<std::uint8_t>(width_.value_or(kDefaultWindowWidth));
  play.topicCountLine = highestLine_;
  // Topics run from 1 to n without gaps, topic k at index k - 1. With only topics 1 and 4 defined,
  // n is 4 and topics 2 and 3 stay empty.
  play.topics.resize(n);
  for (auto& [number, draft] : topics_) {
    TopicDefinition& topic = play.topics[number - 1];
    topic.name = std::move(draft.name);
    topic.hasText = draft.hasText;
    topic.line = draft.line;
    if (draft.hasText) {
      topic.text = std::move(draft.text);
      // Appending the end code after the text leaves the recorded reference offsets valid.
      topic.text.push_back(format::kEndOfText);
    }
  }
  play.widthLine = width_ ? widthLine_ : 0;
  play.offerLine = offer_ ? offerLine_ : 0;
  play.facts.title = title_;
  play.titleLine = titleLine_;
  play.textLines.resize(n);
  for (auto& [number, draft] : topics_) play.textLines[number - 1] = std::move(draft.sources);
  for (std::size_t k = 0; k < list_.size() && k < n; ++k) play.listLines.push_back(list_[k].line);

  if (list_.size() > n) {
    Error(list_[n].line, "the topic list has " + std::to_string(list_.size()) +
                             " entries, more than the " + std::to_string(n) +
                             " topics of the play");
  }
  // The list has one entry per topic, and places not filled by @list hold 1. With three topics,
  // `@list 3 1` gives 3, 1, 1 and, without @offer, a listCount of 2.
  play.topicList.assign(n, 1);
  for (std::size_t k = 0; k < list_.size() && k < n; ++k)
    play.topicList[k] = static_cast<std::uint16_t>(list_[k].topic);
  unsigned offer = offer_.value_or(static_cast<unsigned>(std::min<std::size_t>(list_.size(), n)));
  if (offer_ && *offer_ > n) {
    Error(offerLine_, "@offer " + std::to_string(*offer_) + " is above the number of topics (" +
                          std::to_string(n) + ")");
  } else if (offer_ && *offer_ > list_.size()) {
    Error(offerLine_, "@offer " + std::to_string(*offer_) + " offers more entries than the " +
                          std::to_string(list_.size()) + " given with @list");
  }
  // The limit to n keeps the count within the list even when an error was reported above.
  play.listCount = static_cast<std::uint16_t>(std::min(offer, n));

  std::size_t longest = 0;
  int longestLine = 0;
  for (const TopicDefinition& topic : play.topics) {
    // The strict comparison keeps the first of several equally long names, so messages point to
    // the earliest topic number.
    if (topic.name.size() > longest) {
      longest = topic.name.size();
      longestLine = topic.line;
    }
  }
  if (nameSize_) {
    play.nameSize = static_cast<std::uint8_t>(*nameSize_);
    play.nameSizeLine = nameSizeLine_;
    for (std::size_t k = 0; k < n; ++k) {
      const TopicDefinition& topic = play.topics[k];
      // One byte of the slot holds the length, so @namesize 13 takes names of up to 12 characters.
      if (topic.name.size() > *nameSize_ - 1) {
        Error(topic.line, "the name of topic " + std::to_string(k + 1) + " has " +
                              std::to_string(topic.name.size()) + " characters; @namesize " +
                              std::to_string(*nameSize_) + " holds at most " +
                              std::to_string(*nameSize_ - 1));
      }
    }
  } else if (longest + 1 > kMaxNameSize) {
    Error(longestLine, "a name of " + std::to_string(longest) +
                           " characters; a name slot holds at most " +
                           std::to_string(kMaxNameSize - 1));
  } else {
    // Without a fixed size the slot fits the longest name plus its length byte: 12 characters give
    // 13. If no topic has a name, the minimum applies.
    play.nameSize = static_cast<std::uint8_t>(std::max<std::size_t>(longest + 1, kMinNameSize));
    play.nameSizeLine = longestLine != 0 ? longestLine : highestLine_;
  }

  // Has to come last, because it looks names up in the finished play and writes into the texts
  // moved there.
  ResolveTargets(play);
  return errors_.empty();
}

void SourceParser::ResolveTargets(PlayDefinition& play) {
  // A multimap, so that topics sharing a name are all found and the reference can be reported as
  // ambiguous. Nameless topics are left out and cannot be targets.
  std::multimap<std::string, unsigned> byName;
  for (std::size_t k = 0; k < play.topics.size(); ++k) {
    if (!play.topics[k].name.empty())
      byName.emplace(FoldName(play.topics[k].name), static_cast<unsigned>(k + 1));
  }
  for (const PendingTarget& target : targets_) {
    auto [first, last] = byName.equal_range(FoldName(target.name));
    std::vector<unsigned> matches;
    for (auto it = first; it != last; ++it) matches.push_back(it->second);
    if (matches.empty()) {
      Error(target.line, "unknown cross-reference target '" + target.shown + "'");
      continue;
    }
    if (matches.size() > 1) {
      std::string numbers;
      for (std::size_t k = 0; k < matches.size(); ++k)
        numbers += (k == 0                    ? ""
                    : k + 1 == matches.size() ? " and "
                                              : ", ") +
                   std::to_string(matches[k]);
      Error(target.line, "cross-reference target '" + target.shown + "' is ambiguous: topics " +
                             numbers + " have that name");
      continue;
    }
    const TopicDefinition& to = play.topics[matches[0] - 1];
    if (!to.hasText) {
      Error(target.line, "cross-reference target '" + target.shown + "' is topic " +
                             std::to_string(matches[0]) + ", which has no text");
      continue;
    }
    // The reference's two bytes are overwritten in place, low byte first: topic 300 is 0x012C and
    // gives 0x2C, then 0x01. The text keeps its length, so the other offsets remain right.
    std::vector<std::uint8_t>& text = play.topics[target.topic - 1].text;
    text[target.at] = static_cast<std::uint8_t>(matches[0] & 0xFF);
    text[target.at + 1] = static_cast<std::uint8_t>(matches[0] >> 8);
  }
}

}  // namespace

// Messages are appended to both vectors, and earlier contents stay. If the source defines no
// topics, `play` is left untouched.
bool ParsePlaySource(std::string_view source, std::string_view sourceName, PlayDefinition& play,
                     std::vector<Diagnostic>& errors, std::vector<Diagnostic>& warnings) {
  SourceParser parser(sourceName);
  return parser.Parse(source, play, errors, warnings);
}

}  // namespace scrtool
