#include "tools/fountain/fountain_topic_parts.h"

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

}  // namespace

PageLines TopicParts::Top(const Draft& d, int part, int parts, const char* suffix) const {
  std::string partText;
  if (parts > 1) partText = suffix ? suffix : PartSuffix(part, parts);
  return lines_.Top(d, part == 1, partText);
}

std::vector<Range> TopicParts::Split(const Draft& d, std::size_t* wholeBytes) const {
  const PageLines& body = d.body;
  PartSize whole = TopSize(Top(d, 1, 1, nullptr));
  for (std::size_t k = 0; k < body.size(); ++k) whole.Add(body[k], true);
  if (wholeBytes) *wholeBytes = whole.bytes;
  if (whole.Fits(byteLimit_)) return {{0, body.size()}};
  // The links of a topic have one shape: on one line where the last fits
  // the text columns. A link of more lines can make more parts, never fewer.
  std::vector<Range> ranges = SplitWithLinks(d, 2);
  if (LinkLines(ranges.size()) > 2) ranges = SplitWithLinks(d, 3);
  return ranges;
}

std::vector<Range> TopicParts::SplitWithLinks(const Draft& d, int linkLines) const {
  const PageLines& body = d.body;
  // `size` with the lines body[begin, end) after it.
  auto withBody = [&](PartSize size, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) size.Add(body[k], true);
    return size;
  };
  // Every part's top sized as the largest one.
  PageLines top = Top(d, 1, 2, kSizingSuffix);
  PageLines other = Top(d, 2, 2, kSizingSuffix);
  if (other.size() > top.size()) top = std::move(other);
  const PartSize topSize = TopSize(top);
  std::vector<Range> ranges;
  std::size_t begin = 0;
  while (begin < body.size()) {
    // A line at a time, while the part with the link to the next still fits.
    PartSize size = topSize;
    std::size_t end = begin;
    while (end < body.size()) {
      PartSize next = size;
      next.Add(body[end], true);
      PartSize withLink = next;
      withLink.AddLink(linkLines);
      if (!withLink.Fits(byteLimit_)) break;
      size = next;
      ++end;
    }
    if (end == begin) ++end;  // a line always goes somewhere
    // The last lines fit without the link to a next part.
    if (end < body.size() && body.size() - end <= 2 &&
        withBody(topSize, begin, body.size()).Fits(byteLimit_))
      end = body.size();
    ranges.push_back({begin, end});
    begin = end;
  }
  return ranges;
}

std::vector<MadeTopic> TopicParts::Assemble(const Draft& d, const std::vector<Range>& ranges,
                                            std::uint16_t first) const {
  std::vector<MadeTopic> made;
  const int parts = static_cast<int>(ranges.size());
  for (int p = 1; p <= parts; ++p) {
    MadeTopic t;
    t.line = d.line;
    const PageLines top = Top(d, p, parts, nullptr);
    std::vector<PageLines::Line> lines;
    for (std::size_t k = 0; k < top.size(); ++k) lines.push_back(top[k]);
    std::size_t begin = ranges[p - 1].begin, end = ranges[p - 1].end;
    while (begin < end && d.body[begin].bytes.empty() && !d.body[begin].pageBreakAfter) ++begin;
    while (end > begin && d.body[end - 1].bytes.empty()) --end;
    for (std::size_t k = begin; k < end; ++k) lines.push_back(d.body[k]);
    while (!lines.empty() && lines.back().bytes.empty()) lines.pop_back();
    if (!lines.empty()) lines.back().pageBreakAfter = false;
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
  return std::max((lines.size() + inPart - 1) / inPart, (bytes + byteLimit_ - 1) / byteLimit_);
}

}  // namespace scrtool
