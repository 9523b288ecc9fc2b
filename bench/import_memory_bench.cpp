// The memory scrtool's Fountain import takes, in bytes of its peak for each
// byte of script: the largest number of bytes the import holds at once on
// the heap (operator new's blocks, as malloc_usable_size counts them,
// beyond those held before it began), over the script's size. The script
// itself, which the caller holds, is not counted: `scrtool import` takes it
// and the import together, one byte of script more than the figure.
//
// The scripts are those that cost the most for their size, and one as
// people write them: blank lines, page breaks, many short paragraphs, one
// long line, a speech of short lines, and bench/bench_script.h's scenes.
// Each is imported once to be measured, then timed as the other benchmarks
// are. A program of its own: the counting allocator below takes every
// allocation of the program.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_script.h"
#include "tools/fountain/fountain_import.h"

namespace {

bool counting = false;
long long heldBytes = 0, peakBytes = 0;  // since the counting began

void* Take(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (counting) {
    heldBytes += static_cast<long long>(malloc_usable_size(block));
    peakBytes = std::max(peakBytes, heldBytes);
  }
  return block;
}

void Give(void* block) noexcept {
  if (block == nullptr) return;
  if (counting) heldBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Repeated(std::string head, std::string_view unit, std::size_t size) {
  while (head.size() + unit.size() <= size) head += unit;
  return head;
}

// The peak of one import of `script`, in bytes; 0 when it threw.
long long PeakOf(const std::string& script) {
  std::vector<std::uint8_t> file;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  heldBytes = peakBytes = 0;
  counting = true;
  scrtool::ImportFountainFile(script, "bench.fountain", {}, file, summary, errors);
  counting = false;
  return peakBytes;
}

void MeasureImport(benchmark::State& state, const std::string& script) {
  const long long peak = PeakOf(script);
  std::vector<std::uint8_t> file;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  bool imported = false;
  for (auto _ : state) {
    errors.clear();
    imported = scrtool::ImportFountainFile(script, "bench.fountain", {}, file, summary, errors);
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
  state.counters["script_bytes"] = static_cast<double>(script.size());
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(script.size());
  state.counters["imported"] = imported ? 1 : 0;  // 0: refused, the text too long for a play
}

void BM_ImportMemoryBlankLines(benchmark::State& state) {
  MeasureImport(state, Repeated("INT. A - DAY\n\nHi.\n", "\n", state.range(0) * kMiB));
}
void BM_ImportMemoryPageBreaks(benchmark::State& state) {
  MeasureImport(state, Repeated("INT. A - DAY\n\nHi.\n", "===\n", state.range(0) * kMiB));
}
void BM_ImportMemoryShortParagraphs(benchmark::State& state) {
  MeasureImport(state, Repeated("INT. A - DAY\n\n", "a\n\n", state.range(0) * kMiB));
}
void BM_ImportMemoryOneLongLine(benchmark::State& state) {
  MeasureImport(state, Repeated("INT. A - DAY\n\n", "word ", state.range(0) * kMiB) + "\n");
}
void BM_ImportMemoryShortSpeechLines(benchmark::State& state) {
  MeasureImport(state, Repeated("INT. A - DAY\n\nMARY\n", "b\n", state.range(0) * kMiB));
}
// Three long scenes of about 1, 4 and 8 MB in all.
void BM_ImportMemoryScenes(benchmark::State& state) {
  MeasureImport(state, bench::MakeScript(3, static_cast<int>(state.range(0))));
}

BENCHMARK(BM_ImportMemoryBlankLines)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMemoryPageBreaks)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMemoryShortParagraphs)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMemoryOneLongLine)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMemoryShortSpeechLines)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMemoryScenes)->Arg(2000)->Arg(7000)->Arg(14000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
