#include "tools/scrtool/play_file_checker.h"

#include <algorithm>
#include <optional>

#include "format/cross_ref_words.h"
#include "format/play_catalogue.h"
#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/play_reader.h"
#include "format/read_status.h"
#include "format/topic_layout.h"
#include "format/topic_list.h"
#include "format/topic_text_decoder.h"
#include "format/topic_text_walker.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/shown_name.h"
#include "tools/scrtool/play_text.h"

namespace scrtool {
namespace {

using format::kEndOfText;
using format::kHeaderSize;
using format::kIndexEntrySize;
using format::kListEntrySize;

constexpr std::uint64_t kMax16 = 0xFFFF;
constexpr unsigned kMinWindowWidth = 4;
constexpr unsigned kPageMarksWindowWidth = 17;  // the bottom frame line's page marks need this much
// The most bytes a topic buffer, and so a layout, can hold.
constexpr std::size_t kMaxLayoutBytes = 0xFFFF;
// The viewer shows the text columns 2 to windowWidth - 3 of its window.
constexpr unsigned kFrameAndMarginColumns = 4;
// The topic list the reader opens (app/read_play.cpp): its left column 1,
// four columns of items, and its right column left + 4 * (nameSize + 1) + 1
// lowered to the screen's last. Inside the frame each column is a quarter of
// the width, and an item is a blank and the name, cut to the column.
constexpr int kPickerLeft = 1;
constexpr int kPickerColumns = 4;
// What a message quotes of the characters a viewer line cuts off.
constexpr std::size_t kQuotedCharacters = 12;

// How many characters of a name the topic list's cells show.
std::size_t TopicListNameCharacters(std::uint8_t nameSize) {
  const int right =
      std::min(kPickerLeft + kPickerColumns * (nameSize + 1) + 1, platform::ScreenColumns);
  const int inner = right - kPickerLeft + 1 - 2;
  return static_cast<std::size_t>(std::max(inner / kPickerColumns - 1, 0));
}

std::string Quoted(std::span<const std::uint8_t> cp437) {
  return "\"" + platform::Cp437ToUtf8(std::string(cp437.begin(), cp437.end())) + "\"";
}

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

class Checker {
 public:
  Checker(std::span<const std::uint8_t> file, std::string_view fileName)
      : file_(file), fileName_(fileName), image_(file) {}
  CheckReport Run();

 private:
  CheckFinding& Add(CheckIssue issue, std::string where, std::string what) {
    CheckFinding& f = report_.findings.emplace_back();
    f.issue = issue;
    f.where = std::move(where);
    f.what = std::move(what);
    return f;
  }
  // The same about topic t, or a place in its text.
  void AddAbout(std::uint16_t t, CheckIssue issue, std::string where, std::string what,
                std::optional<std::size_t> textOffset = std::nullopt) {
    CheckFinding& f = Add(issue, std::move(where), std::move(what));
    f.topic = t;
    f.textOffset = textOffset;
  }
  void CheckHeader();
  void CheckTables();
  void CheckTopic(std::uint16_t t);
  void CheckList();
  void CheckCrossRefs();
  void CheckFileName();
  void CheckScenes(const format::PlayEntry& row);
  // Why topic t cannot be shown, or nothing when it can.
  std::optional<CheckIssue> TargetProblem(std::uint16_t t, CheckIssue withoutText,
                                          CheckIssue unloadable) const;

  std::span<const std::uint8_t> file_;
  std::string_view fileName_;
  format::PlayFileView image_;
  CheckReport report_;
  std::vector<bool> hasText_;   // topic t at t - 1
  std::vector<bool> loadable_;  // has text, and its text loads and decodes within bufferSize
  std::vector<bool> offered_;   // an entry the topic list offers names it
  struct Reference {
    std::uint16_t from;
    std::size_t offset;
    std::uint16_t to;
  };
  std::vector<Reference> references_;
};

CheckReport Checker::Run() {
  report_.openStatus = image_.Status();
  if (image_.Status().code == format::kShortHeader) {
    Add(CheckIssue::kShortHeader, "header",
        "the file has " + std::to_string(file_.size()) + " bytes, fewer than the " +
            std::to_string(kHeaderSize) + " of a header (the reader's status " +
            std::to_string(format::kShortHeader) + ")");
    return report_;
  }
  if (image_.Status().code == format::kNotAPlayFile) {
    Add(CheckIssue::kBadMagic, "header",
        "the first four bytes are not \"TPH2\": not a play file (the reader's status " +
            std::to_string(format::kNotAPlayFile) + ")");
    return report_;
  }
  const std::uint16_t n = image_.Header().topicCount;
  hasText_.assign(n, false);
  loadable_.assign(n, false);
  offered_.assign(n, false);
  CheckHeader();
  CheckTables();
  for (std::uint32_t t = 1; t <= n; ++t) CheckTopic(static_cast<std::uint16_t>(t));
  CheckList();
  CheckCrossRefs();
  CheckFileName();
  return report_;
}

void Checker::CheckHeader() {
  const format::PlayFileHeader& h = image_.Header();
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
        "listCount is 0: the play offers no topic, so the reader shows nothing of it" +
            std::string(h.topicCount == 0 ? " (it has no topics)" : ""));
  }
}

void Checker::CheckTables() {
  const format::PlayFileHeader& h = image_.Header();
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
  // Files beyond this cannot be addressed with 16-bit topic index offsets,
  // so they are not portable (this reader computes them in 32 bits).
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
  const std::uint64_t indexOffset = format::TopicIndexOffset(h);
  const std::uint64_t listOffset = format::TopicListOffset(h);
  const Table tables[] = {{"name table", kHeaderSize, indexOffset},
                          {"topic index", indexOffset, listOffset},
                          {"topic list", listOffset, format::TablesEnd(h)}};
  for (const Table& table : tables) {
    if (table.end > file_.size()) {
      Add(CheckIssue::kTablePastEnd, table.name,
          "bytes " + std::to_string(table.start) + " to " + std::to_string(table.end) +
              " pass the end of the file (" + std::to_string(file_.size()) + " bytes)");
    }
  }
}

void Checker::CheckTopic(std::uint16_t t) {
  const format::PlayFileHeader& h = image_.Header();
  const std::string where = "topic " + std::to_string(t);
  if (std::optional<std::span<const std::uint8_t>> slot = image_.NameSlot(t);
      slot && h.nameSize >= 1 && (*slot)[0] > h.nameSize - 1) {
    AddAbout(t, CheckIssue::kNameTooLong, where,
             "name length " + std::to_string((*slot)[0]) + " is above nameSize - 1 (" +
                 std::to_string(h.nameSize - 1) + ")");
  }
  std::optional<format::TopicIndexEntry> entry = image_.IndexEntry(t);
  if (!entry || !entry->HasText()) return;  // a missing index is reported with the tables
  hasText_[t - 1] = true;
  const std::string block = "block at offset " + std::to_string(entry->offset) + ", length " +
                            std::to_string(entry->length);
  const format::PlayReader reader = image_.Reader();
  // The text the block holds, loaded with room for any text.
  std::vector<std::uint8_t> text;
  switch (reader.LoadWholeText(t, text).code) {
    case 0:
      break;
    case format::kEmptyBlock:
      AddAbout(t, CheckIssue::kEmptyBlock, where, block + ": an empty block holds no text");
      return;
    case format::kFileEndsEarly:
      AddAbout(t, CheckIssue::kBlockPastEnd, where,
               block + ": passes the end of the file (" + std::to_string(file_.size()) + " bytes)");
      return;
    default:  // the entry was read above: nothing else fails on bytes in memory
      return;
  }
  bool ok = true;
  // The reader's load of it, in a buffer of bufferSize bytes: the block at
  // the buffer's end, the text decoded in place from its front.
  std::vector<std::uint8_t> buffer(h.bufferSize);
  std::size_t loaded = 0;
  const platform::Status load = reader.LoadTopic(t, buffer, &loaded);
  if (load.code == format::kBlockAboveBuffer) {
    AddAbout(t, CheckIssue::kBlockAboveBufferSize, where,
             block + ": longer than bufferSize " + std::to_string(h.bufferSize));
    ok = false;
  }
  if (text.size() > h.bufferSize) {
    AddAbout(t, CheckIssue::kDecodedAboveBufferSize, where,
             "decodes to " + std::to_string(text.size()) + " bytes, more than bufferSize " +
                 std::to_string(h.bufferSize));
    ok = false;
  } else if (ok &&
             (loaded != text.size() || !std::equal(text.begin(), text.end(), buffer.begin()))) {
    // Room enough for the text, yet loaded in place it comes out otherwise
    // (cut at the buffer's end, kTextPastBuffer, or other bytes): the text
    // overwrote block bytes not yet read.
    AddAbout(t, CheckIssue::kBlockOverrun, where,
             block + ": decoding it in a buffer of " + std::to_string(h.bufferSize) +
                 " bytes overwrites the block before it is read");
    ok = false;
  }
  if (!text.empty() && text.front() == kEndOfText)
    AddAbout(t, CheckIssue::kEmptyText, where, "the text is empty: the viewer shows an empty page");
  TextScan scan = ScanText(text, h.windowWidth);
  if (scan.cutCrossRef) {
    AddAbout(t, CheckIssue::kCrossRefCut,
             where + ", text offset " + std::to_string(*scan.cutCrossRef),
             "a cross-reference whose topic bytes pass the end of the text", scan.cutCrossRef);
    ok = false;
  } else if (!scan.hasEnd) {
    AddAbout(t, CheckIssue::kNoEndCode, where, "the text has no end code");
    ok = false;
  }
  if (scan.pages > format::kMaxPages) {
    AddAbout(t, CheckIssue::kTooManyPages, where,
             "the text fills " + std::to_string(scan.pages) + " pages of " +
                 std::to_string(format::kReaderWindowRows - 2) + " lines; what follows page " +
                 std::to_string(format::kMaxPages) + " is never shown");
  }
  if (scan.shownCrossRefs > static_cast<std::size_t>(format::kMaxCrossRefs)) {
    AddAbout(t, CheckIssue::kTooManyCrossRefs, where,
             std::to_string(scan.shownCrossRefs) + " cross-references; those after the " +
                 std::to_string(format::kMaxCrossRefs) + "th cannot be selected");
  }
  for (const format::CodeInCrossRefWords& code : format::FindCodesInCrossRefWords(text)) {
    AddAbout(t, CheckIssue::kCodeInCrossRefWords,
             where + ", text offset " + std::to_string(code.offset) + " (line " +
                 std::to_string(code.line) + " of the text)",
             (code.code == format::kCrossRefStart
                  ? std::string("a cross-reference start (code 4)")
                  : "the emphasis switch {" + std::to_string(code.code) + "}") +
                 " inside the words of the cross-reference at text offset " +
                 std::to_string(code.crossRef) + ", which take characters and line ends only",
             code.offset);
  }
  // The viewer does not wrap: what passes its text columns is not shown.
  const std::uint32_t columns = h.windowWidth - kFrameAndMarginColumns;
  for (const CutLine& line :
       h.windowWidth >= kMinWindowWidth ? FindCutLines(text, columns) : std::vector<CutLine>()) {
    AddAbout(t, CheckIssue::kTextLineCut,
             where + ", text offset " + std::to_string(line.cutAt) + " (line " +
                 std::to_string(line.line) + " of the text)",
             "the line has " + std::to_string(line.characters) + " characters; a window " +
                 std::to_string(h.windowWidth) + " wide shows " + std::to_string(columns) +
                 " of them, and the viewer cuts off " + Quoted(line.cutOff) +
                 (line.characters - columns > kQuotedCharacters ? " and the rest" : ""),
             line.cutAt);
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
  const format::PlayFileHeader& h = image_.Header();
  for (std::uint32_t k = 1; k <= h.topicCount; ++k) {
    std::optional<std::uint16_t> t = image_.ListEntry(static_cast<std::uint16_t>(k));
    if (!t) return;  // reported with the tables
    const bool offered = k <= h.listCount;
    const std::string where = "topic list entry " + std::to_string(k);
    // About the entry, and so about the list line that gives it.
    auto add = [&](CheckIssue issue, std::string what) {
      CheckFinding& f = Add(issue, where, std::move(what));
      f.listEntry = static_cast<std::uint16_t>(k);
      if (*t >= 1 && *t <= h.topicCount) f.topic = *t;
    };
    if (*t < 1 || *t > h.topicCount) {
      add(offered ? CheckIssue::kListEntryOutOfRange : CheckIssue::kUnofferedListEntryOutOfRange,
          "topic " + std::to_string(*t) + " is outside 1 to " + std::to_string(h.topicCount) +
              (offered ? "" : " (the entry is not offered)"));
      continue;
    }
    if (!offered) continue;
    std::optional<std::span<const std::uint8_t>> slot = image_.NameSlot(*t);
    if (!offered_[*t - 1u] && slot && h.nameSize >= 2) {
      const std::span<const std::uint8_t> name = format::SlotName(*slot);
      const std::size_t shown = TopicListNameCharacters(h.nameSize);
      if (name.size() > shown) {
        add(CheckIssue::kNameCutInTopicList,
            "the name of topic " + std::to_string(*t) + " has " + std::to_string(name.size()) +
                " characters; the topic list's cells show " + std::to_string(shown) +
                ", so the list cuts it to " + Quoted(name.first(shown)));
      }
    }
    offered_[*t - 1u] = true;
    if (*t == format::kNextScenePseudoTopic) {
      if (slot && format::SlotName(*slot).empty())
        add(CheckIssue::kNextSceneWithoutName, "a next-scene entry without its name (topic 400)");
      continue;
    }
    if (std::optional<CheckIssue> problem = TargetProblem(*t, CheckIssue::kListedTopicWithoutText,
                                                          CheckIssue::kListedTopicUnloadable)) {
      add(*problem,
          "offers topic " + std::to_string(*t) +
              (*problem == CheckIssue::kListedTopicWithoutText ? ", which has no text"
                                                               : ", whose text cannot be loaded"));
    }
  }
}

void Checker::CheckCrossRefs() {
  const format::PlayFileHeader& h = image_.Header();
  for (const Reference& ref : references_) {
    if (ref.to == 0) continue;  // the topic index
    const std::string where =
        "topic " + std::to_string(ref.from) + ", text offset " + std::to_string(ref.offset);
    if (ref.to > h.topicCount) {
      AddAbout(ref.from, CheckIssue::kCrossRefAboveTopicCount, where,
               "a cross-reference to topic " + std::to_string(ref.to) + ", above topicCount " +
                   std::to_string(h.topicCount),
               ref.offset);
      continue;
    }
    if (std::optional<CheckIssue> problem =
            TargetProblem(ref.to, CheckIssue::kCrossRefToTopicWithoutText,
                          CheckIssue::kCrossRefToUnloadableTopic)) {
      AddAbout(ref.from, *problem, where,
               "a cross-reference to topic " + std::to_string(ref.to) +
                   (*problem == CheckIssue::kCrossRefToTopicWithoutText
                        ? ", which has no text"
                        : ", whose text cannot be loaded"),
               ref.offset);
    }
  }
}

void Checker::CheckFileName() {
  if (fileName_.empty()) return;
  const std::string_view name = platform::BaseName(fileName_);
  if (const format::PlayEntry* row = format::FindCatalogueEntry(name)) {
    CheckScenes(*row);
    return;
  }
  std::string names;
  for (const format::PlayEntry& row : format::PlayCatalogue)
    names += std::string(names.empty() ? "" : ", ") + row.fileName;
  Add(CheckIssue::kNotInCatalogue, "file name",
      "'" + platform::ShownName(name) + "' is none of the catalogue's names (" + names +
          ", in any letter case), so the main menu does not list it; playreader " +
          platform::ShownName(fileName_) + " reads it");
}

// Under a catalogue name "Next Act/Scene" steps through topics 1 to the
// catalogue's last scene, whatever the topic list offers: every one of them
// must be a scene. Without the next-scene entry on offer nothing steps
// through them, and the last scene does not matter.
void Checker::CheckScenes(const format::PlayEntry& row) {
  const std::uint16_t n = image_.Header().topicCount;
  if (n < format::kNextScenePseudoTopic || !offered_[format::kNextScenePseudoTopic - 1u]) return;
  const std::string last = std::to_string(row.lastSceneTopic);
  const std::string scenes = std::string(row.fileName) + "'s scenes are topics 1 to " + last +
                             " (the catalogue's last scene)";
  std::vector<std::uint16_t> missing;
  for (std::uint32_t t = 1; t <= row.lastSceneTopic; ++t) {
    if (t > n || !hasText_[t - 1]) {
      missing.push_back(static_cast<std::uint16_t>(t));
    } else if (!offered_[t - 1]) {
      AddAbout(static_cast<std::uint16_t>(t), CheckIssue::kGlossaryAmongScenes,
               "topic " + std::to_string(t),
               "a text the topic list does not offer; " + scenes +
                   ", so Next Act/Scene shows it as one: number topics that are no scene "
                   "above " +
                   last);
    }
  }
  if (missing.empty()) return;
  const std::uint16_t first = missing.front();
  std::string which = "topic " + std::to_string(first) + " has";
  if (missing.size() > 1)
    which = std::to_string(missing.size()) + " of them, from topic " + std::to_string(first) +
            " on, have";
  AddAbout(first <= n ? first : 0, CheckIssue::kSceneWithoutText, "topic " + std::to_string(first),
           scenes + ", but " + which +
               " no text: the next-scene step stops short there, showing \"Unable to display " +
               std::to_string(first) + "\" in place of a scene");
}

}  // namespace

bool IsWarning(CheckIssue issue) {
  switch (issue) {
    case CheckIssue::kNoPageMarks:
    case CheckIssue::kUnofferedListEntryOutOfRange:
    case CheckIssue::kTooManyPages:
    case CheckIssue::kTooManyCrossRefs:
    case CheckIssue::kEmptyText:
    case CheckIssue::kNameCutInTopicList:
    case CheckIssue::kTextLineCut:
    case CheckIssue::kNotInCatalogue:
    case CheckIssue::kSceneWithoutText:
    case CheckIssue::kGlossaryAmongScenes:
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

CheckReport CheckPlayFile(std::span<const std::uint8_t> file, std::string_view fileName) {
  return Checker(file, fileName).Run();
}

std::string FormatCheckFinding(const CheckFinding& finding) {
  return std::string(IsWarning(finding.issue) ? "warning: " : "error: ") + finding.where + ": " +
         finding.what;
}

}  // namespace scrtool
