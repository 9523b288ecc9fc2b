// The layers of the program include downwards only: app above playfile,
// playfile above tui and format, tui and format above platform; format needs
// only platform of ours. The tools' parts: the play file's writing and
// checking needs only format and platform, the source format and the
// Fountain import that and no more, and only scrtool's program (its
// commands and the preview entry) reaches the reader. A wrong-way
// include fails here with the file, the line and the header. Inside a
// folder, the components (a header and its source, one name) include each
// other without a loop: a loop fails here with the components along it.
#include <gtest/gtest.h>

#include <algorithm>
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
    {"tools/scr_file", {"tools/scr_file", "format", "platform"}},
    {"tools/source", {"tools/source", "tools/scr_file", "format", "platform"}},
    {"tools/fountain", {"tools/fountain", "tools/scr_file", "format", "platform"}},
    {"tools/scrtool",
     {"tools/scrtool", "tools/source", "tools/fountain", "tools/scr_file", "format", "platform",
      "app"}},
};

// The folders of the parts, in the order of the table.
constexpr const char* kFolders[] = {
    "platform",     "format",         "tui",          "playfile", "app", "tools/scr_file",
    "tools/source", "tools/fountain", "tools/scrtool"};

// The part a header belongs to: its folder (under tools/, the folder below
// it); empty for a header outside the layers (the generated build_config.h).
std::string PartOfHeader(const std::string& header) {
  const std::size_t slash =
      header.find('/', header.rfind("tools/", 0) == 0 ? std::string("tools/").size() : 0);
  return slash == std::string::npos ? std::string() : header.substr(0, slash);
}

// The component a file or header of ours is: its path without the extension.
std::string ComponentOf(const std::string& path) {
  return fs::path(path).replace_extension().string();
}

struct WrongInclude {
  std::string file;
  int line;
  std::string header;
};

struct IncludeScan {
  std::vector<WrongInclude> wrong;
  std::map<std::string, int> checked;  // includes of our headers read, per folder
  // Component to the components of the same directory it includes.
  std::map<std::string, std::set<std::string>> sameFolder;
};

// Records an include of `header` from `file` (both repo paths) when both lie
// in one directory and are not one component.
void NoteSameFolderInclude(IncludeScan& scan, const std::string& file, const std::string& header) {
  const std::string from = ComponentOf(file);
  const std::string to = ComponentOf(header);
  if (from != to && fs::path(from).parent_path() == fs::path(to).parent_path())
    scan.sameFolder[from].insert(to);
}

IncludeScan ScanIncludes() {
  IncludeScan scan;
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const char* folder : kFolders) {
    if (!fs::exists(kSource / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
        continue;
      const std::set<std::string>& allowed = kAllowed.at(folder);
      std::ifstream in(path);
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (!std::regex_search(text, m, include)) continue;
        const std::string header = m[1];
        const std::string headerPart = PartOfHeader(header);
        if (headerPart.empty()) continue;
        ++scan.checked[folder];
        const std::string file = fs::relative(path, kSource).string();
        if (!allowed.count(headerPart)) scan.wrong.push_back({file, line, header});
        NoteSameFolderInclude(scan, file, header);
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
  for (const char* folder : kFolders)
    EXPECT_GT(scan.checked[folder], 0) << "no include of ours read in " << folder;
}

// Loops of includes among the components of one directory: at least one
// through every group of components that reach each other, each given once
// as the components along it from its first in name order ("a -> b -> a").
class LoopFinder {
 public:
  explicit LoopFinder(const std::map<std::string, std::set<std::string>>& edges) : edges_(edges) {}

  std::set<std::string> Loops() {
    for (const auto& [component, includes] : edges_) Visit(component);
    return loops_;
  }

 private:
  void Visit(const std::string& component) {
    if (done_.count(component)) return;
    const auto onPath = std::find(path_.begin(), path_.end(), component);
    if (onPath != path_.end()) {
      NoteLoop(std::vector<std::string>(onPath, path_.end()));
      return;
    }
    path_.push_back(component);
    if (const auto found = edges_.find(component); found != edges_.end())
      for (const std::string& next : found->second) Visit(next);
    path_.pop_back();
    done_.insert(component);
  }
  void NoteLoop(std::vector<std::string> loop) {
    std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
    std::string text;
    for (const std::string& c : loop) text += c + " -> ";
    loops_.insert(text + loop.front());
  }

  const std::map<std::string, std::set<std::string>>& edges_;
  std::vector<std::string> path_;  // the components being visited, outermost first
  std::set<std::string> done_;     // every loop through these has been noted
  std::set<std::string> loops_;
};

TEST(IncludeRule, NoLoopOfIncludesInsideAFolder) {
  const IncludeScan scan = ScanIncludes();
  for (const std::string& loop : LoopFinder(scan.sameFolder).Loops())
    ADD_FAILURE() << "includes go round in a loop: " << loop;
}

TEST(IncludeRule, TheLoopFinderNamesEachLoopOnce) {
  const std::map<std::string, std::set<std::string>> edges = {
      {"d/a", {"d/b"}}, {"d/b", {"d/c", "d/a"}}, {"d/c", {"d/a"}}, {"d/e", {"d/b"}}};
  EXPECT_EQ(LoopFinder(edges).Loops(),
            (std::set<std::string>{"d/a -> d/b -> d/a", "d/a -> d/b -> d/c -> d/a"}));
  EXPECT_TRUE(LoopFinder({{"d/a", {"d/b"}}, {"d/b", {"d/c"}}}).Loops().empty());
}

}  // namespace
