#include "tools/scr_file/topic_text_checker.h"

#include <algorithm>
#include <optional>
#include <string>

#include "format/cross_ref_words.h"
#include "format/play_file_format.h"
#include "format/play_reader.h"
#include "format/topic_layout.h"
#include "format/topic_text_walker.h"

namespace scrtool {
namespace {

using format::kEndOfText;

// The most bytes a topic buffer, and so a layout, can hold.
constexpr std::size_t kMaxLayoutBytes = 0xFFFF;
// The viewer shows the text columns 2 to windowWidth - 3 of its window.
constexpr unsigned kFrameAndMarginColumns = 4;
// What a message quotes of the characters a viewer line cuts off.
constexpr std::size_t kQuotedCharacters = 12;

// A text line with more characters than the viewer's text columns.
struct CutLine {
  std::size_t cutAt;   // offset of its first character the viewer cuts off
  std::uint32_t line;  // of the text, from 1 (line ends and page breaks begin a line)
  std::uint32_t characters;
  std::vector<std::uint8_t> cutOff;  // its first characters cut off, up to kQuotedCharacters
};

std::vector<CutLine> FindCutLines(std::span<const std::uint8_t> text, std::uint32_t columns) {
  std::vector<CutLine> cut;
  format::TopicTextWalker walk(text);
  format::TextEvent e;
  while (walk.Next(e)) {
    if (e.kind != format::TextEventKind::kCharacter || e.column < columns) continue;
    if (cut.empty() || cut.back().line != e.line + 1) cut.push_back({e.offset, e.line + 1, 0, {}});
    cut.back().characters = e.column + 1;
    if (cut.back().cutOff.size() < kQuotedCharacters) cut.back().cutOff.push_back(e.byte);
  }
  return cut;
}

// The layout of text[from, to) in the viewer the reading loop opens;
// to - from is at most kMaxLayoutBytes.
format::TopicLayout LayOut(std::span<const std::uint8_t> text, std::size_t from, std::size_t to,
                           std::uint8_t windowWidth, format::LayoutEnd* end = nullptr) {
  return format::LayOutShown(text.subspan(from, to - from), windowWidth, end);
}

// What the reader's layout makes of a decoded text.
struct TextScan {
  bool hasEnd = false;                     // the text has an end code
  std::optional<std::size_t> cutCrossRef;  // a code 4 whose topic bytes pass the text
  std::vector<TextCheck::CrossRef>
      crossRefs;                   // those the reader can select: recorded, on a page it shows
  std::size_t shownCrossRefs = 0;  // on the pages it shows, the layout's limit aside
  int pages = 0;                   // pages the text fills, the layout's limit aside
};

// The text proper ends at its last end code (what follows is the block's
// filler), and the layout is given the bytes before that code: running to
// their end is reaching the end code. What lies past the layout's tables is
// counted by laying out the rest again from a byte the layout takes as a
// code: from a page's first byte it goes on exactly as before.
TextScan ScanText(std::span<const std::uint8_t> text, std::uint8_t windowWidth) {
  TextScan scan;
  const auto lastEnd = std::find(text.rbegin(), text.rend(), kEndOfText);
  scan.hasEnd = lastEnd != text.rend();
  const std::size_t end =
      std::min(scan.hasEnd ? static_cast<std::size_t>(text.rend() - lastEnd) - 1 : text.size(),
               kMaxLayoutBytes);
  format::LayoutEnd laidOut{};
  const format::TopicLayout layout = LayOut(text, 0, end, windowWidth, &laidOut);

  // Pages after the 49th: from the first byte of the next page on.
  scan.pages = layout.pageCount;
  std::size_t from = 0;
  for (format::TopicLayout rest = layout; rest.pageCount == format::kMaxPages;) {
    from += rest.pageStart[format::kMaxPages + 1];
    rest = LayOut(text, from, end, windowWidth);
    scan.pages += rest.pageCount;
  }

  // A cross-reference recorded on the page after the 49th is never shown.
  for (int k = 1; k <= layout.crossRefCount && layout.crossRefs[k].page <= layout.pageCount; ++k)
    scan.crossRefs.push_back({layout.crossRefs[k].start - 3u, layout.crossRefs[k].topic});
  scan.shownCrossRefs = scan.crossRefs.size();
  // Cross-references after the 60th on the pages shown: from the words of the
  // last one recorded on. Laid out from there, those pages never fill the
  // page table again, as pages begun later end no earlier.
  if (scan.shownCrossRefs == static_cast<std::size_t>(format::kMaxCrossRefs)) {
    const std::size_t shownEnd = layout.pageStart[static_cast<std::size_t>(layout.pageCount) + 1];
    from = layout.crossRefs[format::kMaxCrossRefs].start;
    for (;;) {
      const format::TopicLayout rest = LayOut(text, from, shownEnd, windowWidth);
      scan.shownCrossRefs += static_cast<std::size_t>(rest.crossRefCount);
      if (rest.crossRefCount < format::kMaxCrossRefs) break;
      from += rest.crossRefs[format::kMaxCrossRefs].start;
    }
  }

  // A code 4 without room for its topic bytes before the end code: the
  // reader would take the end code as one of them and read on past it. Only
  // one on a page the layout records counts, and only in a text that leaves
  // the buffer room for the two bytes.
  if (laidOut.reason == format::LayoutStop::kCrossRefCut && end + 2 <= kMaxLayoutBytes)
    scan.cutCrossRef = laidOut.offset;
  return scan;
}

// What the scan finds of the end, the pages and the cross-references of
// topic t's text; whether the reader can show it.
bool AddScanFindings(std::uint16_t t, const std::string& where, const TextScan& scan,
                     FindingList& findings) {
  bool showable = true;
  if (scan.cutCrossRef) {
    findings.AddAbout(
        t, CheckIssue::kCrossRefCut, where + ", text offset " + std::to_string(*scan.cutCrossRef),
        "a cross-reference whose topic bytes pass the end of the text", scan.cutCrossRef);
    showable = false;
  } else if (!scan.hasEnd) {
    findings.AddAbout(t, CheckIssue::kNoEndCode, where, "the text has no end code");
    showable = false;
  }
  if (scan.pages > format::kMaxPages) {
    findings.AddAbout(t, CheckIssue::kTooManyPages, where,
                      "the text fills " + std::to_string(scan.pages) + " pages of " +
                          std::to_string(format::kReaderWindowRows - 2) +
                          " lines; what follows page " + std::to_string(format::kMaxPages) +
                          " is never shown");
  }
  if (scan.shownCrossRefs > static_cast<std::size_t>(format::kMaxCrossRefs)) {
    findings.AddAbout(t, CheckIssue::kTooManyCrossRefs, where,
                      std::to_string(scan.shownCrossRefs) + " cross-references; those after the " +
                          std::to_string(format::kMaxCrossRefs) + "th cannot be selected");
  }
  return showable;
}

void AddCodesInCrossRefWords(std::uint16_t t, const std::string& where,
                             std::span<const std::uint8_t> text, FindingList& findings) {
  for (const format::CodeInCrossRefWords& code : format::FindCodesInCrossRefWords(text)) {
    findings.AddAbout(t, CheckIssue::kCodeInCrossRefWords,
                      where + ", text offset " + std::to_string(code.offset) + " (line " +
                          std::to_string(code.line) + " of the text)",
                      (code.code == format::kCrossRefStart
                           ? std::string("a cross-reference start (code 4)")
                           : "the emphasis switch {" + std::to_string(code.code) + "}") +
                          " inside the words of the cross-reference at text offset " +
                          std::to_string(code.crossRef) +
                          ", which take characters and line ends only",
                      code.offset);
  }
}

// The viewer does not wrap: what passes its text columns is not shown.
void AddCutLines(std::uint16_t t, const std::string& where, std::span<const std::uint8_t> text,
                 std::uint8_t windowWidth, FindingList& findings) {
  if (windowWidth < kMinViewerWidth) return;
  const std::uint32_t columns = windowWidth - kFrameAndMarginColumns;
  for (const CutLine& line : FindCutLines(text, columns)) {
    findings.AddAbout(t, CheckIssue::kTextLineCut,
                      where + ", text offset " + std::to_string(line.cutAt) + " (line " +
                          std::to_string(line.line) + " of the text)",
                      "the line has " + std::to_string(line.characters) + " characters; a window " +
                          std::to_string(windowWidth) + " wide shows " + std::to_string(columns) +
                          " of them, and the viewer cuts off " + QuotedCp437(line.cutOff) +
                          (line.characters - columns > kQuotedCharacters ? " and the rest" : ""),
                      line.cutAt);
  }
}

}  // namespace

TextCheck CheckTopicText(std::uint16_t t, std::span<const std::uint8_t> text,
                         std::uint8_t windowWidth, FindingList& findings) {
  const std::string where = "topic " + std::to_string(t);
  if (!text.empty() && text.front() == kEndOfText) {
    findings.AddAbout(t, CheckIssue::kEmptyText, where,
                      "the text is empty: the viewer shows an empty page");
  }
  const TextScan scan = ScanText(text, windowWidth);
  TextCheck check;
  check.showable = AddScanFindings(t, where, scan, findings);
  AddCodesInCrossRefWords(t, where, text, findings);
  AddCutLines(t, where, text, windowWidth, findings);
  check.crossRefs = scan.crossRefs;
  return check;
}

}  // namespace scrtool
