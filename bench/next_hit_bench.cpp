// Benchmarks of `n` in the viewer after a first search, over a play of the
// format's most topics (10,923, each a short speech; generated, the same
// every run), opened from memory as the reader opens a file:
//   BM_NextWithoutHit  a word the play does not hold;
//   BM_NextWithOneHit  a word only one topic, in the middle, holds;
//   BM_CountOfOneHit   the count the bottom line shows after such a press
//                      ("1 of 1", playfile::HitRankOf), every topic known.
// Each iteration is one press of `n` (playfile::SearchPlay from the last
// hit), the first search (and count) made before the timing starts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/play_file_format.h"
#include "platform/file_system.h"
#include "playfile/play_file.h"
#include "playfile/play_search.h"
#include "playfile/viewer_session.h"
#include "tools/scr_file/play_file_writer.h"
#include "tui/screen_service.h"

namespace {

constexpr int kTopics = 10923;
constexpr int kTopicWithTheWord = kTopics / 2;
constexpr std::string_view kOnlyWord = "quillon";
// No topic holds an x.
constexpr std::string_view kAbsentWord = "morvex";

std::vector<std::uint8_t> Text(int topic) {
  std::string text =
      "HALLOR    The lamp is lit, and the road runs down to the quay.\r"
      "          (She turns.) ";
  text += topic == kTopicWithTheWord ? std::string(kOnlyWord) : "Tide";
  text += " comes in at nine.\r";
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(format::kEndOfText);
  return bytes;
}

// The play file's bytes; empty when the writer refused it.
const std::vector<std::uint8_t>& ManyTopicsFile() {
  static const std::vector<std::uint8_t> file = [] {
    scrtool::PlayDefinition def;
    def.nameSize = 5;
    def.listCount = 1;
    for (int t = 1; t <= kTopics; ++t) {
      def.topics.push_back({"T" + std::to_string(t % 1000), true, Text(t), t});
      def.topicList.push_back(static_cast<std::uint16_t>(t));
    }
    std::vector<std::uint8_t> bytes;
    std::vector<scrtool::Diagnostic> errors;
    if (!scrtool::WritePlayFile(def, "bench", bytes, errors))
      for (const scrtool::Diagnostic& e : errors)
        std::fprintf(stderr, "%s\n", scrtool::FormatDiagnostic(e).c_str());
    return bytes;
  }();
  return file;
}

// The play opened and a first search for `word` made; then each iteration
// presses n, or (`count`) counts the hit the first search found.
void PressNext(benchmark::State& state, std::string_view word, bool hit, bool count = false) {
  const std::vector<std::uint8_t>& file = ManyTopicsFile();
  playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(file));
  if (file.empty() || !opened.playFile) return state.SkipWithError("the play could not be made");
  const playfile::PlayFile& play = *opened.playFile;
  playfile::ViewerSession session(play.header, playfile::kReaderPlayWindow, {},
                                  tui::kDefaultFrameChars);
  session.search.Begin(std::string(word));
  const playfile::SearchStart top{1, 0};
  const auto forward = playfile::SearchDirection::kForward;
  const playfile::SearchStep first = playfile::SearchPlay(play, session, top, forward);
  if (first.hit.has_value() != hit)
    return state.SkipWithError("the first search found what it should not");
  if (count) {
    const playfile::HitRank rank = HitRankOf(play, session, session.search.hits, *first.hit);
    if (rank.position != 1 || rank.total != 1) return state.SkipWithError("not 1 of 1");
    for (auto _ : state)
      benchmark::DoNotOptimize(HitRankOf(play, session, session.search.hits, *first.hit));
  } else {
    for (auto _ : state)
      benchmark::DoNotOptimize(playfile::SearchPlay(play, session, top, forward));
  }
  state.counters["topics"] = kTopics;
}

void BM_NextWithoutHit(benchmark::State& state) { PressNext(state, kAbsentWord, false); }
BENCHMARK(BM_NextWithoutHit)->Unit(benchmark::kMicrosecond);

void BM_NextWithOneHit(benchmark::State& state) { PressNext(state, kOnlyWord, true); }
BENCHMARK(BM_NextWithOneHit)->Unit(benchmark::kMicrosecond);

void BM_CountOfOneHit(benchmark::State& state) { PressNext(state, kOnlyWord, true, true); }
BENCHMARK(BM_CountOfOneHit)->Unit(benchmark::kMicrosecond);

}  // namespace
