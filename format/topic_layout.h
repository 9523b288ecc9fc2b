// Dividing a decoded topic text into pages that fit the viewer window and
// finding its cross-references. The text is not copied: a layout is offsets
// into the text it was made from and small fixed tables, valid as long as
// that text is unchanged.
//
// Tables are indexed as the text's own numbering counts: pages from 1,
// cross-references from 1. Slot 0 of pageStart, pageState and crossRefs is
// never used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace format {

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
  std::array<std::uint8_t, 3> codeAttr;  // the colours of the codes 1, 2, 3 (codeAttr[code - 1])
  std::uint8_t drawnPage;                // 0: the window must be redrawn
  // The text's cross-references leave the form of a valid text
  // (HasIrregularCrossRefs): they are then redrawn as the page draws them.
  bool irregularCrossRefs;
};

// The viewer window a text is laid out for, frame included.
struct LayoutGeometry {
  std::uint8_t windowWidth;
  std::uint8_t windowHeight;
};

// The colours the layout's switches put in force: textAttr at the start,
// crossRefAttr for the code 5, codeAttr[code - 1] for the codes 1 to 3.
struct LayoutColours {
  std::uint8_t textAttr;
  std::uint8_t crossRefAttr;
  std::array<std::uint8_t, 3> codeAttr;
};

// Why a layout ended, and at which offset of the text.
enum class LayoutStop : std::uint8_t {
  kEndCode,      // the end code
  kEndOfSpan,    // the text ended without one
  kCrossRefCut,  // a code 4 without both topic bytes in the text, on a page that is recorded
  kPagesFull,    // the text went on past the 49th page: the rest is never paged
};
struct LayoutEnd {
  LayoutStop reason;
  std::size_t offset;  // of the end code, the span's size, the cut code 4, or the unpaged rest
};

// The rule that divides a text into pages, fed its line ends and page
// breaks in text order by their offsets: a page closes after its
// linesPerPage-th line end, or at a page break that is not its first byte
// (one that is is dropped, and the page begins after it); the text's end
// closes a page that holds a byte. The layout pages a text it is given by
// it, and a writer counts the pages of a text it is making.
class PageRule {
 public:
  explicit PageRule(std::uint16_t linesPerPage) : linesPerPage_(linesPerPage) {}

  // Whether the line end puts the page's last line in: the page then closes.
  bool LineEnd() { return ++lines_ >= linesPerPage_; }
  // Whether the page break at `offset` closes the page; else it is dropped.
  bool PageBreak(std::size_t offset) {
    if (offset != start_) return true;
    start_ = offset + 1;
    return false;
  }
  // Whether a text that ends at `offset` ends with a page that holds a byte.
  bool OpenAt(std::size_t offset) const { return offset != start_; }
  // Closes the page; the next one begins at `next`.
  void Close(std::size_t next) {
    ++closed_;
    start_ = next;
    lines_ = 0;
  }

  std::size_t PageStart() const { return start_; }
  std::uint32_t LinesOnPage() const { return lines_; }  // the line ends on the page so far
  int Closed() const { return closed_; }
  // The pages of a text that ends at `offset`.
  int PagesAt(std::size_t offset) const { return closed_ + (OpenAt(offset) ? 1 : 0); }

 private:
  std::uint16_t linesPerPage_;
  std::uint32_t lines_ = 0;
  std::size_t start_ = 0;
  int closed_ = 0;
};

// Lays out `text` for the geometry and colours: firstColumn 2, lastColumn
// windowWidth - 3, lines per page windowHeight - 2; codeAttr is set from the
// colours, currentPage to 1, selectedCrossRef and drawnPage to 0, every
// other field from the text. Two passes (the pages, then the form of the
// cross-references), no allocation; safe on any bytes: a
// text without an end code ends at the span's end, and a code 4 without both
// of its topic bytes in the span ends the text just before it. Offsets past
// 65,535 are not recorded whole: callers give at most that many bytes.
LayoutEnd LayOutTopic(std::span<const std::uint8_t> text, LayoutGeometry geometry,
                      const LayoutColours& colours, TopicLayout& layout);

}  // namespace format
