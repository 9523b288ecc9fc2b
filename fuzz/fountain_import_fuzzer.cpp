// libFuzzer target: any bytes as a Fountain script, imported into a play
// file by scrtool's importer. The first byte (when there is one) picks the
// options: bits 0-1 the window width (20, 40, 54 or 80), bit 2 the notes
// kept, bit 3 the characters code page 437 lacks replaced; the rest is the
// script.
//
// Besides the sanitizers, the target checks what the importer promises: a
// failure says why; a success is a play file the checker passes, whose text
// topics are 1 to K with the next-scene entry at 400, where every text lays
// out within the viewer's 49 pages and holds no more cross-references than
// the reader can select, and whose summary counts what the file holds. A
// broken check prints what broke and aborts, which libFuzzer reports as a
// crash.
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

void CheckImported(const std::vector<std::uint8_t>& file, const scrtool::ImportOptions& options,
                   const scrtool::ImportSummary& summary) {
  const scrtool::CheckReport report = scrtool::CheckPlayFile(file);
  if (!report.Passed()) {
    std::string findings;
    for (const scrtool::CheckFinding& f : report.findings)
      if (!scrtool::IsWarning(f.issue)) findings += "\n  " + scrtool::FormatCheckFinding(f);
    Fail("the imported play file does not pass the checker", findings);
  }

  const format::PlayFileView view(file);
  const format::PlayFileHeader& header = view.Header();
  Check(header.windowWidth == options.windowWidth, "the file's window width is the one asked for");
  Check(header.topicCount >= format::kNextScenePseudoTopic, "the file reaches topic 400",
        std::to_string(header.topicCount) + " topics");

  int withText = 0, pages = 0, lastTextTopic = 0;
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t t32 = 1; t32 <= header.topicCount; ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    const std::optional<format::TopicIndexEntry> entry = view.IndexEntry(t);
    Check(entry.has_value(), "every index entry is in the file", TopicWhere(t));
    if (t == format::kNextScenePseudoTopic) {
      Check(!entry->HasText(), "the next-scene entry has no text");
      continue;
    }
    if (!entry->HasText()) {
      // Only the gap between the script's text and the next-scene entry.
      Check(t > lastTextTopic && t < format::kNextScenePseudoTopic,
            "the text topics run from 1 without a gap, the extras from 401 likewise",
            TopicWhere(t) + " has no text");
      continue;
    }
    if (t < format::kNextScenePseudoTopic) {
      Check(t == lastTextTopic + 1, "the text topics run from 1 without a gap", TopicWhere(t));
      lastTextTopic = t;
    }
    ++withText;
    const std::optional<std::span<const std::uint8_t>> block = view.Block(*entry);
    Check(block.has_value(), "every block is in the file", TopicWhere(t));
    const std::vector<std::uint8_t> text = format::DecodeBlock(*block, header.charTable);
    format::TopicLayout layout{};
    const format::LayoutEnd end = format::LayOutTopic(text, {header.windowWidth, kViewerHeight},
                                                      {7, 11, {14, 14, 14}}, layout);
    Check(end.reason != format::LayoutStop::kPagesFull, "every text fits the viewer's 49 pages",
          TopicWhere(t));
    Check(end.reason == format::LayoutStop::kEndCode, "every text ends at its end code",
          TopicWhere(t));
    const int refs = CountCrossRefs(text);
    Check(refs <= format::kMaxCrossRefs,
          "every text has no more cross-references than the reader can select",
          TopicWhere(t) + " has " + std::to_string(refs));
    pages += layout.pageCount;
  }

  Check(summary.topics > 0, "the summary counts at least one topic");
  Check(summary.topics == withText, "the summary counts the topics with a text",
        std::to_string(summary.topics) + " in the summary, " + std::to_string(withText) +
            " in the file");
  Check(
      summary.pages == pages, "the summary counts the pages the texts fill",
      std::to_string(summary.pages) + " in the summary, " + std::to_string(pages) + " in the file");
  Check(summary.scenes >= 0 && summary.scenes <= lastTextTopic,
        "the scenes are no more than the text topics");
  Check(summary.characters >= 0 &&
            withText >= lastTextTopic + summary.characters + (summary.characters > 0 ? 1 : 0),
        "each character has a topic, and their list one, beside the text");
  Check(options.replaceMissing || summary.replaced == 0,
        "characters are replaced only when asked for");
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
    CheckImported(file, options, summary);
  } else {
    Check(!errors.empty(), "a failed import says why");
    for (const scrtool::Diagnostic& e : errors) Check(!e.reason.empty(), "every error has words");
  }
  return 0;
}
