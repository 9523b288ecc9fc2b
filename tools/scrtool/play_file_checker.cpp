#include "tools/scrtool/play_file_checker.h"

#include <algorithm>
#include <optional>

#include "playfile/play_file_format.h"
#include "playfile/topic_text_decoder.h"
#include "tools/scrtool/play_file_image.h"

namespace scrtool {
namespace {

using playfile::kCrossRefStart;
using playfile::kEndOfText;
using playfile::kHeaderSize;
using playfile::kIndexEntrySize;
using playfile::kLineEnd;
using playfile::kListEntrySize;
using playfile::kPageBreak;

constexpr std::uint64_t kMax16 = 0xFFFF;
constexpr unsigned kMinWindowWidth = 4;
constexpr unsigned kPageMarksWindowWidth = 17;  // the bottom frame line's page marks need this much
// The layout's limits: pages and cross-references beyond them are not recorded.
constexpr int kMaxPages = 49;
constexpr std::size_t kMaxCrossRefs = 60;
// The reading loop opens the viewer on screen rows 1 to 25: 23 lines of text a page.
constexpr int kViewerLinesPerPage = 23;

// What the layout's pass over a decoded text meets.
struct TextScan {
  bool hasEnd = false;                     // an end code where the layout takes a code
  std::optional<std::size_t> cutCrossRef;  // a code 4 whose topic bytes pass the text
  struct CrossRef {
    std::size_t offset;
    std::uint16_t topic;
  };
  std::vector<CrossRef> crossRefs;
  int pages = 0;  // pages the text fills, without the layout's limit
};

// Walks the text as LayOutTopic does: a code 4 takes the next two bytes as
// its topic, 13 counts lines, 12 and full pages close a page, 0 ends it.
// The text ends at its last end code (what follows is the block's filler); a
// code 4 whose topic bytes reach that far is cut off by the end of the text.
TextScan ScanText(std::span<const std::uint8_t> text) {
  TextScan scan;
  auto lastEnd = std::find(text.rbegin(), text.rend(), kEndOfText);
  const std::size_t end =
      lastEnd == text.rend() ? text.size() : static_cast<std::size_t>(text.rend() - lastEnd) - 1;
  std::size_t pageStart = 0;
  int lines = 0;
  auto closePage = [&](std::size_t i) {
    ++scan.pages;
    pageStart = i + 1;
    lines = 0;
  };
  for (std::size_t i = 0; i < end; ++i) {
    switch (text[i]) {
      case kCrossRefStart:
        if (end - i < 3) {
          scan.cutCrossRef = i;
          return scan;
        }
        scan.crossRefs.push_back({i, static_cast<std::uint16_t>(text[i + 1] | (text[i + 2] << 8))});
        i += 2;
        break;
      case kLineEnd:
        if (++lines == kViewerLinesPerPage) closePage(i);
        break;
      case kPageBreak:
        if (i == pageStart) {
          pageStart = i + 1;
        } else {
          closePage(i);
        }
        break;
      case kEndOfText:
        if (i != pageStart) closePage(i);
        scan.hasEnd = true;
        return scan;
      default:
        break;
    }
  }
  if (end < text.size()) {  // the last end code
    if (end != pageStart) closePage(end);
    scan.hasEnd = true;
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
  if (h.topicCount == 0)
    Add(CheckIssue::kNoTopics, "header", "topicCount is 0: the play has no topics");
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
}

void Checker::CheckTables() {
  const playfile::PlayFileHeader& h = image_.Header();
  const std::uint64_t n = h.topicCount;
  // The reader computes these in 16 bits.
  if (n * h.nameSize > kMax16) {
    Add(CheckIssue::kTableTooLarge, "name table",
        std::to_string(n) + " slots of " + std::to_string(h.nameSize) + " bytes make " +
            std::to_string(n * h.nameSize) + " bytes, more than 65535");
  }
  if (n * kListEntrySize > kMax16) {
    Add(CheckIssue::kTableTooLarge, "topic list",
        std::to_string(n) + " entries make " + std::to_string(n * kListEntrySize) +
            " bytes, more than 65535");
  }
  if (n > 0 && (n - 1) * kIndexEntrySize > kMax16) {
    Add(CheckIssue::kTableTooLarge, "topic index",
        "the entry of topic " + std::to_string(n) + " lies " +
            std::to_string((n - 1) * kIndexEntrySize) + " bytes into the index, past 65535");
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
  TextScan scan = ScanText(text);
  if (scan.cutCrossRef) {
    Add(CheckIssue::kCrossRefCut, where + ", text offset " + std::to_string(*scan.cutCrossRef),
        "a cross-reference whose topic bytes pass the end of the text");
    ok = false;
  } else if (!scan.hasEnd) {
    Add(CheckIssue::kNoEndCode, where, "the text has no end code");
    ok = false;
  }
  if (scan.pages > kMaxPages) {
    Add(CheckIssue::kTooManyPages, where,
        "the text fills " + std::to_string(scan.pages) + " pages of " +
            std::to_string(kViewerLinesPerPage) + " lines; what follows page 49 is never shown");
  }
  if (scan.crossRefs.size() > kMaxCrossRefs) {
    Add(CheckIssue::kTooManyCrossRefs, where,
        std::to_string(scan.crossRefs.size()) +
            " cross-references; those after the 60th cannot be selected");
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
      if (slot && SlotName(*slot).empty()) {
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
    case CheckIssue::kNoTopics:
    case CheckIssue::kNoPageMarks:
    case CheckIssue::kUnofferedListEntryOutOfRange:
    case CheckIssue::kTooManyPages:
    case CheckIssue::kTooManyCrossRefs:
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
