/*
 * Tries candidate paths in a fixed order and returns the first one ResolveNameCase finds; nothing
 * is cached, so a search that gets that far reads the program's link and PATH anew.
 */
#include "platform/file_lookup.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::string JoinDirectory(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

}  // namespace

std::string ProgramDirectory() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path without an error, so a result filling all 4096 bytes may be
  // incomplete and counts as unknown.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return {};
  std::string_view full(path, static_cast<std::size_t>(n));
  const std::size_t slash = full.rfind('/');
  if (slash == std::string_view::npos) return {};
  // Keeping the slash makes a program in the root directory give "/", not the empty string that
  // means unknown.
  return std::string(full.substr(0, slash + 1));
}

std::optional<std::string> LocateFile(const FileSystem& files, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (auto found = files.ResolveNameCase(name)) return found;
  if (const std::string dir = ProgramDirectory(); !dir.empty())
    if (auto found = files.ResolveNameCase(JoinDirectory(dir, name))) return found;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view element = rest.substr(0, colon);
      // The last element has no colon after it; emptying the rest then ends the loop.
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
      // An empty element would mean the current directory to a shell; here it
      // is skipped, as the current directory has been tried first anyway.
      if (element.empty()) continue;
      if (auto found = files.ResolveNameCase(JoinDirectory(element, name))) return found;
    }
  }
  return std::nullopt;
}

}  // namespace platform
