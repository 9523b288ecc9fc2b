// Reading a script in Fountain, the plain-text script format (docs/fountain-import.md):
// UTF-8 text in, the script's title page and the elements of its body out,
// their characters already in code page 437 and their emphasis as a style
// for each character. Notes, the boneyard, synopses and the marks of
// sections are taken out here; what stays is the printed text and the
// outline (sections) the importer cuts the play by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scrtool {

// The styles of a character; more than one may be on.
enum TextStyle : std::uint8_t {
  kStyleBold = 1,
  kStyleItalic = 2,
  kStyleUnderline = 4,
  kStyleNote = 8,  // the text of a note kept with --notes, its brackets included
};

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

// Plain characters without a style.
StyledText Plain(std::string_view chars);

enum class ElementKind : std::uint8_t {
  kSceneHeading,  // text: the heading; sceneNumber apart
  kAction,        // lines: as written, leading blanks kept
  kSpeech,        // cue, character, dual, speech
  kTransition,    // text
  kCentred,       // lines, each trimmed
  kLyrics,        // lines outside a speech
  kPageBreak,
  kSection,  // level and text: an outline mark, not printed
};

struct SpeechLine {
  enum class Kind : std::uint8_t { kDialogue, kParenthetical, kLyric };
  Kind kind;
  StyledText text;  // an empty dialogue line is the two-blank line that keeps a speech going
};

struct ScriptElement {
  ElementKind kind;
  int line;                       // the script's line where the element begins
  bool joined = false;            // follows the element before it with no blank line between
  StyledText text;                // heading, transition, section; the cue of a speech
  std::vector<StyledText> lines;  // action, centred text, lyrics
  std::string sceneNumber;        // of a heading: the #...# at its end, without the marks
  int level = 0;                  // of a section: its number of '#'
  std::string character;  // of a speech: the name in the cue, without extensions, as written
  bool dual = false;      // of a speech: the second of two spoken at once
  std::vector<SpeechLine> speech;
};

struct TitleEntry {
  std::string key;  // as written, e.g. "Draft date"
  int line;
  std::vector<StyledText> values;  // one for each line of the value
};

struct FountainScript {
  std::vector<TitleEntry> titlePage;
  std::vector<ScriptElement> body;
  int replacedCharacters = 0;  // '?' written for characters code page 437 lacks (replaceMissing)
};

struct ScriptOptions {
  bool keepNotes = false;       // notes as "[text]" in kStyleNote, in place of nothing
  bool replaceMissing = false;  // '?' for a character code page 437 lacks, in place of failing
};

struct ScriptError {
  int line;
  std::string reason;
};

// Reads `text`. Fails on bytes that are not UTF-8 (the first such line) and,
// without replaceMissing, on characters code page 437 lacks that are not left
// out (the first few, each with its line and column, and how many in all).
// Characters with a near form become it: curly quotes straight, dashes as
// '-' and "--", the ellipsis as "...", other blanks as ' '; tabs go to the
// next column that is a multiple of kTabWidth; invisible characters (zero
// width space, soft hyphen, a byte-order mark) are dropped.
bool ReadFountainScript(std::string_view text, const ScriptOptions& options, FountainScript& script,
                        std::vector<ScriptError>& errors);

inline constexpr int kTabWidth = 4;

// Emphasis of one line: *italic*, **bold**, ***bold italic***, _underline_,
// each opened and closed within the line and nestable; a marker without a
// partner stays a character, and a backslash before '*' or '_' makes it one.
// `noteStyles` (one for each character, or empty) are kept as they are.
StyledText ParseEmphasis(std::string_view line, const std::vector<std::uint8_t>& noteStyles);

}  // namespace scrtool
