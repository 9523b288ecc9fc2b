#include "platform/program_location.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string& RememberedName() {
  static std::string name;
  return name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// The file `name` names, links resolved; empty when it is no executable file.
std::string RealProgram(const std::string& name) {
  if (::access(name.c_str(), X_OK) != 0) return {};
  char* real = ::realpath(name.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string resolved(real);
  std::free(real);
  return resolved;
}

}  // namespace

std::string ProgramFolder() {
  // The kernel's link to the program's file; a longer path than the buffer
  // is tried again with room for it.
  for (std::size_t size = 256; size <= 65536; size *= 4) {
    std::vector<char> buffer(size);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) break;
    if (static_cast<std::size_t>(n) == buffer.size()) continue;
    return FolderOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
  }
  const char* path = std::getenv("PATH");
  return FolderOfProgramNamed(RememberedName(), path ? path : "");
}

void RememberProgramName(std::string_view argv0) { RememberedName() = std::string(argv0); }

std::string FolderOfProgramNamed(std::string_view argv0, std::string_view path) {
  if (argv0.empty()) return {};
  if (argv0.find('/') != std::string_view::npos) return FolderOf(RealProgram(std::string(argv0)));
  // A bare name was found by the shell in PATH, the first folder that has it.
  while (!path.empty()) {
    const std::size_t colon = path.find(':');
    std::string folder(path.substr(0, colon));
    path = colon == std::string_view::npos ? std::string_view{} : path.substr(colon + 1);
    if (folder.empty()) folder = ".";
    if (const std::string found = RealProgram(folder + "/" + std::string(argv0)); !found.empty())
      return FolderOf(found);
  }
  return {};
}

}  // namespace platform
