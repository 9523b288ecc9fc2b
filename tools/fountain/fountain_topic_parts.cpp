#include "tools/fountain/fountain_topic_parts.h"

#include <utility>

#include "format/play_file_format.h"
#include "format/topic_layout.h"
#include "tools/scr_file/shown_text.h"

namespace scrtool {
namespace {

constexpr int kLinesPerPage = format::kReaderWindowRows - 2;  // the viewer's frame takes two rows
// The link to the next part, a blank line before it: its bytes at most.
constexpr std::size_t kLinkReserveBytes = 64;
constexpr const char* kSizingSuffix = " (part 9999 of 9999)";

std::size_t LineSize(const PageLines::Line& line) {
  return line.bytes.size() + 1 + (line.pageBreakAfter ? 1 : 0);
}

// A part's size as the reader counts it: its pages (by the layout's own
// rule, fed the offsets of the text's line ends and page breaks), its bytes
// (the end code included) and its cross-references.
struct PartSize {
  format::PageRule pages{kLinesPerPage};
  std::size_t bytes = 1;
  int refs = 0;

  // A line; `withBreak`: its page break counts (a line of the top's has
  // none that counts).
  void Add(const PageLines::Line& line, bool withBreak) {
    const std::size_t lineEnd = bytes - 1 + line.bytes.size();
    if (pages.LineEnd()) pages.Close(lineEnd + 1);
    if (withBreak && line.pageBreakAfter && pages.PageBreak(lineEnd + 1)) pages.Close(lineEnd + 2);
    bytes += LineSize(line);
    refs += line.crossRefs;
  }
  // The link to the next part in `lines`, the blank line before it
  // included: its bytes reserved, its line ends the last of them.
  void AddLink(int lines) {
    bytes += kLinkReserveBytes;
    for (int k = lines; k > 0; --k)
      if (pages.LineEnd()) pages.Close(bytes - k);
    ++refs;
  }
  int Pages() const { return pages.PagesAt(bytes - 1); }
  bool Fits(std::size_t byteLimit) const {
    return Pages() <= format::kMaxPages && bytes <= byteLimit && refs <= format::kMaxCrossRefs;
  }
};

PartSize TopSize(const PageLines& top) {
  PartSize size;
  for (std::size_t k = 0; k < top.size(); ++k) size.Add(top[k], false);
  return size;
}

std::string PartSuffix(int part, int parts) {
  return " (part " + std::to_string(part) + " of " + std::to_string(parts) + ")";
}

// The reader's pages of the text of the lines.
int PagesOf(const std::vector<PageLines::Line>& lines) {
  PartSize size;
  for (const PageLines::Line& line : lines) size.Add(line, true);
  return size.Pages();
}

// The text of the lines: each with its line end, a page break where marked,
// the end code last.
std::vector<std::uint8_t> TextBytes(const std::vector<PageLines::Line>& lines) {
  std::size_t size = 1;
  for (const PageLines::Line& line : lines) size += LineSize(line);
  std::vector<std::uint8_t> text;
  text.reserve(size);
  for (const PageLines::Line& line : lines) {
    text.insert(text.end(), line.bytes.begin(), line.bytes.end());
    text.push_back(format::kLineEnd);
    if (line.pageBreakAfter) text.push_back(format::kPageBreak);
  }
  text.push_back(format::kEndOfText);
  return text;
}

// `size` with the page's lines after it: as the part's last page, and as a
// page another follows (its page break counted: more bytes than the part
// may take, never fewer).
std::pair<PartSize, PartSize> WithPage(const PartSize& size, const Paginator& pager,
                                       const Page& page) {
  std::pair<PartSize, PartSize> with{size, size};
  int left = page.Rows();
  pager.ForEachLine(page, [&](PageLines::Line line) {
    with.first.Add(line, true);
    line.pageBreakAfter = --left == 0;
    with.second.Add(line, true);
  });
  return with;
}

// The pages of body lines [r.begin, r.end) in turn, as f(page, breakAfter):
// the first with `firstRows` rows, `topRows` rows of the part's top above
// them; the last as the range has it. A page ends with a page break where
// the layout would end it elsewhere: where it has fewer rows than the
// layout's page, or the text has one there.
template <typename F>
void ForEachPage(Paginator& pager, const Range& r, int firstRows, int topRows, F&& f) {
  std::size_t at = r.begin;
  int rows = firstRows, used = topRows;
  while (at < r.end) {
    const bool last = r.lastRows > 0 && at == r.lastPage;
    const Page page = pager.Next(at, last ? r.lastRows : rows);
    if (last || page.next >= r.end) {
      f(page, false);
      return;
    }
    f(page, page.Rows() > 0 && (page.endsAtBreak || used + page.Rows() < kLinesPerPage));
    at = page.next;
    rows = kLinesPerPage;
    used = 0;
  }
}

PartSize WithLink(PartSize size, int linkLines) {
  size.AddLink(linkLines);
  return size;
}

// The part from body line `begin` cut at the end of a page, as many pages
// as fit with the link to the next part: where the last would not, as much
// of it as does (its end chosen by the same rules as any page's).
Range CutPart(Paginator& pager, std::size_t n, const PartSize& top, int firstRows,
              std::size_t begin, int linkLines, std::size_t byteLimit) {
  PartSize size = top;
  std::size_t at = begin, before = begin;  // where the page begins, and the one before
  int rows = firstRows, beforeRows = firstRows;
  for (;;) {
    const Page page = pager.Next(at, rows);
    const auto [last, closed] = WithPage(size, pager, page);
    if (page.next >= n && last.Fits(byteLimit)) return {begin, n, at, rows};
    if (page.next < n && WithLink(last, linkLines).Fits(byteLimit)) {
      size = closed;
      before = at;
      beforeRows = rows;
      at = page.next;
      rows = kLinesPerPage;
      continue;
    }
    for (int r = rows - 1; r > 0; --r) {
      const Page shorter = pager.Next(at, r);
      if (shorter.next > at && shorter.next < n &&
          WithLink(WithPage(size, pager, shorter).first, linkLines).Fits(byteLimit))
        return {begin, shorter.next, at, r};
    }
    if (at > begin) return {begin, at, before, beforeRows};
    return {begin, page.next, at, rows};  // a page always goes somewhere
  }
}

bool BlankFrom(const PageLines& lines, std::size_t k) {
  for (; k < lines.size(); ++k)
    if (!lines[k].bytes.empty()) return false;
  return true;
}

// The lines of a part: its top, its pages (the blank lines at their end and
// the page break of the last left out), the link to a next part.
std::vector<PageLines::Line> JoinPart(const PageLines& top, const PageLines& pages,
                                      const PageLines& link) {
  std::vector<PageLines::Line> lines;
  for (std::size_t k = 0; k < top.size(); ++k) lines.push_back(top[k]);
  for (std::size_t k = 0; k < pages.size(); ++k) lines.push_back(pages[k]);
  while (!lines.empty() && lines.back().bytes.empty()) lines.pop_back();
  if (!lines.empty()) lines.back().pageBreakAfter = false;
  for (std::size_t k = 0; k < link.size(); ++k) lines.push_back(link[k]);
  return lines;
}

}  // namespace

PageLines TopicParts::Top(const Draft& d, int part, int parts, const char* suffix) const {
  std::string partText;
  if (parts > 1) partText = suffix ? suffix : PartSuffix(part, parts);
  return lines_.Top(d, part == 1, partText);
}

PageFrame TopicParts::Frame() const {
  const PageGeometry& g = lines_.Geometry();
  return {kLinesPerPage, g.textColumns, g.cueColumn};
}

PageLines TopicParts::SizingTop(const Draft& d) const {
  PageLines top = Top(d, 1, 2, kSizingSuffix);
  PageLines other = Top(d, 2, 2, kSizingSuffix);
  return other.size() > top.size() ? other : top;
}

PageLines TopicParts::PartPages(Paginator& pager, const Range& r, int firstRows,
                                int topRows) const {
  PageLines out;
  ForEachPage(pager, r, firstRows, topRows, [&](const Page& page, bool breakAfter) {
    pager.Emit(page, out);
    if (breakAfter) out.SetPageBreakAfter(out.size() - 1, true);
  });
  return out;
}

std::vector<Range> TopicParts::Split(const Draft& d, std::size_t* wholeBytes) const {
  const PageLines top = Top(d, 1, 1, nullptr);
  const int topRows = static_cast<int>(TopSize(top).pages.LinesOnPage());
  const Range all{0, d.body.size()};
  PartSize whole;
  if (LeastParts(d.body) > 1) {
    // Too long for one part however its pages end: its bytes as written.
    whole = TopSize(top);
    for (std::size_t k = 0; k < d.body.size(); ++k) whole.Add(d.body[k], true);
  } else {
    // Measured as Assemble lays it out, without making its lines.
    Paginator pager(d.body, Frame());
    whole = TopSize(top);
    bool shown = false;
    ForEachPage(pager, all, kLinesPerPage - topRows, topRows,
                [&](const Page& page, bool breakAfter) {
                  int left = page.Rows();
                  shown = shown || left > 0;
                  pager.ForEachLine(page, [&](PageLines::Line line) {
                    line.pageBreakAfter = breakAfter && --left == 0;
                    whole.Add(line, true);
                  });
                });
    if (!shown) {
      whole = {};
      for (const PageLines::Line& line : JoinPart(top, {}, {})) whole.Add(line, true);
    }
  }
  if (wholeBytes) *wholeBytes = whole.bytes;
  if (whole.Fits(byteLimit_)) return {all};
  // The links of a topic have one shape: on one line where the last fits
  // the text columns. A link of more lines can make more parts, never fewer.
  std::vector<Range> ranges = SplitWithLinks(d, 2);
  if (LinkLines(ranges.size()) > 2) ranges = SplitWithLinks(d, 3);
  return ranges;
}

std::vector<Range> TopicParts::SplitWithLinks(const Draft& d, int linkLines) const {
  const PageLines& body = d.body;
  const PartSize topSize = TopSize(SizingTop(d));
  const int firstRows = kLinesPerPage - static_cast<int>(topSize.pages.LinesOnPage());
  Paginator pager(body, Frame());
  std::vector<Range> ranges;
  std::size_t begin = 0;
  while (begin < body.size()) {
    ranges.push_back(CutPart(pager, body.size(), topSize, firstRows, begin, linkLines, byteLimit_));
    if (BlankFrom(body, ranges.back().end)) ranges.back().end = body.size();
    begin = ranges.back().end;
  }
  return ranges;
}

std::vector<MadeTopic> TopicParts::Assemble(const Draft& d, const std::vector<Range>& ranges,
                                            std::uint16_t first) const {
  std::vector<MadeTopic> made;
  const int parts = static_cast<int>(ranges.size());
  // The pages of parts are laid out under the top Split sized them with.
  const int sizedRows = parts > 1 ? static_cast<int>(TopSize(SizingTop(d)).pages.LinesOnPage()) : 0;
  Paginator pager(d.body, Frame());
  for (int p = 1; p <= parts; ++p) {
    MadeTopic t;
    t.line = d.line;
    const PageLines top = Top(d, p, parts, nullptr);
    const int topRows = static_cast<int>(TopSize(top).pages.LinesOnPage());
    const PageLines pages =
        PartPages(pager, ranges[p - 1], kLinesPerPage - (parts > 1 ? sizedRows : topRows), topRows);
    std::vector<PageLines::Line> lines = JoinPart(top, pages, {});
    for (const PageLines::Line& line : lines)
      for (int s : line.speakers)
        if (s >= 0) t.speakers.push_back(s);
    PageLines link;  // the blank line, then the link to the next part
    if (p < parts)
      link = lines_.Link(static_cast<std::uint16_t>(first + p), p + 1, parts,
                         LinkLines(ranges.size()));
    for (std::size_t k = 0; k < link.size(); ++k) lines.push_back(link[k]);
    t.text = TextBytes(lines);
    t.pages = PagesOf(lines);
    t.naming = {d.label, d.words, p, parts, d.scene};
    t.name = FitName(t.naming, kTopicListCell);
    made.push_back(std::move(t));
  }
  return made;
}

std::size_t TopicParts::MostLines(std::size_t parts) {
  return parts * format::kMaxPages * kLinesPerPage;
}

std::size_t TopicParts::LeastParts(const PageLines& lines) const {
  const std::size_t inPart = MostLines(1);
  const std::size_t bytes = lines.Bytes() + lines.size();  // with their line ends
  // Only the lines that are not blank are sure to take a row: the pages
  // drop the blank lines at their edges.
  return std::max((lines.FilledLines() + inPart - 1) / inPart,
                  (bytes + byteLimit_ - 1) / byteLimit_);
}

}  // namespace scrtool
