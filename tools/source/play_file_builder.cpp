#include "tools/source/play_file_builder.h"

#include "platform/shown_name.h"
#include "tools/scr_file/play_file_writer.h"
#include "tools/source/play_source_parser.h"

namespace scrtool {

namespace {

// The line of the first @topic or @name: where a missing @list belongs.
int FirstTopicLine(const PlayDefinition& play) {
  int first = 0;
  for (const TopicDefinition& topic : play.topics)
    if (topic.line != 0 && (first == 0 || topic.line < first)) first = topic.line;
  return first;
}

// The source line of byte `offset` of topic t's text; 0 when not known.
int TextSourceLineOf(const PlayDefinition& play, std::uint16_t t, std::size_t offset) {
  if (t == 0 || t > play.textLines.size()) return 0;
  int line = 0;
  for (const TextSourceLine& from : play.textLines[t - 1u])
    if (from.offset <= offset) line = from.line;
  return line;
}

int TopicLine(const PlayDefinition& play, std::uint16_t t) {
  return t >= 1 && t <= play.topics.size() ? play.topics[t - 1u].line : 0;
}

// The source line a finding of the check of the built file is about: the
// line a text offset came from, the @topic or @name line of a name, the
// @list line of a topic-list entry, the @topic or @name line of a topic, the
// @width line for the window, the @offer line (or, without one, the first
// topic's line) for a list that offers nothing; 0 when it is about no line.
int FindingSourceLine(const CheckFinding& finding, const PlayDefinition& play) {
  if (finding.issue == CheckIssue::kNothingOffered)
    return play.offerLine != 0 ? play.offerLine : FirstTopicLine(play);
  if (finding.issue == CheckIssue::kNoPageMarks) return play.widthLine;
  if (finding.textOffset) {
    if (const int line = TextSourceLineOf(play, finding.topic, *finding.textOffset)) return line;
  }
  // A name is written on its topic's line, whichever entry lists it.
  const bool aboutName = finding.issue == CheckIssue::kNameCutInTopicList ||
                         finding.issue == CheckIssue::kNextSceneWithoutName;
  if (const int line = TopicLine(play, finding.topic); aboutName && line != 0) return line;
  if (finding.listEntry >= 1 && finding.listEntry <= play.listLines.size())
    return play.listLines[finding.listEntry - 1u];
  return TopicLine(play, finding.topic);
}

}  // namespace

bool BuildPlayFile(std::string_view source, std::string_view sourceName, BuiltPlay& out,
                   std::vector<Diagnostic>& errors) {
  out = BuiltPlay{};
  if (!ParsePlaySource(source, sourceName, out.play, errors, out.warnings)) return false;
  return WritePlayFile(out.play, sourceName, out.file, errors);
}

bool BuildPlayFile(std::string_view source, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<Diagnostic>& errors) {
  BuiltPlay built;
  const bool ok = BuildPlayFile(source, sourceName, built, errors);
  out = std::move(built.file);
  return ok;
}

std::string FormatBuildFinding(std::string_view sourceName, const CheckFinding& finding,
                               const PlayDefinition& play) {
  const int line = FindingSourceLine(finding, play);
  std::string out = platform::ShownName(sourceName);
  if (line != 0) out += ":" + std::to_string(line);
  out += IsWarning(finding.issue) ? ": warning: " : ": error: ";
  if (finding.issue == CheckIssue::kNothingOffered) {
    return out + (play.offerLine != 0
                      ? "the play offers no topic: @offer 0 offers none of the @list entries"
                      : "the play offers no topic: add an @list line");
  }
  out += finding.where;
  if (finding.textOffset && line != 0 && line == TopicLine(play, finding.topic) &&
      TextSourceLineOf(play, finding.topic, *finding.textOffset) == 0)
    out += " (the line of its @topic)";
  return out + ": " + finding.what;
}

bool WriteFileAtomically(platform::FileSystem& files, const std::string& path,
                         std::span<const std::uint8_t> bytes, std::string& error,
                         const std::function<bool()>& beforeCommit) {
  error.clear();
  std::unique_ptr<platform::ReplacementFile> file;
  platform::Status status = files.BeginReplace(path, file);
  if (status.Ok()) status = file->Write(bytes);
  if (status.Ok() && beforeCommit) {
    status = file->Finish();
    if (status.Ok() && !beforeCommit()) return false;  // abandoned as `file` goes
  }
  if (file) {
    // After a failed write the commit fails too and removes the new file.
    const platform::Status committed = file->Commit();
    if (status.Ok()) status = committed;
  }
  if (!status.Ok()) error = "cannot write " + platform::ShownName(path) + ": " + status.reason;
  return status.Ok();
}

}  // namespace scrtool
