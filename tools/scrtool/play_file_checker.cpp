#include "tools/scrtool/play_file_checker.h"

#include <algorithm>
#include <optional>

#include "platform/memory_service.h"
#include "playfile/play_file.h"
#include "playfile/play_file_format.h"
#include "playfile/topic_layout.h"
#include "playfile/topic_text_decoder.h"
#include "tools/scrtool/play_file_image.h"

namespace scrtool {
namespace {

using playfile::kCrossRefStart;
using playfile::kEndOfText;
using playfile::kHeaderSize;
using playfile::kIndexEntrySize;
using playfile::kListEntrySize;

constexpr std::uint64_t kMax16 = 0xFFFF;
constexpr unsigned kMinWindowWidth = 4;
constexpr unsigned kPageMarksWindowWidth = 17;  // the bottom frame line's page marks need this much
// The rows of the window the reader opens the viewer in; its frame takes two
// of them.
constexpr std::uint8_t kViewerWindowHeight = static_cast<std::uint8_t>(
    playfile::kReaderPlayWindow.bottom - playfile::kReaderPlayWindow.top + 1);
// The most bytes a topic buffer, and so a layout, can hold.
constexpr std::size_t kMaxLayoutBytes = 0xFFFF;

// LayOutTopic over text[from, to) in the viewer the reading loop opens;
// to - from is at most kMaxLayoutBytes. The layout only reads the text.
playfile::TopicLayout LayOut(std::span<std::uint8_t> text, std::size_t from, std::size_t to,
                             std::uint8_t windowWidth) {
  playfile::PlayFile file{};
  file.topicText = platform::MemoryBlock(to - from);
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
            text.begin() + static_cast<std::ptrdiff_t>(to), file.topicText.As<std::uint8_t>());
  file.header.bufferSize = static_cast<std::uint16_t>(to - from);
  file.header.windowWidth = windowWidth;
  playfile::ViewerSession session;
  session.windowHeight = kViewerWindowHeight;
  playfile::TopicLayout layout{};
  playfile::LayOutTopic(file, session, layout);
  return layout;
}

// One past the byte that ended the layout's last page; 0 without a page.
std::size_t LaidOutEnd(const playfile::TopicLayout& layout) {
  return layout.pageStart[static_cast<std::size_t>(layout.pageCount) + 1];
}

// What the reader's layout makes of a decoded text.
struct TextScan {
  bool hasEnd = false;                     // the text has an end code
  std::optional<std::size_t> cutCrossRef;  // a code 4 whose topic bytes pass the text
  struct CrossRef {
    std::size_t offset;  // of the code 4
    std::uint16_t topic;
  };
  std::vector<CrossRef> crossRefs;  // those the reader can select: recorded, on a page it shows
  std::size_t shownCrossRefs = 0;   // on the pages it shows, the layout's limit aside
  int pages = 0;                    // pages the text fills, the layout's limit aside
};

// The text proper ends at its last end code (what follows is the block's
// filler), and the layout is given the bytes before that code: running to
// their end is reaching the end code. What lies past the layout's tables is
// counted by laying out the rest again from a byte the layout takes as a
// code: from a page's first byte it goes on exactly as before.
TextScan ScanText(std::span<std::uint8_t> text, std::uint8_t windowWidth) {
  TextScan scan;
  const auto lastEnd = std::find(text.rbegin(), text.rend(), kEndOfText);
  scan.hasEnd = lastEnd != text.rend();
  const std::size_t end =
      std::min(scan.hasEnd ? static_cast<std::size_t>(text.rend() - lastEnd) - 1 : text.size(),
               kMaxLayoutBytes);
  const playfile::TopicLayout layout = LayOut(text, 0, end, windowWidth);

  // Pages after the 49th: from the first byte of the next page on.
  scan.pages = layout.pageCount;
  std::size_t from = 0;
  for (playfile::TopicLayout rest = layout; rest.pageCount == playfile::kMaxPages;) {
    from += rest.pageStart[playfile::kMaxPages + 1];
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
  if (scan.shownCrossRefs == static_cast<std::size_t>(playfile::kMaxCrossRefs)) {
    const std::size_t shownEnd = LaidOutEnd(layout);
    from = layout.crossRefs[playfile::kMaxCrossRefs].start;
    for (;;) {
      const playfile::TopicLayout rest = LayOut(text, from, shownEnd, windowWidth);
      scan.shownCrossRefs += static_cast<std::size_t>(rest.crossRefCount);
      if (rest.crossRefCount < playfile::kMaxCrossRefs) break;
      from += rest.crossRefs[playfile::kMaxCrossRefs].start;
    }
  }

  // A code 4 without room for its topic bytes ends the layout just before it,
  // much as the end of the text does. Laid out with the bytes 4, 4 after it,
  // a text that runs to its end still ends there (the first 4 is a cut code
  // 4 itself), but a cut code 4 takes them as its topic bytes, and its page
  // then ends past the text: one byte past when the code stood two before the
  // end (the second 4 is cut in turn), two bytes past when it stood one
  // before. A text too long for a buffer with the two bytes is not tested.
  if (end + 2 <= kMaxLayoutBytes) {
    std::vector<std::uint8_t> padded(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end));
    padded.insert(padded.end(), {kCrossRefStart, kCrossRefStart});
    const std::size_t reach = LaidOutEnd(LayOut(padded, 0, padded.size(), windowWidth));
    if (reach > end) scan.cutCrossRef = reach - 3;
  }
  return scan;
}

class Checker {
 public:
  explicit Checker(std::span<const std::uint8_t> file) : file_(file), image_(file) {}
  CheckReport Run();

 private:
  void Add(CheckIssue issue, std::string where, std::string what) {
    report_.findings.push_back({issue, std::move(where), std::move(what)});
  }
  void CheckHeader();
  void CheckTables();
  void CheckTopic(std::uint16_t t);
  void CheckList();
  void CheckCrossRefs();
  // Why topic t cannot be shown, or nothing when it can.
  std::optional<CheckIssue> TargetProblem(std::uint16_t t, CheckIssue withoutText,
                                          CheckIssue unloadable) const;

  std::span<const std::uint8_t> file_;
  PlayFileImage image_;
  CheckReport report_;
  std::vector<bool> hasText_;   // topic t at t - 1
  std::vector<bool> loadable_;  // has text, and its text loads and decodes within bufferSize
  struct Reference {
    std::uint16_t from;
    std::size_t offset;
    std::uint16_t to;
  };
  std::vector<Reference> references_;
};

CheckReport Checker::Run() {
  report_.openStatus = image_.Status();
  if (image_.Status() == playfile::kPlayFileShortHeader) {
    Add(CheckIssue::kShortHeader, "header",
        "the file has " + std::to_string(file_.size()) + " bytes, fewer than the " +
            std::to_string(kHeaderSize) + " of a header (the reader's status " +
            std::to_string(playfile::kPlayFileShortHeader) + ")");
    return report_;
  }
  if (image_.Status() == playfile::kNotAPlayFile) {
    Add(CheckIssue::kBadMagic, "header",
        "the first four bytes are not \"TPH2\": not a play file (the reader's status " +
            std::to_string(playfile::kNotAPlayFile) + ")");
    return report_;
  }
  const std::uint16_t n = image_.Header().topicCount;
  hasText_.assign(n, false);
  loadable_.assign(n, false);
  CheckHeader();
  CheckTables();
  for (std::uint32_t t = 1; t <= n; ++t) CheckTopic(static_cast<std::uint16_t>(t));
  CheckList();
  CheckCrossRefs();
  return report_;
}

void Checker::CheckHeader() {
  const playfile::PlayFileHeader& h = image_.Header();
  if (h.nameSize < 2) {
    Add(CheckIssue::kNameSizeTooSmall, "header",
        "nameSize " + std::to_string(h.nameSize) +
            " is below 2: a name slot needs its length byte and a character");
  }
  if (h.windowWidth < kMinWindowWidth) {
    Add(CheckIssue::kWindowTooNarrow, "header",
        "windowWidth " + std::to_string(h.windowWidth) + " is below 4");
  } else if (h.windowWidth < kPageMarksWindowWidth) {
    Add(CheckIssue::kNoPageMarks, "header",
        "windowWidth " + std::to_string(h.windowWidth) +
            " is below 17: the viewer shows no page marks");
  }
  if (h.listCount > h.topicCount) {
    Add(CheckIssue::kListCountTooLarge, "header",
        "listCount " + std::to_string(h.listCount) + " is above topicCount " +
            std::to_string(h.topicCount));
  }
  // The reader's topic list then goes back to the main menu without a word.
  if (h.listCount == 0) {
    Add(CheckIssue::kNothingOffered, "header",
        "listCount is 0: the topic list offers no entry, so the reader shows nothing of the "
        "play" +
            std::string(h.topicCount == 0 ? " (it has no topics)" : ""));
  }
}

void Checker::CheckTables() {
  const playfile::PlayFileHeader& h = image_.Header();
  const std::uint64_t n = h.topicCount;
  // The reader loads the name table and the topic list as one block each, of
  // at most 65,535 bytes, to show the topic list.
  if (n * h.nameSize > kMax16) {
    Add(CheckIssue::kTableTooLarge, "name table",
        std::to_string(n) + " slots of " + std::to_string(h.nameSize) + " bytes make " +
            std::to_string(n * h.nameSize) +
            " bytes, more than the 65535 the reader loads as one block");
  }
  if (n * kListEntrySize > kMax16) {
    Add(CheckIssue::kTableTooLarge, "topic list",
        std::to_string(n) + " entries make " + std::to_string(n * kListEntrySize) +
            " bytes, more than the 65535 the reader loads as one block");
  }
  // This reader computes the index offset in 32 bits; other readers of this
  // format compute (n - 1) * 6 in 16 bits and would read another entry.
  if (n > 0 && (n - 1) * kIndexEntrySize > kMax16) {
    Add(CheckIssue::kTableTooLarge, "topic index",
        "the entry of topic " + std::to_string(n) + " lies " +
            std::to_string((n - 1) * kIndexEntrySize) +
            " bytes into the index, past 65535: other readers of this format compute "
            "that offset in 16 bits, so the file is not portable");
  }
  struct Table {
    const char* name;
    std::uint64_t start, end;
  };
  const Table tables[] = {{"name table", kHeaderSize, image_.IndexOffset()},
                          {"topic index", image_.IndexOffset(), image_.ListOffset()},
                          {"topic list", image_.ListOffset(), image_.TablesEnd()}};
  for (const Table& table : tables) {
    if (table.end > file_.size()) {
      Add(CheckIssue::kTablePastEnd, table.name,
          "bytes " + std::to_string(table.start) + " to " + std::to_string(table.end) +
              " pass the end of the file (" + std::to_string(file_.size()) + " bytes)");
    }
  }
}

void Checker::CheckTopic(std::uint16_t t) {
  const playfile::PlayFileHeader& h = image_.Header();
  const std::string where = "topic " + std::to_string(t);
  if (std::optional<std::span<const std::uint8_t>> slot = image_.NameSlot(t);
      slot && h.nameSize >= 1 && (*slot)[0] > h.nameSize - 1) {
    Add(CheckIssue::kNameTooLong, where,
        "name length " + std::to_string((*slot)[0]) + " is above nameSize - 1 (" +
            std::to_string(h.nameSize - 1) + ")");
  }
  std::optional<TopicIndexEntry> entry = image_.IndexEntry(t);
  if (!entry || !entry->HasText()) return;  // a missing index is reported with the tables
  hasText_[t - 1] = true;
  const std::string block = "block at offset " + std::to_string(entry->offset) + ", length " +
                            std::to_string(entry->length);
  std::optional<std::span<const std::uint8_t>> bytes = image_.Block(*entry);
  bool ok = true;
  if (entry->length == 0) {
    Add(CheckIssue::kEmptyBlock, where, block + ": an empty block holds no text");
    return;
  }
  if (!bytes) {
    Add(CheckIssue::kBlockPastEnd, where,
        block + ": passes the end of the file (" + std::to_string(file_.size()) + " bytes)");
    return;
  }
  if (entry->length > h.bufferSize) {
    Add(CheckIssue::kBlockAboveBufferSize, where,
        block + ": longer than bufferSize " + std::to_string(h.bufferSize));
    ok = false;
  }
  std::vector<std::uint8_t> text = DecodeBlock(*bytes, h.charTable);
  if (text.size() > h.bufferSize) {
    Add(CheckIssue::kDecodedAboveBufferSize, where,
        "decodes to " + std::to_string(text.size()) + " bytes, more than bufferSize " +
            std::to_string(h.bufferSize));
    ok = false;
  } else if (ok) {
    // The reader decodes in place: the block at the buffer's end, the text
    // written from its front. Done so here, it must give the same text.
    std::vector<std::uint8_t> buffer(h.bufferSize);
    std::uint8_t* source = buffer.data() + (h.bufferSize - entry->length);
    std::copy(bytes->begin(), bytes->end(), source);
    playfile::DecodeResult result = playfile::DecodeTopicText(h.charTable.data(), entry->length,
                                                              source, buffer.data(), buffer.size());
    if (result.written != text.size() || !std::equal(text.begin(), text.end(), buffer.begin())) {
      Add(CheckIssue::kBlockOverrun, where,
          block + ": decoding it in a buffer of " + std::to_string(h.bufferSize) +
              " bytes overwrites the block before it is read");
      ok = false;
    }
  }
  if (!text.empty() && text.front() == kEndOfText)
    Add(CheckIssue::kEmptyText, where, "the text is empty: the viewer shows an empty page");
  TextScan scan = ScanText(text, h.windowWidth);
  if (scan.cutCrossRef) {
    Add(CheckIssue::kCrossRefCut, where + ", text offset " + std::to_string(*scan.cutCrossRef),
        "a cross-reference whose topic bytes pass the end of the text");
    ok = false;
  } else if (!scan.hasEnd) {
    Add(CheckIssue::kNoEndCode, where, "the text has no end code");
    ok = false;
  }
  if (scan.pages > playfile::kMaxPages) {
    Add(CheckIssue::kTooManyPages, where,
        "the text fills " + std::to_string(scan.pages) + " pages of " +
            std::to_string(kViewerWindowHeight - 2) + " lines; what follows page " +
            std::to_string(playfile::kMaxPages) + " is never shown");
  }
  if (scan.shownCrossRefs > static_cast<std::size_t>(playfile::kMaxCrossRefs)) {
    Add(CheckIssue::kTooManyCrossRefs, where,
        std::to_string(scan.shownCrossRefs) + " cross-references; those after the " +
            std::to_string(playfile::kMaxCrossRefs) + "th cannot be selected");
  }
  for (const TextScan::CrossRef& ref : scan.crossRefs)
    references_.push_back({t, ref.offset, ref.topic});
  loadable_[t - 1] = ok;
}

std::optional<CheckIssue> Checker::TargetProblem(std::uint16_t t, CheckIssue withoutText,
                                                 CheckIssue unloadable) const {
  if (!hasText_[t - 1]) return withoutText;
  if (!loadable_[t - 1]) return unloadable;
  return std::nullopt;
}

void Checker::CheckList() {
  const playfile::PlayFileHeader& h = image_.Header();
  for (std::uint32_t k = 1; k <= h.topicCount; ++k) {
    std::optional<std::uint16_t> t = image_.ListEntry(static_cast<std::uint16_t>(k));
    if (!t) return;  // reported with the tables
    const bool offered = k <= h.listCount;
    const std::string where = "topic list entry " + std::to_string(k);
    if (*t < 1 || *t > h.topicCount) {
      Add(offered ? CheckIssue::kListEntryOutOfRange : CheckIssue::kUnofferedListEntryOutOfRange,
          where,
          "topic " + std::to_string(*t) + " is outside 1 to " + std::to_string(h.topicCount) +
              (offered ? "" : " (the entry is not offered)"));
      continue;
    }
    if (!offered) continue;
    if (*t == playfile::kNextScenePseudoTopic) {
      std::optional<std::span<const std::uint8_t>> slot = image_.NameSlot(*t);
      if (slot && playfile::SlotName(*slot).empty()) {
        Add(CheckIssue::kNextSceneWithoutName, where,
            "a next-scene entry without its name (topic 400)");
      }
      continue;
    }
    if (std::optional<CheckIssue> problem = TargetProblem(*t, CheckIssue::kListedTopicWithoutText,
                                                          CheckIssue::kListedTopicUnloadable)) {
      Add(*problem, where,
          "offers topic " + std::to_string(*t) +
              (*problem == CheckIssue::kListedTopicWithoutText ? ", which has no text"
                                                               : ", whose text cannot be loaded"));
    }
  }
}

void Checker::CheckCrossRefs() {
  const playfile::PlayFileHeader& h = image_.Header();
  for (const Reference& ref : references_) {
    if (ref.to == 0) continue;  // the topic index
    const std::string where =
        "topic " + std::to_string(ref.from) + ", text offset " + std::to_string(ref.offset);
    if (ref.to > h.topicCount) {
      Add(CheckIssue::kCrossRefAboveTopicCount, where,
          "a cross-reference to topic " + std::to_string(ref.to) + ", above topicCount " +
              std::to_string(h.topicCount));
      continue;
    }
    if (std::optional<CheckIssue> problem =
            TargetProblem(ref.to, CheckIssue::kCrossRefToTopicWithoutText,
                          CheckIssue::kCrossRefToUnloadableTopic)) {
      Add(*problem, where,
          "a cross-reference to topic " + std::to_string(ref.to) +
              (*problem == CheckIssue::kCrossRefToTopicWithoutText
                   ? ", which has no text"
                   : ", whose text cannot be loaded"));
    }
  }
}

}  // namespace

bool IsWarning(CheckIssue issue) {
  switch (issue) {
    case CheckIssue::kNoPageMarks:
    case CheckIssue::kUnofferedListEntryOutOfRange:
    case CheckIssue::kTooManyPages:
    case CheckIssue::kTooManyCrossRefs:
    case CheckIssue::kEmptyText:
      return true;
    default:
      return false;
  }
}

std::size_t CheckReport::ErrorCount() const {
  return static_cast<std::size_t>(std::count_if(
      findings.begin(), findings.end(), [](const CheckFinding& f) { return !IsWarning(f.issue); }));
}

bool CheckReport::Has(CheckIssue issue) const {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const CheckFinding& f) { return f.issue == issue; });
}

CheckReport CheckPlayFile(std::span<const std::uint8_t> file) { return Checker(file).Run(); }

std::string FormatCheckFinding(const CheckFinding& finding) {
  return std::string(IsWarning(finding.issue) ? "warning: " : "error: ") + finding.where + ": " +
         finding.what;
}

}  // namespace scrtool
