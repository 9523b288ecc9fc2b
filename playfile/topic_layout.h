// Dividing a loaded topic text into pages and finding its cross-references.
// The text is not copied: a layout is offsets into the PlayFile's topicText
// and small fixed tables, valid until the next LoadTopic into that file.
//
// Tables are indexed as the text's own numbering counts: pages from 1,
// cross-references from 1. Slot 0 of pageStart, pageState and crossRefs is
// never used.
#pragma once

#include <array>
#include <cstdint>

#include "playfile/play_file.h"
#include "playfile/viewer_session.h"

namespace playfile {

inline constexpr int kMaxPages = 49;
inline constexpr int kMaxCrossRefs = 60;
inline constexpr int kAttrStackSlots = 7;

// The colours in force. Invariant: depth is 0..6; attr[0] is the text colour;
// attr[depth] is the colour in force.
struct AttrStack {
  std::uint8_t depth;
  std::array<std::uint8_t, kAttrStackSlots> attr;
  friend bool operator==(const AttrStack&, const AttrStack&) = default;
};

// The attribute switch: turns `attr` off when it is the colour in force
// (depth above 0), else on when fewer than six switches are in force, else
// does nothing. Colours are compared by value, whichever code set them.
void SwitchAttribute(AttrStack& stack, std::uint8_t attr);

struct CrossRefEntry {
  std::uint8_t page;    // 1..50; 50: on a page beyond the last one recorded
  std::uint8_t line;    // from 1, within the page
  std::uint8_t column;  // of the first visible character; 255 for anything further right
  std::uint16_t start;  // offset of the code 5 opening its words (code 4's offset + 3)
  std::uint16_t topic;  // 0: the topic list
  friend bool operator==(const CrossRefEntry&, const CrossRefEntry&) = default;
};

struct TopicLayout {
  std::uint8_t firstColumn;  // 2
  std::uint8_t lastColumn;   // windowWidth - 3; 1 (no column drawn) when windowWidth is below 4
  std::int8_t currentPage;
  std::int8_t pageCount;  // 0..49
  // pageStart[k]: offset of page k's first byte; pageStart[pageCount + 1]:
  // one past the last page's last byte (the line end, page break or end code
  // that closed it included).
  std::array<std::uint16_t, kMaxPages + 2> pageStart;
  std::array<AttrStack, kMaxPages + 1> pageState;  // colours in force at page k's first byte
  std::int8_t selectedCrossRef;                    // 0: none
  std::int8_t crossRefCount;                       // 0..60
  std::array<CrossRefEntry, kMaxCrossRefs + 1> crossRefs;
  std::array<std::uint8_t, 3>
      codeAttr;            // input: the colours of the codes 1, 2, 3 (codeAttr[code - 1])
  std::uint8_t drawnPage;  // 0: the window must be redrawn
};

// Lays out the PlayFile's topicText (bufferSize bytes) for its windowWidth
// and the session's windowHeight, with the session's textAttr as the starting
// colour, its crossRefAttr for the code 5 and the layout's codeAttr for the
// codes 1 to 3. Fills every
// other field: currentPage 1, selectedCrossRef 0, drawnPage 0. One pass, no
// allocation; safe on any bytes: a text without an end code ends at the
// buffer's end, and a code 4 without both of its topic bytes inside the
// buffer ends the text just before it.
void LayOutTopic(const PlayFile& playFile, const ViewerSession& session, TopicLayout& layout);

}  // namespace playfile
