#include "format/play_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "test_support.h"
#include "tools/scr_file/play_file_checker.h"
#include "tools/scr_file/play_file_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kPlay[] = "@list 1 2\n@topic 1 Scene 1\nThe first.\n@topic 2 Scene 2\nThe second.\n";

using testsupport::MustBuild;

format::FactsReading Facts(const Bytes& file) {
  return format::PlayFileView(file).Reader().Facts();
}

// The offset of the record's facts, after "FACT" and their size.
std::size_t FactsAt(const Bytes& file) {
  return format::TablesEnd(format::PlayFileView(file).Header()) + format::kFactsHeadSize;
}

// The facts of a play titled "12345678", 11 bytes, written over with `facts`.
void Rewrite(Bytes& file, const Bytes& facts) {
  std::copy(facts.begin(), facts.end(), file.begin() + static_cast<std::ptrdiff_t>(FactsAt(file)));
}

TEST(PlayFacts, TheRecordIsReadWhereTheFlagSaysAndIgnoredWholeWhenMalformed) {
  const Bytes titled = MustBuild(std::string("@title 12345678\n") + kPlay);
  const std::size_t sizeAt = FactsAt(titled) - 4;
  const struct {
    const char* what;
    std::function<void(Bytes&)> change;
    std::string title;
    std::string fault;  // empty: well formed
  } kCases[] = {
      {"recorded", [](Bytes&) {}, "12345678", ""},
      {"a fact of an unknown key before the title",
       [](Bytes& f) {
         Rewrite(f, {0x7F, 2, 0, 'x', 'y', 1, 3, 0, 'C', 'd', 'e'});
       },
       "Cde", ""},
      {"the title twice",
       [](Bytes& f) {
         Rewrite(f, {1, 2, 0, 'A', 'b', 1, 3, 0, 'C', 'd', 'e'});
       },
       "", "the title is recorded twice"},
      {"an empty title",
       [](Bytes& f) {
         Rewrite(f, {1, 0, 0, 0x7F, 5, 0});
       },
       "", "the title is empty"},
      {"a title longer than the facts", [](Bytes& f) { f[FactsAt(f) + 1] = 9; }, "",
       "the fact of key 1 passes the end of the facts"},
      {"facts one byte longer than their facts", [&](Bytes& f) { scrtool::PutU32(f, sizeAt, 12); },
       "", "a fact's head passes the end of the facts"},
      {"facts past the file's end", [&](Bytes& f) { scrtool::PutU32(f, sizeAt, 0xFFFFFFF0u); }, "",
       "the play's facts pass the end of the file"},
      {"the file cut inside the title", [](Bytes& f) { f.resize(FactsAt(f) + 6); }, "",
       "the play's facts pass the end of the file"},
      {"the file cut inside the record's head", [](Bytes& f) { f.resize(FactsAt(f) - 3); }, "",
       "the file ends before the play's facts"},
      {"not \"FACT\" after the tables", [](Bytes& f) { f[FactsAt(f) - 8] = 'X'; }, "",
       "the bytes after the tables are not \"FACT\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes file = titled;
    c.change(file);
    const format::FactsReading facts = Facts(file);
    EXPECT_TRUE(facts.recorded);
    EXPECT_EQ(facts.facts.title, c.title);
    EXPECT_EQ(facts.fault, c.fault);
    // The check says what the reader ignores, as a warning, and never fails on it.
    const scrtool::CheckReport report = scrtool::CheckPlayFile(file);
    EXPECT_EQ(report.Has(scrtool::CheckIssue::kFactsIgnored), !c.fault.empty());
  }

  // Without the flag there is no record, whatever follows the tables.
  const Bytes untitled = MustBuild(kPlay);
  Bytes unflagged = titled;
  unflagged[format::kFlagsOffset] = 0;
  for (const Bytes& file : {untitled, unflagged}) {
    const format::FactsReading facts = Facts(file);
    EXPECT_FALSE(facts.recorded);
    EXPECT_EQ(facts.facts.title, "");
    EXPECT_EQ(facts.fault, "");
  }
  // The flag on a file without a record: its first block is no record.
  Bytes flagged = untitled;
  flagged[format::kFlagsOffset] = format::kFlagPlayFacts;
  EXPECT_EQ(Facts(flagged).fault, "the bytes after the tables are not \"FACT\"");
}

// A reader that knows nothing of the record reads the same play: the same
// header but for the flag, names, list and texts, and the check finds
// nothing more.
TEST(PlayFacts, AFileWithTheRecordReadsAsTheSamePlayWithout) {
  const Bytes untitled = MustBuild(kPlay);
  const Bytes titled = MustBuild(std::string("@title The Ledger of Gulls\n") + kPlay);
  const format::PlayFileView a(untitled), b(titled);
  EXPECT_TRUE(
      std::equal(untitled.begin(), untitled.begin() + format::kFlagsOffset, titled.begin()));
  EXPECT_EQ(a.Header().flags, 0);
  EXPECT_EQ(b.Header().flags, format::kFlagPlayFacts);
  for (std::uint16_t t = 1; t <= 2; ++t) {
    EXPECT_TRUE(std::ranges::equal(*a.NameSlot(t), *b.NameSlot(t)));
    EXPECT_EQ(*a.ListEntry(t), *b.ListEntry(t));
    std::vector<std::uint8_t> textA, textB;
    ASSERT_TRUE(a.Reader().LoadWholeText(t, textA).Ok());
    ASSERT_TRUE(b.Reader().LoadWholeText(t, textB).Ok());
    EXPECT_EQ(textA, textB);
  }
  EXPECT_EQ(scrtool::CheckPlayFile(titled).findings.size(),
            scrtool::CheckPlayFile(untitled).findings.size());

  // A block laid over the record is found.
  Bytes overlaid = titled;
  const std::size_t entry = format::IndexEntryOffset(b.Header(), 1);
  scrtool::PutU32(overlaid, entry, format::TablesEnd(b.Header()) + 4);
  EXPECT_TRUE(scrtool::CheckPlayFile(overlaid).Has(scrtool::CheckIssue::kBlockInFacts));
}

}  // namespace
