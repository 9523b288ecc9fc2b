#include "tools/scrtool/fountain_topic_parts.h"

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/topic_layout.h"
#include "tools/scrtool/fountain_topic_names.h"
#include "tools/scrtool/play_text.h"

namespace scrtool {
namespace {

constexpr int kLinesPerPage = format::kReaderWindowRows - 2;  // the viewer's frame takes two rows
// The link to the next part, a blank line before it: its bytes at most.
constexpr std::size_t kLinkReserveBytes = 64;
constexpr const char* kSizingSuffix = " (part 9999 of 9999)";

// Counts the reader's pages as its layout does: a page closes after its
// 23rd line end, or at a page break that is not its first byte.
class PageCounter {
 public:
  void Add(bool pageBreakAfter) {
    open_ = true;
    if (++lines_ == kLinesPerPage) Close();
    if (pageBreakAfter && open_) Close();
  }
  int Pages() const { return pages_ + (open_ ? 1 : 0); }

 private:
  void Close() {
    ++pages_;
    lines_ = 0;
    open_ = false;
  }
  int pages_ = 0, lines_ = 0;
  bool open_ = false;
};

std::size_t LineSize(const PageLine& line) {
  return line.bytes.size() + 1 + (line.pageBreakAfter ? 1 : 0);
}

// A part's size as the reader counts it: its pages, its bytes (the end code
// included) and its cross-references.
struct PartSize {
  PageCounter pages;
  std::size_t bytes = 1;
  int refs = 0;

  // A line; `withBreak`: its page break counts (a line of the top's has
  // none that counts).
  void Add(const PageLine& line, bool withBreak) {
    pages.Add(withBreak && line.pageBreakAfter);
    bytes += LineSize(line);
    refs += line.crossRefs;
  }
  // The link to the next part in `lines`, the blank line before it included.
  void AddLink(int lines) {
    for (int k = 0; k < lines; ++k) pages.Add(false);
    bytes += kLinkReserveBytes;
    ++refs;
  }
  bool Fits(std::size_t byteLimit) const {
    return pages.Pages() <= format::kMaxPages && bytes <= byteLimit &&
           refs <= format::kMaxCrossRefs;
  }
};

PartSize TopSize(const std::vector<PageLine>& top) {
  PartSize size;
  for (const PageLine& l : top) size.Add(l, false);
  return size;
}

std::string PartSuffix(int part, int parts) {
  return " (part " + std::to_string(part) + " of " + std::to_string(parts) + ")";
}

std::string PartWords(int part, int parts) {
  return "part " + std::to_string(part) + " of " + std::to_string(parts);
}

constexpr std::string_view kContinuedIn = "Continued in";

}  // namespace

std::vector<std::uint8_t> TextBytes(const std::vector<PageLine>& lines) {
  std::vector<std::uint8_t> text;
  for (const PageLine& line : lines) {
    text.insert(text.end(), line.bytes.begin(), line.bytes.end());
    text.push_back(format::kLineEnd);
    if (line.pageBreakAfter) text.push_back(format::kPageBreak);
  }
  text.push_back(format::kEndOfText);
  return text;
}

PageLine CrossRefLine(std::string_view before, std::uint16_t topic, std::string_view words,
                      std::string_view after) {
  PageLine line;
  line.bytes.assign(before.begin(), before.end());
  format::AppendCrossRef(line.bytes, topic,
                         {reinterpret_cast<const std::uint8_t*>(words.data()), words.size()});
  line.bytes.insert(line.bytes.end(), after.begin(), after.end());
  line.crossRefs = 1;
  return line;
}

std::vector<PageLine> TopicParts::Top(const Draft& d, int part, int parts,
                                      const char* suffix) const {
  PageWriter w(g_);
  if (part == 1) {
    for (const StyledText& s : d.sectionLines) w.Centred(s, kStyleBold);
  }
  StyledText heading = d.headingLine;
  std::string partText;
  if (parts > 1) partText = suffix ? suffix : PartSuffix(part, parts);
  if (!heading.Empty() || !partText.empty()) {
    w.Gap();
    if (heading.Empty()) {
      heading = Plain(d.label.empty() ? d.words : d.label + " " + d.words);
    }
    heading.Append(Plain(partText));
    w.Left(heading, kStyleBold);
  }
  std::vector<PageLine> lines = std::move(w.Lines());
  if (!lines.empty()) lines.push_back({});
  return lines;
}

int TopicParts::LinkLines(std::size_t parts) const {
  const int last = static_cast<int>(parts);
  const std::string words = std::string(kContinuedIn) + " " + PartWords(last, last);
  return static_cast<int>(words.size()) <= g_.textColumns ? 2 : 3;
}

std::vector<Range> TopicParts::Split(const Draft& d) const {
  const std::vector<PageLine>& body = d.body;
  PartSize whole = TopSize(Top(d, 1, 1, nullptr));
  for (const PageLine& line : body) whole.Add(line, true);
  if (whole.Fits(byteLimit_)) return {{0, body.size()}};
  // The links of a topic have one shape: on one line where the last fits
  // the text columns. A link of more lines can make more parts, never fewer.
  std::vector<Range> ranges = SplitWithLinks(d, 2);
  if (LinkLines(ranges.size()) > 2) ranges = SplitWithLinks(d, 3);
  return ranges;
}

std::vector<Range> TopicParts::SplitWithLinks(const Draft& d, int linkLines) const {
  const std::vector<PageLine>& body = d.body;
  // `size` with the lines body[begin, end) after it.
  auto withBody = [&](PartSize size, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) size.Add(body[k], true);
    return size;
  };
  // Every part's top sized as the largest one.
  std::vector<PageLine> top = Top(d, 1, 2, kSizingSuffix);
  const std::vector<PageLine> other = Top(d, 2, 2, kSizingSuffix);
  if (other.size() > top.size()) top = other;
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
    t.lines = Top(d, p, parts, nullptr);
    std::size_t begin = ranges[p - 1].begin, end = ranges[p - 1].end;
    while (begin < end && d.body[begin].bytes.empty() && !d.body[begin].pageBreakAfter) ++begin;
    while (end > begin && d.body[end - 1].bytes.empty()) --end;
    t.lines.insert(t.lines.end(), d.body.begin() + static_cast<std::ptrdiff_t>(begin),
                   d.body.begin() + static_cast<std::ptrdiff_t>(end));
    while (!t.lines.empty() && t.lines.back().bytes.empty()) t.lines.pop_back();
    if (!t.lines.empty()) t.lines.back().pageBreakAfter = false;
    if (p < parts) {
      t.lines.push_back({});
      const auto next = static_cast<std::uint16_t>(first + p);
      if (LinkLines(ranges.size()) == 2) {
        t.lines.push_back(
            CrossRefLine("", next, std::string(kContinuedIn) + " " + PartWords(p + 1, parts), ""));
      } else {
        t.lines.push_back({{kContinuedIn.begin(), kContinuedIn.end()}});
        t.lines.push_back(CrossRefLine("", next, PartWords(p + 1, parts), ""));
      }
    }
    std::string label = d.label;
    std::string suffix;
    if (parts > 1) {
      if (!label.empty()) label += "/" + std::to_string(p);
      suffix = PartSuffix(p, parts);
    }
    const std::size_t room =
        kMaxShownTopicNameLength > suffix.size() ? kMaxShownTopicNameLength - suffix.size() : 0;
    t.name = TopicName(label, d.words, d.heading, room) + suffix;
    if (t.name.size() > kMaxShownTopicNameLength) t.name.resize(kMaxShownTopicNameLength);
    made.push_back(std::move(t));
  }
  return made;
}

}  // namespace scrtool
