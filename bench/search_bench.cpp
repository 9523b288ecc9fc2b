// Benchmarks of a search over a whole play, beside the time to decode it:
// a play of about 1 MB of decoded text (generated, the same every run)
// written by scrtool's writer, then
//   BM_DecodeWholePlay   every topic decoded once, as the reader loads it;
//   BM_SearchAbsentWord  every topic decoded, made searchable and searched
//                        for a word it does not hold, as the reader would;
//   BM_ListCommonWord    the same, listing the hits of a common word
//                        (FindAll, at most 500 a topic, and the count);
//   BM_HitListCommonWord the hit list the reader shows for the common word
//                        after '/' in the topic list (playfile::FindListedHits,
//                        a new search each time: the play file read from
//                        memory, its topics loaded, every hit found and
//                        counted, the rows of the first 500 made).
// The counter vs_decode is a search's time over that of one decode of the
// whole play, the decode timed again beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/known_hits.h"
#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/text_search.h"
#include "format/topic_text_decoder.h"
#include "platform/file_system.h"
#include "playfile/hit_list.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tools/scr_file/play_file_writer.h"
#include "tui/screen_service.h"

namespace {

namespace fm = format;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPlayTextBytes = 1'000'000;
constexpr std::size_t kTopicTextBytes = 40'000;
constexpr std::string_view kCommonWord = "tovin";
// No generated word holds an x.
constexpr std::string_view kAbsentWord = "morvex";
constexpr std::size_t kListLimit = 500;

// Words of our own, made of these syllables; every eighth word is the common one.
constexpr std::string_view kSyllables[] = {"bra", "quin", "mor", "tel", "vash", "ory", "lum",
                                           "pen", "dra",  "sil", "fen", "wick", "hal", "or",
                                           "nim", "ret",  "gal", "us",  "cob",  "ten"};
constexpr std::string_view kSpeakers[] = {"ORVELL", "MIRRA", "TAVISH", "BELLAMOND", "QUIN"};

struct Generator {
  std::uint32_t state = 12345;
  std::uint32_t Next(std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  }
};

void Append(Bytes& text, std::string_view s) { text.insert(text.end(), s.begin(), s.end()); }

// One scene of about kTopicTextBytes: speeches in lines of up to 64
// characters, a stage direction in an emphasis colour now and then, a
// glossary cross-reference here and there, a page break every 40 lines.
Bytes MakeScene(Generator& g) {
  Bytes text;
  int lines = 0;
  while (text.size() < kTopicTextBytes) {
    std::size_t lineStart = text.size();
    Append(text, kSpeakers[g.Next(5)]);
    Append(text, "    ");
    const std::uint32_t words = 8 + g.Next(30);
    for (std::uint32_t w = 0; w < words; ++w) {
      const bool crossRef = g.Next(60) == 0;
      if (crossRef)
        text.insert(text.end(), {fm::kCrossRefStart, 2, 0, fm::kCrossRefSwitch});
      else if (g.Next(90) == 0)
        text.push_back(fm::kEmphasis1);
      if (g.Next(8) == 0) {
        Append(text, kCommonWord);
      } else {
        const std::uint32_t syllables = 1 + g.Next(3);
        for (std::uint32_t s = 0; s < syllables; ++s) Append(text, kSyllables[g.Next(20)]);
      }
      if (crossRef) text.push_back(fm::kCrossRefSwitch);
      if (text.size() - lineStart > 64) {
        text.push_back(fm::kLineEnd);
        if (++lines % 40 == 0) text.push_back(fm::kPageBreak);
        lineStart = text.size();
        Append(text, "          ");
      } else {
        text.push_back(w + 1 == words ? '.' : ' ');
      }
    }
    text.push_back(fm::kLineEnd);
    ++lines;
  }
  text.push_back(fm::kEndOfText);
  return text;
}

// The play file, and each topic's block as the reader reads it.
struct Play {
  Bytes file;
  std::vector<std::span<const std::uint8_t>> blocks;
  std::size_t textBytes = 0;
  std::uint16_t bufferSize = 0;
  fm::PlayFileHeader header{};
  bool ok = false;
};

const Play& ThePlay() {
  static const Play play = [] {
    Play p;
    scrtool::PlayDefinition def;
    Generator g;
    for (int t = 1; p.textBytes < kPlayTextBytes; ++t) {
      Bytes text = MakeScene(g);
      p.textBytes += text.size();
      def.topics.push_back({"Scene " + std::to_string(t), true, std::move(text), t});
    }
    def.nameSize = 10;
    def.listCount = static_cast<std::uint16_t>(def.topics.size());
    for (std::size_t t = 1; t <= def.topics.size(); ++t)
      def.topicList.push_back(static_cast<std::uint16_t>(t));
    std::vector<scrtool::Diagnostic> errors;
    if (!scrtool::WritePlayFile(def, "bench", p.file, errors)) {
      for (const scrtool::Diagnostic& e : errors)
        std::fprintf(stderr, "%s\n", scrtool::FormatDiagnostic(e).c_str());
      return p;
    }
    const fm::PlayFileView view(p.file);
    p.header = view.Header();
    p.bufferSize = p.header.bufferSize;
    // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
    for (std::uint32_t t32 = 1; t32 <= p.header.topicCount; ++t32) {
      const auto t = static_cast<std::uint16_t>(t32);
      const auto entry = view.IndexEntry(t);
      const auto block = entry ? view.Block(*entry) : std::nullopt;
      if (!block) return p;
      p.blocks.push_back(*block);
    }
    p.ok = true;
    return p;
  }();
  return play;
}

// Decodes a block into a buffer of the reader's size; the text's bytes.
std::span<const std::uint8_t> Decode(const Play& play, std::span<const std::uint8_t> block,
                                     Bytes& buffer) {
  const fm::DecodeResult r =
      fm::DecodeTopicText(play.header.charTable.data(), static_cast<std::uint16_t>(block.size()),
                          block.data(), buffer.data(), buffer.size());
  return std::span<const std::uint8_t>(buffer.data(), r.written);
}

double SecondsToDecodeWholePlay(const Play& play) {
  Bytes buffer(play.bufferSize);
  std::vector<double> times;
  for (int run = 0; run < 31; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& block : play.blocks) benchmark::DoNotOptimize(Decode(play, block, buffer));
    benchmark::ClobberMemory();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 15, times.end());
  return times[15];
}

// The text searched a second, and a search's time over one decode's.
void Counters(benchmark::State& state, const Play& play, double seconds) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(play.textBytes));
  state.counters["topics"] = static_cast<double>(play.blocks.size());
  if (seconds > 0 && state.iterations() > 0)
    state.counters["vs_decode"] =
        seconds / static_cast<double>(state.iterations()) / SecondsToDecodeWholePlay(play);
}

void BM_DecodeWholePlay(benchmark::State& state) {
  const Play& play = ThePlay();
  if (!play.ok) return state.SkipWithError("the play could not be written");
  Bytes buffer(play.bufferSize);
  std::size_t decoded = 0;
  for (auto _ : state) {
    decoded = 0;
    for (const auto& block : play.blocks) decoded += Decode(play, block, buffer).size();
    benchmark::DoNotOptimize(decoded);
    benchmark::ClobberMemory();
  }
  // The writer may end a block with one filler code after the end code.
  if (decoded < play.textBytes || decoded > play.textBytes + play.blocks.size())
    state.SkipWithError("the decoded text differs in length");
  Counters(state, play, 0);
}
BENCHMARK(BM_DecodeWholePlay)->Unit(benchmark::kMillisecond);

// What the reader would do to search every topic: load it, make it
// searchable, then find the first hit (absent) or list the hits (common).
template <bool kList>
void SearchWholePlay(benchmark::State& state, std::string_view word) {
  const Play& play = ThePlay();
  if (!play.ok) return state.SkipWithError("the play could not be written");
  const fm::SearchPattern pattern(word);
  Bytes buffer(play.bufferSize);
  std::vector<fm::TextMatch> matches;
  std::size_t hits = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    hits = 0;
    for (const auto& block : play.blocks) {
      const fm::SearchableText text(Decode(play, block, buffer));
      if constexpr (kList) {
        matches.clear();
        hits += text.FindAll(pattern, kListLimit, matches);
      } else {
        hits += text.FindNext(pattern).has_value() ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::ClobberMemory();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (kList == (hits == 0)) state.SkipWithError(kList ? "no hit of the common word" : "a hit");
  state.counters["hits"] = static_cast<double>(hits);
  Counters(state, play, seconds);
}

void BM_SearchAbsentWord(benchmark::State& state) { SearchWholePlay<false>(state, kAbsentWord); }
BENCHMARK(BM_SearchAbsentWord)->Unit(benchmark::kMillisecond);

void BM_ListCommonWord(benchmark::State& state) { SearchWholePlay<true>(state, kCommonWord); }
BENCHMARK(BM_ListCommonWord)->Unit(benchmark::kMillisecond);

// What the reader does between Enter at the topic list's prompt and the list
// on the screen, over the play opened from memory as the reader opens a file.
void BM_HitListCommonWord(benchmark::State& state) {
  const Play& play = ThePlay();
  if (!play.ok) return state.SkipWithError("the play could not be written");
  playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(play.file));
  if (!opened.playFile) return state.SkipWithError("the play could not be opened");
  const playfile::PlayFile& file = *opened.playFile;
  const playfile::ViewerSession session(file.header, playfile::kReaderPlayWindow, {},
                                        tui::kDefaultFrameChars);
  std::size_t hits = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fm::KnownHits known{fm::SearchPattern(kCommonWord)};
    const playfile::ListedHits listed = playfile::FindListedHits(file, session, known);
    hits = listed.hits.total;
    benchmark::DoNotOptimize(listed.rows.data());
    benchmark::ClobberMemory();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (hits == 0) state.SkipWithError("no hit of the common word");
  state.counters["hits"] = static_cast<double>(hits);
  Counters(state, play, seconds);
}
BENCHMARK(BM_HitListCommonWord)->Unit(benchmark::kMillisecond);

}  // namespace
