#include "app/installed_plays.h"

#include <filesystem>

#include "app/program.h"
#include "build_config.h"
#include "platform/posix_file_system.h"
#include "platform/program_location.h"
#include "platform/shown_name.h"

namespace app {
namespace {

std::string Normal(const std::filesystem::path& p) { return p.lexically_normal().string(); }

}  // namespace

DataFolders FindDataFolders(const platform::FileSystem& files, const std::string& programFolder) {
  DataFolders found;
  if (programFolder.empty()) return found;
  const std::filesystem::path here(programFolder);
  auto exists = [&](const std::string& path) { return FileExists(files, path); };
  // Installed: PREFIX/bin/playreader beside PREFIX/share.
  const std::filesystem::path share = here / ".." / "share";
  if (const std::string plays = Normal(share / "playreader" / "plays"); exists(plays))
    found.plays = plays;
  if (const std::string docs = Normal(share / "doc" / "playreader"); exists(docs))
    found.docs = docs;
  if (const std::string page = Normal(share / "man" / "man1" / "playreader.1"); exists(page))
    found.readerPage = page;
  if (const std::string page = Normal(share / "man" / "man1" / "scrtool.1"); exists(page))
    found.toolPage = page;
  // Run from a build folder: BUILD/app/playreader or BUILD/tools/scrtool,
  // the build's plays in BUILD/plays, the rest in the source tree.
  for (const std::filesystem::path& build : {here / "..", here / ".." / ".."}) {
    if (!exists(Normal(build / "CMakeCache.txt"))) continue;
    if (found.plays.empty() && exists(Normal(build / "plays")))
      found.plays = Normal(build / "plays");
    const std::string docs = PLAYREADER_SOURCE_DOCS_DIR;
    if (found.docs.empty() && exists(docs)) found.docs = Normal(docs);
    if (found.readerPage.empty() && exists(docs + "/playreader.1"))
      found.readerPage = Normal(docs + "/playreader.1");
    if (found.toolPage.empty() && exists(docs + "/scrtool.1"))
      found.toolPage = Normal(docs + "/scrtool.1");
    break;
  }
  return found;
}

const DataFolders& ThisCopysFolders() {
  static const DataFolders folders = [] {
    const platform::PosixFileSystem files;
    return FindDataFolders(files, platform::ProgramFolder());
  }();
  return folders;
}

std::string SamplePlaysHint(const platform::FileSystem& files) {
  // A copy with no sample plays names none: it would send the user to look
  // for nothing.
  const std::string& plays = ThisCopysFolders().plays;
  if (plays.empty() || !FileExists(files, plays)) return {};
  return "; the sample plays are in " + platform::ShownName(plays);
}

}  // namespace app
