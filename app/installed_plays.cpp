#include "app/installed_plays.h"

#include <filesystem>

#include "build_config.h"
#include "platform/file_lookup.h"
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
  auto exists = [&](const std::filesystem::path& path) { return files.Exists(Normal(path)); };
  // The first place found for each: a field already set stays.
  auto take = [&](std::string& field, const std::filesystem::path& path) {
    if (field.empty() && exists(path)) field = Normal(path);
  };
  // Installed: PREFIX/bin/playreader beside PREFIX/share.
  const std::filesystem::path share = here / ".." / "share";
  take(found.plays, share / "playreader" / "plays");
  take(found.docs, share / "doc" / "playreader");
  take(found.readerPage, share / "man" / "man1" / "playreader.1");
  take(found.toolPage, share / "man" / "man1" / "scrtool.1");
  // Run from a build folder: BUILD/app/playreader or BUILD/tools/scrtool,
  // the build's plays in BUILD/plays, the rest in the source tree.
  for (const std::filesystem::path& build : {here / "..", here / ".." / ".."}) {
    if (!exists(build / "CMakeCache.txt")) continue;
    const std::filesystem::path docs = PLAYREADER_SOURCE_DOCS_DIR;
    take(found.plays, build / "plays");
    take(found.docs, docs);
    take(found.readerPage, docs / "playreader.1");
    take(found.toolPage, docs / "scrtool.1");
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

std::string PlayFileToOpen(const platform::FileSystem& files, const std::string& name,
                           const std::string& plays) {
  if (plays.empty() || name.find('/') != std::string::npos || platform::LocateFile(files, name))
    return name;
  return files.ResolveNameCase(Normal(std::filesystem::path(plays) / name)).value_or(name);
}

std::string SamplePlaysHint(const platform::FileSystem& files) {
  // A copy with no sample plays names none: it would send the user to look
  // for nothing.
  const std::string& plays = ThisCopysFolders().plays;
  if (plays.empty() || !files.Exists(plays)) return {};
  return "; the sample plays are in " + platform::ShownName(plays);
}

}  // namespace app
