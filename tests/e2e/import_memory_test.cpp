// The memory `scrtool import` takes, as the kernel counts it for the child
// that runs it (its peak resident set), on scripts written to cost much:
// blank lines, page breaks, short paragraphs, one long line, a speech of
// short lines, and a script as people write them. The import may take at
// most four times the script's size beyond what the program takes for a
// script of one line, and a few MiB more. A script the play cannot hold is
// refused as soon as that is known, within the same bound.
//
// And an import that runs short of memory says so after the script's name.
//
// Under AddressSanitizer the memory a program takes is the sanitizer's (its
// shadow, its quarantine of freed blocks), and a limit on the address space
// stops it from starting: there these tests say so and skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#define IMPORT_MEMORY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMPORT_MEMORY_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kScriptBytes = 4 * kMiB;
constexpr std::size_t kFixedMargin = 4 * kMiB;
// A cap on the child's address space, far above the bound: a build that
// breaks the bound fails at it instead of taking the machine's memory.
constexpr rlim_t kSafetyCap = rlim_t{1} << 30;

class ImportMemory : public testing::Test {
 protected:
  void SetUp() override {
#ifdef IMPORT_MEMORY_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer's memory is not the program's: measured in a build "
                    "without sanitizers";
#endif
    std::string pattern =
        (std::filesystem::temp_directory_path() / "import-memory-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  struct Run {
    int exitCode = -1;  // -1: ended by a signal
    std::size_t peakBytes = 0;
    std::string err;
  };

  void Write(const std::string& script) {
    std::ofstream(dir_ + "/script.fountain", std::ios::binary) << script;
  }

  // scrtool import of the script written last, its address space at most `limit`.
  Run Import(rlim_t limit) {
    std::remove((dir_ + "/out.SCR").c_str());
    const std::string script = dir_ + "/script.fountain", out = dir_ + "/out.SCR";
    const std::string outPath = dir_ + "/stdout", errPath = dir_ + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
      const rlimit cap{limit, limit};
      if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(126);
      execl(SCRTOOL_PATH, "scrtool", "import", script.c_str(), "-o", out.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    Run r;
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.peakBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // Linux counts in KiB
    std::ifstream errFile(errPath);
    r.err.assign(std::istreambuf_iterator<char>(errFile), {});
    return r;
  }

  std::string dir_;
};

std::string Repeated(std::string head, std::string_view unit, std::size_t size) {
  while (head.size() + unit.size() <= size) head += unit;
  return head;
}

// The sample play's text again and again, a scene heading now and then, as
// a script of a few long scenes is written.
std::string LongScenes(std::size_t size) {
  std::ifstream in(SAMPLE_SCRIPT, std::ios::binary);
  std::string sample((std::istreambuf_iterator<char>(in)), {});
  // Its own headings and acts made action, so that the scenes are the ones made here.
  for (const char* mark : {"\nINT.", "\nEXT.", "\n.", "\n#"})
    for (std::size_t at = 0; (at = sample.find(mark, at)) != std::string::npos; at += 2)
      sample.insert(at + 1, "!");
  std::string script;
  for (int k = 0; script.size() + sample.size() <= size; ++k) {
    if (k % 20 == 0) script += "\nINT. ROOM " + std::to_string(k) + " - DAY\n\n";
    script += sample + "\n\n";
  }
  return script;
}

TEST_F(ImportMemory, PeakMemoryIsAtMostFourTimesTheScript) {
  Write("INT. A - DAY\n\nHi.\n");
  const Run small = Import(kSafetyCap);
  ASSERT_EQ(small.exitCode, 0) << small.err;

  struct Case {
    const char* what;
    std::function<std::string()> script;
    bool imports;  // else refused: the text needs more than the play's topics
  };
  const Case kCases[] = {
      {"blank lines", [] { return Repeated("INT. A - DAY\n\nHi.\n", "\n", kScriptBytes); }, true},
      {"page breaks", [] { return Repeated("INT. A - DAY\n\nHi.\n", "===\n", kScriptBytes); },
       true},
      {"short paragraphs", [] { return Repeated("INT. A - DAY\n\n", "a\n\n", kScriptBytes); },
       false},
      {"one long line", [] { return Repeated("INT. A - DAY\n\n", "word ", kScriptBytes) + "\n"; },
       true},
      {"a speech of short lines",
       [] { return Repeated("INT. A - DAY\n\nMARY\n", "b\n", kScriptBytes); }, false},
      {"a speech kept going by lines of two blanks",
       [] { return Repeated("INT. A - DAY\n\nMARY\nHi.\n", "  \n", kScriptBytes); }, false},
      {"a script of long scenes", [] { return LongScenes(kScriptBytes); }, true},
      {"more text than the play has topics", [] { return LongScenes(4 * kScriptBytes); }, false},
  };
  for (const Case& c : kCases) {
    const std::string script = c.script();
    Write(script);
    const Run r = Import(kSafetyCap);
    EXPECT_EQ(r.exitCode, c.imports ? 0 : 1) << c.what << ": " << r.err;
    if (!c.imports) {
      EXPECT_NE(r.err.find("the script's text needs more than 399 topics"), std::string::npos)
          << c.what << ": " << r.err;
    }
    const std::size_t bound = small.peakBytes + 4 * script.size() + kFixedMargin;
    EXPECT_LE(r.peakBytes, bound) << c.what << ": " << r.peakBytes << " bytes at the peak for a "
                                  << script.size() << "-byte script";
  }
}

// The smallest address space (to a MiB) in which scrtool imports the script
// written last.
rlim_t SmallestSpace(const std::function<bool(rlim_t)>& imports) {
  rlim_t low = kMiB, high = kSafetyCap;  // fails at low, imports at high
  while (high - low > kMiB) {
    const rlim_t middle = low + (high - low) / 2;
    (imports(middle) ? high : low) = middle;
  }
  return high;
}

TEST_F(ImportMemory, AnImportShortOfMemorySaysSoAfterTheScriptsName) {
  Write("INT. A - DAY\n\nHi.\n");
  const rlim_t start = SmallestSpace([&](rlim_t limit) { return Import(limit).exitCode == 0; });
  // Room to start and to read the script, not to import it.
  const std::string script = LongScenes(kScriptBytes);
  Write(script);
  const Run r = Import(start + script.size() + script.size() / 2);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "scrtool: " + dir_ + "/script.fountain: not enough memory to import it\n");
  struct stat st {};
  EXPECT_NE(stat((dir_ + "/out.SCR").c_str(), &st), 0) << "nothing is written";
}

}  // namespace
