#include "tools/scrtool/play_file_builder.h"

#include "platform/file_service.h"
#include "tools/scrtool/play_file_writer.h"
#include "tools/scrtool/play_source_parser.h"

namespace scrtool {

bool BuildPlayFile(std::string_view source, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<std::string>& errors) {
  out.clear();
  PlayDefinition play;
  if (!ParsePlaySource(source, sourceName, play, errors)) return false;
  return WritePlayFile(play, sourceName, out, errors);
}

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error) {
  platform::ReplacementFile* file = nullptr;
  std::uint16_t code = platform::BeginReplaceFile(path, file);
  if (code == 0) {
    code = platform::WriteReplacementBytes(file, bytes);
    // After a failed write the commit fails too and removes the new file.
    const std::uint16_t committed = platform::CommitReplaceFile(file);
    if (code == 0) code = committed;
  }
  if (code != 0) error = "cannot write " + path + ": " + platform::LastFileFailureReason();
  return code == 0;
}

}  // namespace scrtool
