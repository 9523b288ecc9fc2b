// What scrtool says about a file it reads or writes: an error that stops the
// command, or a warning that does not, with the place it is about.
#pragma once

#include <cstdint>
#include <string>

namespace scrtool {

enum class Severity : std::uint8_t { kError, kWarning };

struct Diagnostic {
  std::string file{};  // as given; empty while only the caller knows the name
  int line = 0;        // from 1; 0 when it is about no line of the file
  int column = 0;      // from 1; 0 when it is about no column
  std::string reason{};
  Severity severity = Severity::kError;
};

// The diagnostic as scrtool prints it: "file:line: column C: reason", each
// of ":line" and "column C: " left out when it is 0, and "warning: " before
// the reason of a warning. The file is written through platform::ShownName,
// so that no name can send commands to the terminal.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

}  // namespace scrtool
