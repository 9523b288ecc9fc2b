// Reading a script in Fountain, the plain-text script format (docs/fountain-import.md):
// UTF-8 text in, the script's title page and the elements of its body out,
// their characters already in code page 437 and their emphasis as a style
// for each character. Notes, the boneyard, synopses and the marks of
// sections are taken out here; what stays is the printed text and the
// outline (sections) the importer cuts the play by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fountain/fountain_options.h"
#include "tools/scr_file/diagnostic.h"

namespace scrtool {

// Code page 437 characters, each with its styles: styles.size() == chars.size().
struct StyledText {
  std::string chars;
  std::vector<std::uint8_t> styles;

  bool Empty() const { return chars.empty(); }
  void Append(char c, std::uint8_t style) {
    chars += c;
    styles.push_back(style);
  }
  void Append(const StyledText& more) {
    chars += more.chars;
    styles.insert(styles.end(), more.styles.begin(), more.styles.end());
  }
};

// Styled characters held elsewhere: `styles` has one for each character, or
// is empty when none has a style.
struct StyledView {
  std::string_view chars;
  std::span<const std::uint8_t> styles;

  StyledView() = default;
  StyledView(std::string_view c, std::span<const std::uint8_t> s) : chars(c), styles(s) {}
  StyledView(const StyledText& t) : chars(t.chars), styles(t.styles) {}  // NOLINT: a view of it

  bool Empty() const { return chars.empty(); }
  std::uint8_t Style(std::size_t i) const { return styles.empty() ? 0 : styles[i]; }
};

// Lines of styled text one after another in one buffer, each with a tag
// (a speech's lines: their SpeechLine kind): a line costs its characters and
// a few bytes, the styles only once some line has one.
class StyledLines {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  StyledView operator[](std::size_t k) const;
  std::uint8_t Tag(std::size_t k) const { return tags_[k]; }
  // A line of the script with its emphasis (as ParseEmphasis reads it).
  void Add(std::string_view line, std::span<const std::uint8_t> noteStyles, std::uint8_t tag);

 private:
  static constexpr std::size_t kKeptWork = 1 << 16;
  std::string chars_;
  bool styled_ = false;               // some line has a style
  std::vector<std::uint8_t> styles_;  // one for each character once one is styled
  std::vector<std::uint32_t> ends_;
  std::vector<std::uint8_t> tags_;
  std::vector<std::uint8_t> work_;  // the styles of the line being added, while none is kept
};

// Plain characters without a style.
StyledText Plain(std::string_view chars);

enum class ElementKind : std::uint8_t {
  kSceneHeading,  // text: the heading; sceneNumber apart
  kAction,        // lines: as written, leading blanks kept
  kSpeech,        // text (the cue), character, dual, lines
  kTransition,    // text
  kCentred,       // lines, each trimmed
  kLyrics,        // lines outside a speech
  kPageBreak,
  kSection,  // level and text: an outline mark, not printed
};

// The kinds of a speech's lines, the tags of its StyledLines.
struct SpeechLine {
  enum Kind : std::uint8_t { kDialogue, kParenthetical, kLyric };
};

struct ScriptElement {
  ElementKind kind = ElementKind::kAction;
  int line = 0;         // the script's line where the element begins
  bool joined = false;  // follows the element before it with no blank line between
  StyledText text;      // heading, transition, section; the cue of a speech
  // Action, centred text, lyrics; of a speech its lines, each tagged with its
  // SpeechLine kind (an empty dialogue line is the two-blank line that keeps
  // a speech going).
  StyledLines lines;
  std::string sceneNumber;  // of a heading: the #...# at its end, without the marks
  int level = 0;            // of a section: its number of '#'
  std::string character;    // of a speech: the name in the cue, without extensions, as written
  bool dual = false;        // of a speech: the second of two spoken at once
  bool cutShort = false;    // more lines than the reading was told any text holds: the rest unread
};

// One line of the title page.
struct TitleLine {
  bool entryStart = false;  // the line of a key: an entry begins
  std::string key;          // of the entry, as written, e.g. "Draft date"
  int line = 0;
  bool hasValue = false;  // the line holds a line of the entry's value
  StyledText value;
};

// What the body holds as a whole, which the cutting of its text into topics
// needs before it begins.
struct ScriptOutline {
  bool headings = false;     // a scene heading anywhere
  int deepestTextLevel = 0;  // the deepest level of a section that printed text follows
  int shallowestLevel = 0;   // the shallowest level of any section; 0 without one
  // For each section in the body's order: whether the first element after
  // it that is neither a section nor a page break is a scene heading.
  std::vector<bool> beforeHeading;
};

// A script read straight from its bytes: once whole by Check, to find its
// errors and its outline, then, as often as asked, from its start, its
// title page a line at a time and its body an element at a time. Nothing of
// the text is kept between two steps but the elements not yet handed out
// (at most two), so that the reading costs the memory of its largest element
// however long the script is.
//
// Characters with a near form become it: curly quotes straight, dashes as
// '-' and "--", the ellipsis as "...", other blanks as ' '; tabs go to the
// next column that is a multiple of kTabWidth; invisible characters (zero
// width space, soft hyphen, a byte-order mark) are dropped; a Latin letter
// with a diacritic the code page lacks is written as its base letters
// (platform::BaseLetters), a combining mark after a letter left out.
class FountainReader {
 public:
  FountainReader(std::string_view text, const ScriptOptions& options);
  ~FountainReader();

  // Fails on bytes that are not UTF-8 (the first such line) and, without
  // replaceMissing, on characters code page 437 lacks, with no letter form
  // either, that are not left out (each different one, the first few, with
  // its first line and column and its uses, and how many in all).
  bool Check(std::vector<Diagnostic>& errors);
  const ScriptOutline& Outline() const { return outline_; }
  int ReplacedCharacters() const { return replaced_; }
  int UnaccentedLetters() const { return unaccented_; }

  // After a Check that passed: reads again from the start. An element of
  // more than `mostLines` lines is cut short there, and nothing after it is
  // read.
  void Restart(std::size_t mostLines);
  // The title page's lines, in order; false after the last.
  bool NextTitleLine(TitleLine& line);
  // The body's elements, in order (the title page's lines not yet read are
  // passed over); false after the last.
  bool NextElement(ScriptElement& element);

 private:
  class Body;
  std::string_view text_;
  ScriptOptions options_;
  ScriptOutline outline_;
  int replaced_ = 0;
  int unaccented_ = 0;
  std::size_t titleLines_ = 0;  // the lines of the title page
  std::size_t titleRead_ = 0;   // of them, read since the last Restart
  std::unique_ptr<Body> body_;
};

// Emphasis of one line: *italic*, **bold**, ***bold italic***, _underline_,
// each opened and closed within the line and nestable; a marker without a
// partner stays a character, and a backslash before '*' or '_' makes it one.
// `noteStyles` (one for each character, or empty) are kept as they are.
StyledText ParseEmphasis(std::string_view line, std::span<const std::uint8_t> noteStyles);

}  // namespace scrtool
