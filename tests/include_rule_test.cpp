// The layers of the program include downwards only: app above playfile,
// playfile above tui and format, tui and format above platform; format needs
// only platform of ours; scrtool's library needs only format and platform, and only scrtool's
// program (its main and the preview entry) reaches the reader. A wrong-way
// include fails here with the file, the line and the header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = PLAYREADER_SOURCE_DIR;

// The folders whose headers each part may include, its own among them.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"platform", {"platform"}},
    {"format", {"format", "platform"}},
    {"tui", {"tui", "platform"}},
    {"playfile", {"playfile", "tui", "platform", "format"}},
    {"app", {"app", "playfile", "tui", "platform", "format"}},
    {"tools/scrtool", {"tools/scrtool", "format", "platform"}},
    {"scrtool program", {"tools/scrtool", "format", "platform", "app"}},
};

// scrtool's program, linked by the scrtool executable and not by its library.
const std::set<std::string> kScrtoolProgramFiles = {"main.cpp", "play_preview.cpp",
                                                    "play_preview.h"};

// The part a header belongs to: its folder, or "tools/scrtool"; empty for a
// header outside the layers (the generated build_config.h).
std::string PartOfHeader(const std::string& header) {
  if (header.rfind("tools/scrtool/", 0) == 0) return "tools/scrtool";
  const auto slash = header.find('/');
  return slash == std::string::npos ? std::string() : header.substr(0, slash);
}

struct WrongInclude {
  std::string file;
  int line;
  std::string header;
};

struct IncludeScan {
  std::vector<WrongInclude> wrong;
  std::map<std::string, int> checked;  // includes of our headers read, per folder
};

IncludeScan ScanIncludes() {
  IncludeScan scan;
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const char* folder : {"platform", "format", "tui", "playfile", "app", "tools/scrtool"}) {
    if (!fs::exists(kSource / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
        continue;
      std::string part = folder;
      if (part == "tools/scrtool" && kScrtoolProgramFiles.count(path.filename().string()))
        part = "scrtool program";
      const std::set<std::string>& allowed = kAllowed.at(part);
      std::ifstream in(path);
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (!std::regex_search(text, m, include)) continue;
        const std::string header = m[1];
        const std::string headerPart = PartOfHeader(header);
        if (headerPart.empty()) continue;
        ++scan.checked[folder];
        if (!allowed.count(headerPart))
          scan.wrong.push_back({fs::relative(path, kSource).string(), line, header});
      }
    }
  }
  return scan;
}

TEST(IncludeRule, EveryIncludeGoesDownTheLayers) {
  IncludeScan scan = ScanIncludes();
  for (const WrongInclude& w : scan.wrong)
    ADD_FAILURE() << w.file << ":" << w.line << ": includes \"" << w.header
                  << "\", which its layer may not use";
  // A folder moved or renamed would make the rule pass on nothing.
  for (const char* folder : {"platform", "format", "tui", "playfile", "app", "tools/scrtool"})
    EXPECT_GT(scan.checked[folder], 0) << "no include of ours read in " << folder;
}

}  // namespace
