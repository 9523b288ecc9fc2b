#include "platform/program_location.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

std::string ProgramFolder() {
  // The kernel's link to the program's file; a longer path than the buffer
  // is tried again with room for it.
  for (std::size_t size = 256; size <= 65536; size *= 4) {
    std::vector<char> buffer(size);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) == buffer.size()) continue;
    const std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  }
  return {};
}

}  // namespace platform
