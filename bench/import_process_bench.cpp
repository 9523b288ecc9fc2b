// scrtool as a user runs it, whole processes timed from the outside: the
// Fountain import, `scrtool import SCRIPT -o FILE.SCR` (starting, reading
// the script from its file, importing it, writing the play file and its
// summary), and the search of the play file it writes.
//
// BM_ImportProcess/S: a script of bench/bench_script.h of S scenes of 60
// speeches each (some 9 kB a scene: 390 scenes make 3.6 MB), written to a
// file of a folder of its own before timing. The program run is the
// scrtool built beside the benchmarks, or the one the environment variable
// SCRTOOL names (to time two builds against each other).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_script.h"

extern char** environ;

namespace {

// A folder of the temporary directory for one benchmark's files, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "import_process.XXXXXX");
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs the program with `args`, its standard output to /dev/null: true when it exits 0.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ImportProcess(benchmark::State& state) {
  const char* chosen = std::getenv("SCRTOOL");
  const std::string scrtool = chosen != nullptr && *chosen != '\0' ? chosen : SCRTOOL_PATH;
  const ScratchFolder folder;
  if (folder.Path().empty()) {
    state.SkipWithError("no folder for the script");
    return;
  }
  const std::string script = bench::MakeScript(static_cast<int>(state.range(0)), 60);
  const std::filesystem::path scriptPath = folder.Path() / "bench.fountain";
  std::ofstream(scriptPath, std::ios::binary)
      .write(script.data(), static_cast<std::streamsize>(script.size()));
  const std::vector<std::string> args = {scrtool, "import", scriptPath.string(), "-o",
                                         (folder.Path() / "BENCH.SCR").string()};
  if (!Run(args)) {
    state.SkipWithError("scrtool import failed");
    return;
  }
  for (auto _ : state) {
    if (!Run(args)) {
      state.SkipWithError("scrtool import failed");
      return;
    }
  }
  const auto iterations = static_cast<std::int64_t>(state.iterations());
  state.SetBytesProcessed(iterations * static_cast<std::int64_t>(script.size()));
  state.counters["script_bytes"] = static_cast<double>(script.size());
}
BENCHMARK(BM_ImportProcess)
    ->Arg(100)
    ->Arg(200)
    ->Arg(390)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The play file of a script of `scenes` scenes imported in `folder`; empty
// when the import failed.
std::string ImportedPlay(const std::string& scrtool, const ScratchFolder& folder, int scenes) {
  const std::string script = bench::MakeScript(scenes, 60);
  const std::filesystem::path scriptPath = folder.Path() / "search.fountain";
  std::ofstream(scriptPath, std::ios::binary)
      .write(script.data(), static_cast<std::streamsize>(script.size()));
  const std::string play = (folder.Path() / "SEARCH.SCR").string();
  return Run({scrtool, "import", scriptPath.string(), "-o", play}) ? play : std::string();
}

constexpr int kSearchScenes = 110;
constexpr const char* kCommonWord = "the";

// Times the command `args` makes of scrtool and the play file.
void TimeOnImportedPlay(benchmark::State& state,
                        std::vector<std::string> (*args)(const std::string& scrtool,
                                                         const std::string& play)) {
  const char* chosen = std::getenv("SCRTOOL");
  const std::string scrtool = chosen != nullptr && *chosen != '\0' ? chosen : SCRTOOL_PATH;
  const ScratchFolder folder;
  const std::string play =
      folder.Path().empty() ? std::string() : ImportedPlay(scrtool, folder, kSearchScenes);
  if (play.empty()) return state.SkipWithError("no play file to search");
  const std::vector<std::string> command = args(scrtool, play);
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("the command failed");
  state.counters["play_bytes"] = static_cast<double>(std::filesystem::file_size(play));
}

void BM_SearchCountProcess(benchmark::State& state) {
  TimeOnImportedPlay(state, [](const std::string& scrtool, const std::string& play) {
    return std::vector<std::string>{scrtool, "search", "-c", kCommonWord, play};
  });
}
BENCHMARK(BM_SearchCountProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextGrepCountProcess(benchmark::State& state) {
  TimeOnImportedPlay(state, [](const std::string& scrtool, const std::string& play) {
    return std::vector<std::string>{"/bin/sh", "-c", "\"$0\" text \"$1\" | grep -ci \"$2\"",
                                    scrtool,   play, kCommonWord};
  });
}
BENCHMARK(BM_TextGrepCountProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
