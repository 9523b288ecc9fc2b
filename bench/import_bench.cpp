// Benchmarks of scrtool's Fountain import, the whole of it as `scrtool
// import` runs it: reading the script, laying out its topics, writing the
// play file, on a script of bench/bench_script.h.
//
// BM_ImportScenes/S: S scenes of a dozen speeches each, one topic a scene.
// BM_ImportLongScenes/P: three scenes so long that each is cut into about P
// parts, up to some 330 topics in all. Both fit the time to the script's
// size (N = its bytes): the import should be linear in it, however the text
// is divided.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_script.h"
#include "format/play_file_format.h"
#include "tools/fountain/fountain_import.h"
#include "tools/scr_file/play_definition.h"

namespace {

// The script imported once before timing: that it imports, and into how many
// text topics (topics 1 to 399 with a text).
int TextTopics(const std::string& script, benchmark::State& state) {
  scrtool::PlayDefinition play;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  if (!scrtool::ImportFountain(script, {}, play, summary, errors)) {
    state.SkipWithError(errors.empty() ? "the script does not import" : errors[0].reason.c_str());
    return 0;
  }
  int topics = 0;
  for (std::size_t t = 0; t < play.topics.size() && t + 1 < format::kNextScenePseudoTopic; ++t)
    if (play.topics[t].hasText) ++topics;
  return topics;
}

// Times the whole import of `script`. `per` names the counter of the time
// each of `units` takes: a rate of units per second, inverted.
void TimeImport(benchmark::State& state, const std::string& script, int scenes, const char* per,
                int units) {
  std::vector<std::uint8_t> file;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  for (auto _ : state) {
    errors.clear();
    if (!scrtool::ImportFountainFile(script, "bench.fountain", {}, file, summary, errors)) {
      state.SkipWithError("the import failed");
      return;
    }
    benchmark::DoNotOptimize(file.data());
    benchmark::ClobberMemory();
  }
  if (summary.scenes != scenes) {
    state.SkipWithError("the import did not make one scene of each heading");
    return;
  }
  const auto iterations = static_cast<std::int64_t>(state.iterations());
  state.SetBytesProcessed(iterations * static_cast<std::int64_t>(script.size()));
  state.SetComplexityN(static_cast<std::int64_t>(script.size()));
  state.counters[per] =
      benchmark::Counter(static_cast<double>(iterations) * units,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["script_bytes"] = static_cast<double>(script.size());
}

void BM_ImportScenes(benchmark::State& state) {
  const int scenes = static_cast<int>(state.range(0));
  const std::string script = bench::MakeScript(scenes, 12);
  const int parts = TextTopics(script, state);
  if (parts == 0) return;
  if (parts != scenes) {
    state.SkipWithError("a scene did not fit one topic");
    return;
  }
  TimeImport(state, script, scenes, "per_scene", scenes);
}
BENCHMARK(BM_ImportScenes)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(390)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Three scenes cut into about P parts each: a part holds some 180 speeches.
void BM_ImportLongScenes(benchmark::State& state) {
  constexpr int kScenes = 3;
  const int wanted = static_cast<int>(state.range(0));
  const std::string script = bench::MakeScript(kScenes, 180 * wanted);
  const int parts = TextTopics(script, state);
  if (parts == 0) return;
  if (parts < kScenes * 2) {
    state.SkipWithError("the scenes were not cut into parts");
    return;
  }
  state.counters["parts"] = parts;
  TimeImport(state, script, kScenes, "per_part", parts);
}
BENCHMARK(BM_ImportLongScenes)
    ->Arg(2)
    ->Arg(8)
    ->Arg(32)
    ->Arg(110)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
