/*
 * Turns play source into play file bytes, parsing it to a PlayDefinition that reaches the writer
 * only if parsing succeeds, and separately replaces a file on disk.
 */
#include "tools/scrtool/play_file_builder.h"

#include "tools/scrtool/play_file_writer.h"
#include "tools/scrtool/play_source_parser.h"

namespace scrtool {

bool BuildPlayFile(std::string_view source, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<std::string>& errors) {
  // A parse failure returns before the writer runs, so old contents must go here.
  out.clear();
  PlayDefinition play;
  if (!ParsePlaySource(source, sourceName, play, errors)) return false;
  return WritePlayFile(play, sourceName, out, errors);
}

bool WriteFileAtomically(platform::FileSystem& files, const std::string& path,
                         std::span<const std::uint8_t> bytes, std::string& error) {
  std::unique_ptr<platform::ReplacementFile> file;
  platform::Status status = files.BeginReplace(path, file);
  if (status.Ok()) {
    status = file->Write(bytes);
    // After a failed write the commit fails too and removes the new file.
    const platform::Status committed = file->Commit();
    // A write error outranks the commit's, which would otherwise hide the cause.
    if (status.Ok()) status = committed;
  }
  // On success `error` keeps what the caller had in it; go by the return value.
  if (!status.Ok()) error = "cannot write " + path + ": " + status.reason;
  return status.Ok();
}

}  // namespace scrtool
