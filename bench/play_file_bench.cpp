// Benchmarks of the play file's hot paths: decoding a topic block, laying out
// the largest topic a play file can hold, and drawing one page of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/play_file_format.h"
#include "format/topic_layout.h"
#include "format/topic_text_decoder.h"
#include "platform/headless_console.h"
#include "platform/memory_service.h"
#include "playfile/page_drawing.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tools/scr_file/play_file_writer.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace {

namespace pf = playfile;
namespace fm = format;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kProse =
    "MERRIN   Light the wick and mind the draught, the mere is up tonight and the "
    "causeway stones are wet. (He turns the lamp in his hands.) Nobody buys a lantern "
    "in a thaw. TAMSIN   Then nobody will see the road home, father. (She laughs, "
    "and sets the glass down on the bench by the window.) ";

void AddCrossRef(Bytes& text, std::uint16_t topic, std::string_view words) {
  text.insert(text.end(), {fm::kCrossRefStart, static_cast<std::uint8_t>(topic & 0xFF),
                           static_cast<std::uint8_t>(topic >> 8), fm::kCrossRefSwitch});
  text.insert(text.end(), words.begin(), words.end());
  text.push_back(fm::kCrossRefSwitch);
}

// A scene-like text of about `size` bytes: prose in lines of up to 70
// characters, a glossary cross-reference in every fifth line, a heading in an
// emphasis colour now and then, and a few characters outside any table
// (accented letters, CP437 0x82 and 0x8A), ended by the end code.
Bytes MakeSceneText(std::size_t size) {
  Bytes text;
  std::size_t at = 0;
  for (int line = 0; text.size() + 80 < size; ++line) {
    if (line % 40 == 0) {
      text.push_back(fm::kEmphasis1);
      for (char c : std::string_view("SCENE")) text.push_back(static_cast<std::uint8_t>(c));
      text.push_back(fm::kEmphasis1);
      text.push_back(fm::kLineEnd);
    }
    if (line % 5 == 2) AddCrossRef(text, static_cast<std::uint16_t>(13 + line % 19), "causeway");
    std::size_t length = 50 + static_cast<std::size_t>(line * 7) % 21;
    for (std::size_t i = 0; i < length; ++i, ++at)
      text.push_back(static_cast<std::uint8_t>(kProse[at % kProse.size()]));
    if (line % 9 == 4) text.push_back(0x82);
    if (line % 13 == 6) text.push_back(0x8A);
    text.push_back(fm::kLineEnd);
  }
  text.push_back(fm::kEndOfText);
  return text;
}

// Throughput of DecodeTopicText in decoded bytes per second, over a block of
// the given text size (the last is near the largest block a file can hold).
void BM_DecodeTopicText(benchmark::State& state) {
  const Bytes text = MakeSceneText(static_cast<std::size_t>(state.range(0)));
  // The character table and the block as scrtool writes them.
  scrtool::PlayDefinition play;
  play.topics.push_back({"Scene", true, text});
  const scrtool::CharTable table = scrtool::ChooseCharTable(play);
  const Bytes block = scrtool::EncodeTopicText(text, table).block;
  if (block.size() > 0xFFFF) {
    state.SkipWithError("block too long for one topic");
    return;
  }
  Bytes output(text.size() + 1);
  for (auto _ : state) {
    fm::DecodeResult result =
        fm::DecodeTopicText(table.data(), static_cast<std::uint16_t>(block.size()), block.data(),
                            output.data(), output.size());
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  if (!std::equal(text.begin(), text.end(), output.begin()))
    state.SkipWithError("decoded text differs");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["block_bytes"] = static_cast<double>(block.size());
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeTopicText)->Arg(4 << 10)->Arg(16 << 10)->Arg(60 << 10);

// The largest topic: 65,535 bytes of text whose lines fill all 49 pages of a
// 25-row window (23 lines a page), with 60 cross-references, the end code
// as its last byte.
constexpr std::size_t kLargestText = 0xFFFF;
constexpr int kLinesPerPage = 23;
constexpr int kLines = fm::kMaxPages * kLinesPerPage;

Bytes MakeLargestTopic() {
  Bytes text;
  const std::size_t contentBytes = kLargestText - 1 - kLines;  // less the end code and line ends
  std::size_t at = 0;
  int refs = 0;
  for (int line = 0; line < kLines; ++line) {
    std::size_t length =
        contentBytes / kLines + (static_cast<std::size_t>(line) < contentBytes % kLines ? 1 : 0);
    std::size_t lineStart = text.size();
    if (line % 18 == 3 && refs < fm::kMaxCrossRefs) {
      AddCrossRef(text, static_cast<std::uint16_t>(2 + refs), "lantern");
      ++refs;
    }
    while (text.size() - lineStart < length)
      text.push_back(static_cast<std::uint8_t>(kProse[at++ % kProse.size()]));
    text.push_back(fm::kLineEnd);
  }
  text.push_back(fm::kEndOfText);
  return text;
}

// The largest topic in the reader's window of 80 x 25 and its colours.
struct LargestTopic {
  Bytes text = MakeLargestTopic();
  pf::ViewerColours colours{0x1F, 0x17, 0x1E, 0x70, 0x1B, 0x1A, 0x1C, 0x1D};
  fm::LayoutGeometry geometry{80, 25};
  fm::LayoutColours LayoutColours() const {
    return {colours.textAttr,
            colours.crossRefAttr,
            {colours.emphasisAttr1, colours.emphasisAttr2, colours.emphasisAttr3}};
  }
};

void BM_LayOutTopicLargest(benchmark::State& state) {
  LargestTopic topic;
  fm::TopicLayout layout{};
  const fm::LayoutColours colours = topic.LayoutColours();
  for (auto _ : state) {
    fm::LayOutTopic(topic.text, topic.geometry, colours, layout);
    benchmark::DoNotOptimize(layout);
    benchmark::ClobberMemory();
  }
  if (topic.text.size() != kLargestText || layout.pageCount != fm::kMaxPages ||
      layout.crossRefCount != fm::kMaxCrossRefs)
    state.SkipWithError("the text does not fill 49 pages with 60 cross-references");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(topic.text.size()));
}
BENCHMARK(BM_LayOutTopicLargest);

// One full page of the largest topic (23 lines of about 57 characters, one
// cross-reference selected) drawn into the viewer's window on the headless
// console, as the viewer draws it after a page change.
void BM_DrawPage(benchmark::State& state) {
  platform::HeadlessConsole console;
  tui::Screen screen(console);
  LargestTopic topic;
  fm::TopicLayout layout{};
  fm::LayOutTopic(topic.text, topic.geometry, topic.LayoutColours(), layout);
  layout.currentPage = 2;
  layout.selectedCrossRef = static_cast<std::int8_t>(pf::FirstCrossRefOnPage(layout));

  const auto& colours = topic.colours;
  tui::WindowBox box(1, 1, 80, 25, true, true, colours.textAttr, colours.frameAttr,
                     colours.headerAttr, " Act I, Scene 1 ");
  if (!box.Show(screen)) {
    state.SkipWithError("the viewer window cannot be shown");
    return;
  }
  for (auto _ : state) {
    pf::DrawPage(screen, topic.text, layout, colours);
    benchmark::ClobberMemory();
  }
  if (layout.selectedCrossRef == 0) state.SkipWithError("no cross-reference on the page");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_DrawPage);

}  // namespace

BENCHMARK_MAIN();
