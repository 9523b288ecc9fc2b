#include "tools/scr_file/play_file_checker.h"

#include <algorithm>
#include <optional>
#include <string>

#include "format/play_catalogue.h"
#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/play_reader.h"
#include "format/read_status.h"
#include "format/topic_list.h"
#include "platform/file_system.h"
#include "platform/screen_buffer.h"
#include "platform/shown_name.h"
#include "tools/scr_file/topic_text_checker.h"

namespace scrtool {
namespace {

using format::kHeaderSize;
using format::kIndexEntrySize;
using format::kListEntrySize;

constexpr std::uint64_t kMax16 = 0xFFFF;
constexpr unsigned kPageMarksWindowWidth = 17;  // the bottom frame line's page marks need this much
// The topic list the reader opens (app/read_play.cpp): its left column 1,
// four columns of items, and its right column left + 4 * (nameSize + 1) + 1
// lowered to the screen's last. Inside the frame each column is a quarter of
// the width, and an item is a blank and the name, cut to the column.
constexpr int kPickerLeft = 1;
constexpr int kPickerColumns = 4;

// How many characters of a name the topic list's cells show.
std::size_t TopicListNameCharacters(std::uint8_t nameSize) {
  const int right =
      std::min(kPickerLeft + kPickerColumns * (nameSize + 1) + 1, platform::ScreenColumns);
  const int inner = right - kPickerLeft + 1 - 2;
  return static_cast<std::size_t>(std::max(inner / kPickerColumns - 1, 0));
}

// What the checks of the topics learn of each, for the checks of what
// reaches them: topic t at t - 1.
struct TopicFacts {
  explicit TopicFacts(std::uint16_t topicCount)
      : hasText(topicCount, false), loadable(topicCount, false), offered(topicCount, false) {}

  std::vector<bool> hasText;
  std::vector<bool> loadable;  // has text, and its text loads and decodes within bufferSize
  std::vector<bool> offered;   // an entry the topic list offers names it (set by CheckList)
  struct Reference {
    std::uint16_t from;
    std::size_t offset;
    std::uint16_t to;
  };
  std::vector<Reference> references;  // those the reader can select, in topic order
};

// Whether the header can be read; when not, the finding that says why.
bool CheckOpened(const format::PlayFileView& image, std::size_t fileSize, FindingList& findings) {
  if (image.Status().code == format::kShortHeader) {
    findings.Add(CheckIssue::kShortHeader, "header",
                 "the file has " + std::to_string(fileSize) + " bytes, fewer than the " +
                     std::to_string(kHeaderSize) + " of a header (the reader's status " +
                     std::to_string(format::kShortHeader) + ")");
    return false;
  }
  if (image.Status().code == format::kNotAPlayFile) {
    findings.Add(CheckIssue::kBadMagic, "header",
                 "the first four bytes are not \"TPH2\": not a play file (the reader's status " +
                     std::to_string(format::kNotAPlayFile) + ")");
    return false;
  }
  return true;
}

void CheckHeader(const format::PlayFileHeader& h, FindingList& findings) {
  if (h.nameSize < 2) {
    findings.Add(CheckIssue::kNameSizeTooSmall, "header",
                 "nameSize " + std::to_string(h.nameSize) +
                     " is below 2: a name slot needs its length byte and a character");
  }
  if (h.windowWidth < kMinViewerWidth) {
    findings.Add(CheckIssue::kWindowTooNarrow, "header",
                 "windowWidth " + std::to_string(h.windowWidth) + " is below 4");
  } else if (h.windowWidth < kPageMarksWindowWidth) {
    findings.Add(CheckIssue::kNoPageMarks, "header",
                 "windowWidth " + std::to_string(h.windowWidth) +
                     " is below 17: the viewer shows no page marks");
  }
  if (h.listCount > h.topicCount) {
    findings.Add(CheckIssue::kListCountTooLarge, "header",
                 "listCount " + std::to_string(h.listCount) + " is above topicCount " +
                     std::to_string(h.topicCount));
  }
  // The reader's topic list then goes back to the main menu without a word.
  if (h.listCount == 0) {
    findings.Add(CheckIssue::kNothingOffered, "header",
                 "listCount is 0: the play offers no topic, so the reader shows nothing of it" +
                     std::string(h.topicCount == 0 ? " (it has no topics)" : ""));
  }
}

// The reader loads the name table and the topic list as one block each, of
// at most 65,535 bytes, to show the topic list.
void CheckTableSizes(const format::PlayFileHeader& h, FindingList& findings) {
  const std::uint64_t n = h.topicCount;
  if (n * h.nameSize > kMax16) {
    findings.Add(CheckIssue::kTableTooLarge, "name table",
                 std::to_string(n) + " slots of " + std::to_string(h.nameSize) + " bytes make " +
                     std::to_string(n * h.nameSize) +
                     " bytes, more than the 65535 the reader loads as one block");
  }
  if (n * kListEntrySize > kMax16) {
    findings.Add(CheckIssue::kTableTooLarge, "topic list",
                 std::to_string(n) + " entries make " + std::to_string(n * kListEntrySize) +
                     " bytes, more than the 65535 the reader loads as one block");
  }
  // Files beyond this cannot be addressed with 16-bit topic index offsets,
  // so they are not portable (this reader computes them in 32 bits).
  if (n > 0 && (n - 1) * kIndexEntrySize > kMax16) {
    findings.Add(CheckIssue::kTableTooLarge, "topic index",
                 "the entry of topic " + std::to_string(n) + " lies " +
                     std::to_string((n - 1) * kIndexEntrySize) +
                     " bytes into the index, past 65535: other readers of this format compute "
                     "that offset in 16 bits, so the file is not portable");
  }
}

void CheckTablesInFile(const format::PlayFileHeader& h, std::size_t fileSize,
                       FindingList& findings) {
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
    if (table.end > fileSize) {
      findings.Add(CheckIssue::kTablePastEnd, table.name,
                   "bytes " + std::to_string(table.start) + " to " + std::to_string(table.end) +
                       " pass the end of the file (" + std::to_string(fileSize) + " bytes)");
    }
  }
}

void CheckNameLength(const format::PlayFileView& image, std::uint16_t t, FindingList& findings) {
  const format::PlayFileHeader& h = image.Header();
  if (std::optional<std::span<const std::uint8_t>> slot = image.NameSlot(t);
      slot && h.nameSize >= 1 && (*slot)[0] > h.nameSize - 1) {
    findings.AddAbout(t, CheckIssue::kNameTooLong, "topic " + std::to_string(t),
                      "name length " + std::to_string((*slot)[0]) + " is above nameSize - 1 (" +
                          std::to_string(h.nameSize - 1) + ")");
  }
}

std::string BlockWords(const format::TopicIndexEntry& entry) {
  return "block at offset " + std::to_string(entry.offset) + ", length " +
         std::to_string(entry.length);
}

// The record of the play's facts: one the reader ignores, and topic blocks
// that lie in it (the record or the block is then not what it seems).
void CheckFacts(const format::PlayFileView& image, FindingList& findings) {
  const format::FactsReading facts = image.Reader().Facts();
  if (!facts.recorded) return;
  if (!facts.fault.empty()) {
    findings.Add(CheckIssue::kFactsIgnored, "play's facts",
                 facts.fault +
                     ": the reader ignores the record and heads the topic list as "
                     "for a file without one");
    return;
  }
  const std::uint64_t start = format::TablesEnd(image.Header());
  const std::uint64_t end = start + facts.size;
  for (std::uint32_t t = 1; t <= image.Header().topicCount; ++t) {
    const std::optional<format::TopicIndexEntry> entry =
        image.IndexEntry(static_cast<std::uint16_t>(t));
    if (!entry || !entry->HasText() || entry->offset >= end ||
        std::uint64_t{entry->offset} + entry->length <= start)
      continue;
    findings.AddAbout(static_cast<std::uint16_t>(t), CheckIssue::kBlockInFacts,
                      "topic " + std::to_string(t),
                      BlockWords(*entry) + ": lies in the play's facts (bytes " +
                          std::to_string(start) + " to " + std::to_string(end) + ")");
  }
}

// Loads topic t's text, the block's own, with room for any text; nothing
// when its block cannot be read, with the finding that says why.
std::optional<std::vector<std::uint8_t>> LoadBlockText(const format::PlayFileView& image,
                                                       std::size_t fileSize, std::uint16_t t,
                                                       const format::TopicIndexEntry& entry,
                                                       FindingList& findings) {
  const std::string where = "topic " + std::to_string(t);
  const std::string block = BlockWords(entry);
  std::vector<std::uint8_t> text;
  switch (image.Reader().LoadWholeText(t, text).code) {
    case 0:
      return text;
    case format::kEmptyBlock:
      findings.AddAbout(t, CheckIssue::kEmptyBlock, where,
                        block + ": an empty block holds no text");
      return std::nullopt;
    case format::kFileEndsEarly:
      findings.AddAbout(
          t, CheckIssue::kBlockPastEnd, where,
          block + ": passes the end of the file (" + std::to_string(fileSize) + " bytes)");
      return std::nullopt;
    default:  // the entry was read: nothing else fails on bytes in memory
      return std::nullopt;
  }
}

// Whether the reader loads topic t as `text`, its block's own: the block at
// the end of a buffer of bufferSize bytes, the text decoded in place from
// its front. When not, the findings that say why.
bool CheckLoadedAsTheReaderDoes(const format::PlayFileView& image, std::uint16_t t,
                                const format::TopicIndexEntry& entry,
                                std::span<const std::uint8_t> text, FindingList& findings) {
  const std::uint16_t bufferSize = image.Header().bufferSize;
  const std::string where = "topic " + std::to_string(t);
  const std::string block = BlockWords(entry);
  std::vector<std::uint8_t> buffer(bufferSize);
  std::size_t loaded = 0;
  const platform::Status load = image.Reader().LoadTopic(t, buffer, &loaded);
  bool ok = true;
  if (load.code == format::kBlockAboveBuffer) {
    findings.AddAbout(t, CheckIssue::kBlockAboveBufferSize, where,
                      block + ": longer than bufferSize " + std::to_string(bufferSize));
    ok = false;
  }
  if (text.size() > bufferSize) {
    findings.AddAbout(t, CheckIssue::kDecodedAboveBufferSize, where,
                      "decodes to " + std::to_string(text.size()) +
                          " bytes, more than bufferSize " + std::to_string(bufferSize));
    return false;
  }
  // Room enough for the text, yet loaded in place it comes out otherwise (cut
  // at the buffer's end, kTextPastBuffer, or other bytes): the text overwrote
  // block bytes not yet read.
  if (ok && (loaded != text.size() || !std::equal(text.begin(), text.end(), buffer.begin()))) {
    findings.AddAbout(t, CheckIssue::kBlockOverrun, where,
                      block + ": decoding it in a buffer of " + std::to_string(bufferSize) +
                          " bytes overwrites the block before it is read");
    ok = false;
  }
  return ok;
}

void CheckTopic(const format::PlayFileView& image, std::size_t fileSize, std::uint16_t t,
                TopicFacts& facts, FindingList& findings) {
  CheckNameLength(image, t, findings);
  std::optional<format::TopicIndexEntry> entry = image.IndexEntry(t);
  if (!entry || !entry->HasText()) return;  // a missing index is reported with the tables
  facts.hasText[t - 1] = true;
  const std::optional<std::vector<std::uint8_t>> text =
      LoadBlockText(image, fileSize, t, *entry, findings);
  if (!text) return;
  const bool loaded = CheckLoadedAsTheReaderDoes(image, t, *entry, *text, findings);
  const TextCheck check = CheckTopicText(t, *text, image.Header().windowWidth, findings);
  for (const TextCheck::CrossRef& ref : check.crossRefs)
    facts.references.push_back({t, ref.offset, ref.topic});
  facts.loadable[t - 1] = loaded && check.showable;
}

// Why topic t cannot be shown, or nothing when it can.
std::optional<CheckIssue> TargetProblem(const TopicFacts& facts, std::uint16_t t,
                                        CheckIssue withoutText, CheckIssue unloadable) {
  if (!facts.hasText[t - 1]) return withoutText;
  if (!facts.loadable[t - 1]) return unloadable;
  return std::nullopt;
}

// Topic-list entry k, which names topic t.
void CheckListEntry(const format::PlayFileView& image, std::uint16_t k, std::uint16_t t,
                    TopicFacts& facts, FindingList& findings) {
  const format::PlayFileHeader& h = image.Header();
  const bool offered = k <= h.listCount;
  const std::string where = "topic list entry " + std::to_string(k);
  // About the entry, and so about the list line that gives it.
  auto add = [&](CheckIssue issue, std::string what) {
    CheckFinding& f = findings.Add(issue, where, std::move(what));
    f.listEntry = k;
    if (t >= 1 && t <= h.topicCount) f.topic = t;
  };
  if (t < 1 || t > h.topicCount) {
    add(offered ? CheckIssue::kListEntryOutOfRange : CheckIssue::kUnofferedListEntryOutOfRange,
        "topic " + std::to_string(t) + " is outside 1 to " + std::to_string(h.topicCount) +
            (offered ? "" : " (the entry is not offered)"));
    return;
  }
  if (!offered) return;
  std::optional<std::span<const std::uint8_t>> slot = image.NameSlot(t);
  if (!facts.offered[t - 1u] && slot && h.nameSize >= 2) {
    const std::span<const std::uint8_t> name = format::SlotName(*slot);
    const std::size_t shown = TopicListNameCharacters(h.nameSize);
    if (name.size() > shown) {
      add(CheckIssue::kNameCutInTopicList,
          "the name of topic " + std::to_string(t) + " has " + std::to_string(name.size()) +
              " characters; the topic list's cells show " + std::to_string(shown) +
              ", so the list cuts it to " + QuotedCp437(name.first(shown)));
    }
  }
  facts.offered[t - 1u] = true;
  if (t == format::kNextScenePseudoTopic) {
    if (slot && format::SlotName(*slot).empty())
      add(CheckIssue::kNextSceneWithoutName, "a next-scene entry without its name (topic 400)");
    return;
  }
  if (std::optional<CheckIssue> problem = TargetProblem(
          facts, t, CheckIssue::kListedTopicWithoutText, CheckIssue::kListedTopicUnloadable)) {
    add(*problem,
        "offers topic " + std::to_string(t) +
            (*problem == CheckIssue::kListedTopicWithoutText ? ", which has no text"
                                                             : ", whose text cannot be loaded"));
  }
}

void CheckList(const format::PlayFileView& image, TopicFacts& facts, FindingList& findings) {
  for (std::uint32_t k = 1; k <= image.Header().topicCount; ++k) {
    std::optional<std::uint16_t> t = image.ListEntry(static_cast<std::uint16_t>(k));
    if (!t) return;  // reported with the tables
    CheckListEntry(image, static_cast<std::uint16_t>(k), *t, facts, findings);
  }
}

void CheckCrossRefs(const format::PlayFileHeader& h, const TopicFacts& facts,
                    FindingList& findings) {
  for (const TopicFacts::Reference& ref : facts.references) {
    if (ref.to == 0) continue;  // the topic index
    const std::string where =
        "topic " + std::to_string(ref.from) + ", text offset " + std::to_string(ref.offset);
    if (ref.to > h.topicCount) {
      findings.AddAbout(ref.from, CheckIssue::kCrossRefAboveTopicCount, where,
                        "a cross-reference to topic " + std::to_string(ref.to) +
                            ", above topicCount " + std::to_string(h.topicCount),
                        ref.offset);
      continue;
    }
    if (std::optional<CheckIssue> problem =
            TargetProblem(facts, ref.to, CheckIssue::kCrossRefToTopicWithoutText,
                          CheckIssue::kCrossRefToUnloadableTopic)) {
      findings.AddAbout(ref.from, *problem, where,
                        "a cross-reference to topic " + std::to_string(ref.to) +
                            (*problem == CheckIssue::kCrossRefToTopicWithoutText
                                 ? ", which has no text"
                                 : ", whose text cannot be loaded"),
                        ref.offset);
    }
  }
}

// Under a catalogue name "Next Act/Scene" steps through topics 1 to the
// catalogue's last scene, whatever the topic list offers: every one of them
// must be a scene. Without the next-scene entry on offer nothing steps
// through them, and the last scene does not matter.
void CheckScenes(const format::PlayEntry& row, std::uint16_t n, const TopicFacts& facts,
                 FindingList& findings) {
  if (n < format::kNextScenePseudoTopic || !facts.offered[format::kNextScenePseudoTopic - 1u])
    return;
  const std::string last = std::to_string(row.lastSceneTopic);
  const std::string scenes = std::string(row.fileName) + "'s scenes are topics 1 to " + last +
                             " (the catalogue's last scene)";
  std::vector<std::uint16_t> missing;
  for (std::uint32_t t = 1; t <= row.lastSceneTopic; ++t) {
    if (t > n || !facts.hasText[t - 1]) {
      missing.push_back(static_cast<std::uint16_t>(t));
    } else if (!facts.offered[t - 1]) {
      findings.AddAbout(static_cast<std::uint16_t>(t), CheckIssue::kGlossaryAmongScenes,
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
  findings.AddAbout(
      first <= n ? first : 0, CheckIssue::kSceneWithoutText, "topic " + std::to_string(first),
      scenes + ", but " + which +
          " no text: the next-scene step stops short there, showing \"Unable to display " +
          std::to_string(first) + "\" in place of a scene");
}

void CheckFileName(std::string_view fileName, const format::PlayFileHeader& h,
                   const TopicFacts& facts, FindingList& findings) {
  if (fileName.empty()) return;
  const std::string_view name = platform::BaseName(fileName);
  if (const format::PlayEntry* row = format::FindCatalogueEntry(name)) {
    CheckScenes(*row, h.topicCount, facts, findings);
    return;
  }
  std::string names;
  for (const format::PlayEntry& row : format::PlayCatalogue)
    names += std::string(names.empty() ? "" : ", ") + row.fileName;
  findings.Add(CheckIssue::kNotInCatalogue, "file name",
               "'" + platform::ShownName(name) + "' is none of the catalogue's names (" + names +
                   ", in any letter case), so the main menu does not list it; playreader " +
                   platform::ShownName(fileName) + " reads it");
}

}  // namespace

std::size_t CheckReport::ErrorCount() const {
  return static_cast<std::size_t>(std::count_if(
      findings.begin(), findings.end(), [](const CheckFinding& f) { return !IsWarning(f.issue); }));
}

bool CheckReport::Has(CheckIssue issue) const {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const CheckFinding& f) { return f.issue == issue; });
}

CheckReport CheckPlayFile(std::span<const std::uint8_t> file, std::string_view fileName) {
  CheckReport report;
  const format::PlayFileView image(file);
  report.openStatus = image.Status();
  FindingList findings(report.findings);
  if (!CheckOpened(image, file.size(), findings)) return report;
  const format::PlayFileHeader& h = image.Header();
  CheckHeader(h, findings);
  CheckTableSizes(h, findings);
  CheckTablesInFile(h, file.size(), findings);
  CheckFacts(image, findings);
  TopicFacts facts(h.topicCount);
  for (std::uint32_t t = 1; t <= h.topicCount; ++t)
    CheckTopic(image, file.size(), static_cast<std::uint16_t>(t), facts, findings);
  CheckList(image, facts, findings);
  CheckCrossRefs(h, facts, findings);
  CheckFileName(fileName, h, facts, findings);
  return report;
}

}  // namespace scrtool
