// Cutting a topic into parts the reader can take whole: at most 49 pages
// (counted as the reader's layout counts them), 60 cross-references and a
// decoded size that packs into its buffer, each part under its heading
// with "(part p of n)" and, but the last, a cross-reference to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fountain/fountain_page_layout.h"
#include "tools/fountain/fountain_pagination.h"
#include "tools/fountain/fountain_script.h"
#include "tools/fountain/fountain_topic_names.h"

namespace scrtool {

// The most of a topic name the viewer's frame shows: the import cuts its names to it.
inline constexpr std::size_t kMaxShownTopicNameLength = 76;

// A topic before it is cut into parts: what goes at its top, its body, and
// the pieces of its name.
struct Draft {
  std::string label;                     // "I.2"; parts add "/2"
  std::string words;                     // "Kitchen, night"
  std::string heading;                   // the whole heading
  std::vector<StyledText> sectionLines;  // the acts and sections above it: part 1 only
  StyledText headingLine;                // the first line of the text (empty: none)
  PageLines body;
  int line = 1;
  bool scene = false;
};

// Lines [begin, end) of a draft's body, and where a part's last page
// begins and the rows it has (lastRows 0: the pages run to the end).
struct Range {
  std::size_t begin, end;
  std::size_t lastPage = 0;
  int lastRows = 0;
};

struct MadeTopic {
  std::string name;
  NamePieces naming;  // what the name is made of
  // The text: each line with its line end, a page break where marked, the
  // end code last.
  std::vector<std::uint8_t> text;
  int line;
  std::vector<int> speakers;  // the character of each speech that begins in it
  int pages;                  // the reader's pages of the text
};

// The lines of a part beside its share of the body, written by the stage
// that writes the page lines (PartLines): its top and the link to the next.
class PartLineWriter {
 public:
  // The top of a part: above the first, the sections over the draft; then
  // its heading line (the draft's, else its name) with `partText` after it.
  virtual PageLines Top(const Draft& d, bool first, std::string_view partText) const = 0;
  // The lines the link to a next part takes in a topic of `parts`, the
  // blank line before it included.
  virtual int LinkLines(std::size_t parts) const = 0;
  // The blank line, then the link to part `part` of `parts`, topic `next`,
  // in `lines` lines as LinkLines gives.
  virtual PageLines Link(std::uint16_t next, int part, int parts, int lines) const = 0;
  // The columns of the lines, which the ends of the pages are chosen for.
  virtual const PageGeometry& Geometry() const = 0;

 protected:
  ~PartLineWriter() = default;
};

class TopicParts {
 public:
  TopicParts(const PartLineWriter& lines, std::size_t byteLimit)
      : lines_(lines), byteLimit_(byteLimit) {}

  // Where the body is cut: one range when it fits whole. `wholeBytes`, when
  // given, gets the bytes the draft takes whole.
  std::vector<Range> Split(const Draft& d, std::size_t* wholeBytes = nullptr) const;
  // The parts, numbered from `first`: their names and texts.
  std::vector<MadeTopic> Assemble(const Draft& d, const std::vector<Range>& ranges,
                                  std::uint16_t first) const;
  // The fewest parts a body of `lines` could be cut into, from their count
  // and their bytes alone: Split never makes fewer.
  std::size_t LeastParts(const PageLines& lines) const;
  // The most lines that many parts hold.
  static std::size_t MostLines(std::size_t parts);

 private:
  PageLines Top(const Draft& d, int part, int parts, const char* suffix) const;
  int LinkLines(std::size_t parts) const { return lines_.LinkLines(parts); }
  // The top every part of a draft cut into parts is sized as: the largest.
  PageLines SizingTop(const Draft& d) const;
  // The body's lines of a part paginated, the first page with `firstRows`
  // rows, `topRows` rows of its top above them.
  PageLines PartPages(Paginator& pager, const Range& r, int firstRows, int topRows) const;
  PageFrame Frame() const;
  std::vector<Range> SplitWithLinks(const Draft& d, int linkLines) const;

  const PartLineWriter& lines_;
  std::size_t byteLimit_;
};

}  // namespace scrtool
