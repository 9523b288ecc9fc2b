// The terminal renderer on fixed transitions of the reader: the bytes it
// writes (counter `bytes`) and the time it takes. The screens come from one
// headless run of the whole program over the sample play LANTERN.SCR:
// start-up to the drawn main menu, a page flip (PgDn) in the first scene, a
// selection move (Right) on that page, and Esc back to the topic list. The
// argument is the terminal's erase fill: 0 erases in the current background
// (most terminals), 1 in the default colours (GNU screen).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless_console.h"
#include "platform/posix_file_system.h"
#include "platform/renderer.h"
#include "tui/screen_service.h"

namespace {

namespace fs = std::filesystem;
using platform::KeyWord;
using platform::Renderer;
using platform::ScreenBuffer;

constexpr KeyWord kDown = 0x5000, kEnter = 13, kPgDn = 0x5100, kRight = 0x4D00, kEsc = 27;

// The screens as presented at each key read, in the order of the script.
enum Shot { kMainMenu, kPlaySelected, kTopicList, kScenePage1, kScenePage2, kMoved, kBack, kShots };

const std::vector<ScreenBuffer>& Shots() {
  static const std::vector<ScreenBuffer> shots = [] {
    std::vector<ScreenBuffer> result;
    const fs::path folder =
        fs::temp_directory_path() / ("render-bench-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(folder, error);
    fs::copy_file(fs::path(SAMPLE_PLAYS_DIR) / "LANTERN.SCR", folder / "LANTERN.SCR",
                  fs::copy_options::overwrite_existing, error);
    if (error) return result;
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    platform::HeadlessConsole console({kDown, kEnter, kEnter, kPgDn, kRight, kEsc});
    platform::PosixFileSystem files;
    tui::Screen screen(console);
    try {
      app::RunProgram(screen, files);
    } catch (const platform::ScriptExhausted&) {
    } catch (const platform::ProgramEnded&) {
    }
    result = console.Presented();
    fs::current_path(previous);
    fs::remove_all(folder, error);
    return result;
  }();
  return shots;
}

// What a shot must show for the figures to mean what they say.
bool Shows(Shot shot, const std::string& text) {
  return platform::PlainScreenText(Shots()[shot]).find(text) != std::string::npos;
}

bool ShotsAsExpected(benchmark::State& state) {
  if (Shots().size() != kShots || !Shows(kMainMenu, "Plays Available") ||
      !Shows(kTopicList, "Cast & Prologue") || !Shows(kScenePage2, "PROLOGUE") ||
      !Shows(kBack, "Next Act/Scene")) {
    state.SkipWithError("the headless run did not give the expected screens");
    return false;
  }
  return true;
}

platform::EraseFill FillOf(const benchmark::State& state) {
  return state.range(0) == 0 ? platform::EraseFill::CurrentBackground
                             : platform::EraseFill::DefaultColours;
}

// Renders `to` on a terminal that shows `from` (or is fresh, from < 0).
void RunTransition(benchmark::State& state, int from, Shot to) {
  if (!ShotsAsExpected(state)) return;
  Renderer shown(false, {}, true, FillOf(state));
  if (from >= 0) shown.Render(Shots()[from]);
  std::size_t bytes = 0;
  for (auto _ : state) {
    Renderer renderer = shown;
    std::string out = renderer.Render(Shots()[to]);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_RenderStartUpToMainMenu(benchmark::State& state) { RunTransition(state, -1, kMainMenu); }
void BM_RenderPageFlip(benchmark::State& state) { RunTransition(state, kScenePage1, kScenePage2); }
void BM_RenderSelectionMove(benchmark::State& state) { RunTransition(state, kScenePage2, kMoved); }
void BM_RenderBackToTopicList(benchmark::State& state) { RunTransition(state, kMoved, kBack); }

BENCHMARK(BM_RenderStartUpToMainMenu)->Arg(0)->Arg(1);
BENCHMARK(BM_RenderPageFlip)->Arg(0)->Arg(1);
BENCHMARK(BM_RenderSelectionMove)->Arg(0)->Arg(1);
BENCHMARK(BM_RenderBackToTopicList)->Arg(0)->Arg(1);

}  // namespace
