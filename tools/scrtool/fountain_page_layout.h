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
#include <vector>

#include "tools/scrtool/fountain_script.h"

namespace scrtool {

// One line of a topic text: its bytes without the line end that follows.
struct PageLine {
  std::vector<std::uint8_t> bytes;
  bool pageBreakAfter = false;
  int crossRefs = 0;
  std::array<int, 2> speakers = {-1, -1};  // characters whose speeches begin on the line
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

// `text` wrapped at blanks to lines of at most `width` characters (a word
// longer than a line is broken); the blanks at a break go, blanks between
// words stay as written.
std::vector<StyledText> WrapText(const StyledText& text, int width);

class PageWriter {
 public:
  explicit PageWriter(const PageGeometry& geometry) : g_(geometry) {}

  // A line of `text` in `style` (added to its own), wrapped and centred:
  // the headings of a topic, the title page.
  void Centred(const StyledText& text, std::uint8_t style = 0);
  // Wrapped from the left edge.
  void Left(const StyledText& text, std::uint8_t style = 0);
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

  std::vector<PageLine>& Lines() { return lines_; }

 private:
  struct Segment {
    int column;
    const StyledText* text;
  };
  void Put(std::span<const Segment> segments);
  void Wrapped(const StyledText& text, int column, int width, std::uint8_t style);
  void Speech(const ScriptElement& speech, int speaker);
  // The lines of a speech within a column of `width`, as (column, text).
  std::vector<std::pair<int, StyledText>> SpeechColumn(const ScriptElement& speech, int width);

  PageGeometry g_;
  std::vector<PageLine> lines_;
  bool breakPending_ = false;  // a page break came last: no blank line before what follows
};

}  // namespace scrtool
