// Laying out the elements of a Fountain script as the lines of a topic text,
// the way a printed script lays them out on its page: action the whole width,
// the cue set off to the right, the speech indented and narrower, the
// parentheticals further in, transitions to the right, centred text centred,
// two speeches spoken at once side by side where they fit. Lines are wrapped
// at blanks to the viewer's text columns; emphasis becomes the attribute
// switches, opened and closed within each line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/fountain/fountain_script.h"

namespace scrtool {

// What a line of a topic text is part of, for the ending of its pages: the
// kind of its element and whether it is the element's first line.
enum class LineKind : std::uint8_t {
  kOther,  // centred text, sections, lists, the title page
  kBlank,  // the blank line between two elements
  kHeading,
  kAction,
  kCue,
  kParenthetical,
  kDialogue,     // a speech's words, and its blank lines
  kSpeechLyric,  // a lyric within a speech
  kLyrics,
  kDual,  // two speeches side by side
  kTransition,
};
struct LineRole {
  LineKind kind = LineKind::kOther;
  bool starts = false;  // the first line of its element
};

// One line of a topic text: its bytes without the line end that follows.
struct PageLine {
  std::vector<std::uint8_t> bytes;
  bool pageBreakAfter = false;
  int crossRefs = 0;
  std::array<int, 2> speakers = {-1, -1};  // characters whose speeches begin on the line
  LineRole role = {};
};

// The lines of a topic text one after another in one buffer: a line costs
// its bytes and six more, the characters whose speeches begin on it only
// where some do.
class PageLines {
 public:
  // A line as PageLine has it, its bytes in the buffer.
  struct Line {
    std::span<const std::uint8_t> bytes;
    bool pageBreakAfter;
    int crossRefs;
    std::array<int, 2> speakers;
    LineRole role;
  };

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  Line operator[](std::size_t k) const;
  Line back() const { return (*this)[size() - 1]; }
  // Of line k, without the rest of it.
  bool Blank(std::size_t k) const { return ends_[k] == (k == 0 ? 0 : ends_[k - 1]); }
  // The lines that are not blank: each takes a row on whatever page it
  // falls, where a blank line at a page's edge takes none.
  std::size_t FilledLines() const { return filled_; }
  bool PageBreakAfter(std::size_t k) const { return (flags_[k] & kPageBreakFlag) != 0; }
  LineRole Role(std::size_t k) const {
    return {static_cast<LineKind>(roles_[k] & ~kRoleStarts), (roles_[k] & kRoleStarts) != 0};
  }
  std::size_t Bytes() const { return bytes_.size(); }  // of all lines, their line ends left out

  // A new last line, empty; Put adds to it.
  void Open(int crossRefs = 0, LineRole role = {});
  void Put(std::uint8_t byte) { bytes_.push_back(byte); }
  void Put(std::string_view chars) { bytes_.insert(bytes_.end(), chars.begin(), chars.end()); }
  void Put(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Close() {
    // Until it is closed, the line ends where it began.
    if (bytes_.size() > ends_.back()) ++filled_;
    ends_.back() = static_cast<std::uint32_t>(bytes_.size());
  }
  void Append(const PageLine& line);
  // Room for `more` bytes, when that is more than doubling the buffer gives.
  void Reserve(std::size_t more) {
    if (bytes_.size() + more > 2 * bytes_.capacity()) bytes_.reserve(bytes_.size() + more);
  }
  void PopBack();
  void SetPageBreakAfter(std::size_t k, bool on);
  void SetSpeakers(std::size_t k, std::array<int, 2> speakers);
  // The topic of the first cross-reference of line k.
  void SetCrossRefTopic(std::size_t k, std::uint16_t topic);

 private:
  static constexpr std::uint8_t kPageBreakFlag = 0x80;
  static constexpr std::uint8_t kSpeakersFlag = 0x40;   // the line is in speakers_
  static constexpr std::uint8_t kCrossRefsMask = 0x3F;  // the cross-references, at most 63
  static constexpr std::uint8_t kRoleStarts = 0x80;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> ends_;  // where each line's bytes end
  std::size_t filled_ = 0;           // lines closed with bytes in them
  std::vector<std::uint8_t> flags_;
  std::vector<std::uint8_t> roles_;  // each line's kind, kRoleStarts where it starts its element
  std::vector<std::pair<std::uint32_t, std::array<int, 2>>> speakers_;  // by line, ascending
};

// The columns of each kind of line, from the viewer window's width.
struct PageGeometry {
  int textColumns;  // windowWidth - 4: the columns the viewer shows
  int cueColumn;
  int dialogueColumn, dialogueWidth;
  int parentheticalColumn, parentheticalWidth;
  int dualColumnWidth;  // 0: two speeches at once go one after the other
};
PageGeometry GeometryForWidth(int windowWidth);

// The attribute switch of a style: bold 1, italic 2, underline and notes 3,
// 0 for none. A character with several styles shows the first of notes,
// bold, italic, underline, so that switches never nest.
std::uint8_t SwitchForStyle(std::uint8_t style);

// Characters [begin, end) of a text.
struct TextRange {
  std::size_t begin, end;
};

// `text` wrapped at blanks to lines of at most `width` characters (a word
// longer than a line is broken), each line the range of its characters;
// the blanks at a break go, blanks between words stay as written. Text of
// blanks only is one empty line.
std::vector<TextRange> WrapText(std::string_view text, int width);
// WrapText with the lines after the first `hang` characters narrower, to
// stand that much further in: a parenthetical's lines under the character
// after its opening bracket.
std::vector<TextRange> WrapHanging(std::string_view text, int width, int hang);

class PageWriter {
 public:
  explicit PageWriter(const PageGeometry& geometry) : g_(geometry) {}

  // A line of `text` in `style` (added to its own), wrapped and centred:
  // the headings of a topic, the title page.
  void Centred(StyledView text, std::uint8_t style = 0);
  // Wrapped from the left edge.
  void Left(StyledView text, std::uint8_t style = 0);
  // A blank line before what follows, unless the text is empty, ends in a
  // blank line or a page break.
  void Gap();
  // An element of the body; `speaker` is the character index of a speech.
  // A speech with its dual partner (the speech after it, spoken at once)
  // goes through SpeechPair.
  void Element(const ScriptElement& element, int speaker);
  void SpeechPair(const ScriptElement& first, int firstSpeaker, const ScriptElement& second,
                  int secondSpeaker);
  // A line of ready bytes (a cross-reference, say).
  void Raw(std::vector<std::uint8_t> bytes, int crossRefs);

  PageLines& Lines() { return lines_; }

 private:
  struct Segment {
    int column;
    StyledView text;
    std::uint8_t style;  // added to the text's own
  };
  void Put(std::span<const Segment> segments);
  // `hang`: WrapHanging's, its lines after the first that much further in.
  void Wrapped(StyledView text, int column, int width, std::uint8_t style, int hang = 0);
  void Speech(const ScriptElement& speech, int speaker);
  // The lines of a speech within a column of `width`, each at its column.
  std::vector<Segment> SpeechColumn(const ScriptElement& speech, int width);

  PageGeometry g_;
  PageLines lines_;
  LineRole role_;              // of the lines Put writes; starts only on the first
  bool breakPending_ = false;  // a page break came last: no blank line before what follows
};

}  // namespace scrtool
