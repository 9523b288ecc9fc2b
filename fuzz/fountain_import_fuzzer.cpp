// libFuzzer target: any bytes as a Fountain script, imported into a play
// file by scrtool's importer. The first byte (when there is one) picks the
// options: bits 0-1 the window width (20, 40, 54 or 80), bit 2 the notes
// kept, bit 3 the characters code page 437 lacks replaced; the rest is the
// script.
//
// Besides the sanitizers, the target checks what the importer promises: a
// failure says why; a success is a play file the checker passes, whose text
// topics are 1 to K with the next-scene entry at 400 and whose summary
// counts the topics it holds. On a sample of the inputs
// (fuzz/deep_check_sample.h) it checks the rest, which lays out every text
// again: every text fits the viewer's 49 pages and holds no more
// cross-references than the reader can select, and the summary's pages are
// the pages the texts fill. A broken check prints what broke and aborts,
// which libFuzzer reports as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/topic_layout.h"
#include "format/topic_text_walker.h"
#include "fuzz/deep_check_sample.h"
#include "tools/fountain/fountain_import.h"
#include "tools/scr_file/play_file_checker.h"

namespace {

// The rows of the viewer window every play is read in: the whole screen.
constexpr std::uint8_t kViewerHeight = 25;
constexpr int kWidths[] = {20, 40, 54, 80};

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fountain_import_fuzzer: check failed: %s%s%s\n", what,
               detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

void Check(bool ok, const char* what, const std::string& detail = {}) {
  if (!ok) Fail(what, detail);
}

std::string TopicWhere(std::uint16_t t) { return "topic " + std::to_string(t); }

// The cross-references of a text up to its end code, as the layout reads them.
int CountCrossRefs(std::span<const std::uint8_t> text) {
  format::TopicTextWalker walker(text);
  format::TextEvent event{};
  int count = 0;
  while (walker.Next(event))
    if (event.kind == format::TextEventKind::kCrossRef) ++count;
  return count;
}

// What the import's index and summary say, read from the index alone.
struct IndexCounts {
  int withText = 0;
  int lastTextTopic = 0;
};

IndexCounts CheckIndex(const format::PlayFileView& view, const scrtool::ImportOptions& options) {
  const format::PlayFileHeader& header = view.Header();
  Check(header.windowWidth == options.windowWidth, "the file's window width is the one asked for");
  Check(header.topicCount >= format::kNextScenePseudoTopic, "the file reaches topic 400",
        std::to_string(header.topicCount) + " topics");
  IndexCounts counts;
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t t32 = 1; t32 <= header.topicCount; ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    const std::optional<format::TopicIndexEntry> entry = view.IndexEntry(t);
    if (!entry) Fail("every index entry is in the file", TopicWhere(t));
    if (t == format::kNextScenePseudoTopic) {
      Check(!entry->HasText(), "the next-scene entry has no text");
      continue;
    }
    if (!entry->HasText()) {
      // Only the gap between the script's text and the next-scene entry.
      if (t <= counts.lastTextTopic || t >= format::kNextScenePseudoTopic)
        Fail("the text topics run from 1 without a gap, the extras from 401 likewise",
             TopicWhere(t) + " has no text");
      continue;
    }
    if (t < format::kNextScenePseudoTopic) {
      if (t != counts.lastTextTopic + 1)
        Fail("the text topics run from 1 without a gap", TopicWhere(t));
      counts.lastTextTopic = t;
    }
    ++counts.withText;
  }
  return counts;
}

// The pages the texts fill, each text laid out in the viewer's window.
int CheckTexts(const format::PlayFileView& view) {
  const format::PlayFileHeader& header = view.Header();
  int pages = 0;
  for (std::uint32_t t32 = 1; t32 <= header.topicCount; ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    const std::optional<format::TopicIndexEntry> entry = view.IndexEntry(t);
    if (!entry || !entry->HasText()) continue;
    const std::optional<std::span<const std::uint8_t>> block = view.Block(*entry);
    if (!block) Fail("every block is in the file", TopicWhere(t));
    const std::vector<std::uint8_t> text = format::DecodeBlock(*block, header.charTable);
    format::TopicLayout layout{};
    const format::LayoutEnd end = format::LayOutTopic(text, {header.windowWidth, kViewerHeight},
                                                      {7, 11, {14, 14, 14}}, layout);
    if (end.reason == format::LayoutStop::kPagesFull)
      Fail("every text fits the viewer's 49 pages", TopicWhere(t));
    if (end.reason != format::LayoutStop::kEndCode)
      Fail("every text ends at its end code", TopicWhere(t));
    const int refs = CountCrossRefs(text);
    if (refs > format::kMaxCrossRefs)
      Fail("every text has no more cross-references than the reader can select",
           TopicWhere(t) + " has " + std::to_string(refs));
    pages += layout.pageCount;
  }
  return pages;
}

// A fresh import passes the checker, and the topic list cuts none of its
// names.
void CheckPassesChecker(const std::vector<std::uint8_t>& file) {
  const scrtool::CheckReport report = scrtool::CheckPlayFile(file);
  std::string findings;
  for (const scrtool::CheckFinding& f : report.findings)
    if (!scrtool::IsWarning(f.issue) || f.issue == scrtool::CheckIssue::kNameCutInTopicList)
      findings += "\n  " + scrtool::FormatCheckFinding(f);
  if (!findings.empty())
    Fail("the imported play file passes the checker, every name whole in the topic list", findings);
}

void CheckImported(const std::vector<std::uint8_t>& file, const scrtool::ImportOptions& options,
                   const scrtool::ImportSummary& summary, bool deep) {
  const format::PlayFileView view(file);
  const IndexCounts counts = CheckIndex(view, options);
  Check(summary.topics > 0, "the summary counts at least one topic");
  if (summary.topics != counts.withText)
    Fail("the summary counts the topics with a text",
         std::to_string(summary.topics) + " in the summary, " + std::to_string(counts.withText) +
             " in the file");
  Check(summary.scenes >= 0 && summary.scenes <= counts.lastTextTopic,
        "the scenes are no more than the text topics");
  Check(summary.characters >= 0 && counts.withText >= counts.lastTextTopic + summary.characters +
                                                          (summary.characters > 0 ? 1 : 0),
        "each character has a topic, and their list one, beside the text");
  Check(options.replaceMissing || summary.replaced == 0,
        "characters are replaced only when asked for");
  // The import does not check what it writes: this is where every file it
  // makes meets the checker.
  CheckPassesChecker(file);
  if (!deep) return;

  const int pages = CheckTexts(view);
  if (summary.pages != pages)
    Fail("the summary counts the pages the texts fill", std::to_string(summary.pages) +
                                                            " in the summary, " +
                                                            std::to_string(pages) + " in the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scrtool::ImportOptions options;
  std::string_view script;
  if (size > 0) {
    const std::uint8_t pick = data[0];
    options.windowWidth = kWidths[pick & 3];
    options.keepNotes = (pick & 4) != 0;
    options.replaceMissing = (pick & 8) != 0;
    script = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  }

  std::vector<std::uint8_t> file;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  if (scrtool::ImportFountainFile(script, "fuzz.fountain", options, file, summary, errors)) {
    Check(errors.empty(), "a successful import reports no error",
          errors.empty() ? "" : scrtool::FormatDiagnostic(errors[0]));
    CheckImported(file, options, summary, fuzz::DeepCheckInput(data, size));
  } else {
    Check(!errors.empty(), "a failed import says why");
    for (const scrtool::Diagnostic& e : errors) Check(!e.reason.empty(), "every error has words");
  }
  return 0;
}
