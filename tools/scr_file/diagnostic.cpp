/*
 * Builds a diagnostic's printed text in one string, left to right, skipping the parts that are not
 * set.
 */
#include "tools/scr_file/diagnostic.h"

#include "platform/shown_name.h"

namespace scrtool {

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string out = platform::ShownName(diagnostic.file);
  if (diagnostic.line != 0) out += ":" + std::to_string(diagnostic.line);
  out += ": ";
  if (diagnostic.column != 0) out += "column " + std::to_string(diagnostic.column) + ": ";
  if (diagnostic.severity == Severity::kWarning) out += "warning: ";
  return out + diagnostic.reason;
}

}  // namespace scrtool
