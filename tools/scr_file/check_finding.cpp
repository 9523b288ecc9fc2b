/*
 * Builds the findings of a play file's check and turns them into text: findings are appended to
 * the caller's list in the order they are added, and whether one reads as an error or a warning is
 * worked out from its kind when it is formatted, not stored.
 */
#include "tools/scr_file/check_finding.h"

#include <utility>

#include "platform/cp437.h"

namespace scrtool {

bool IsWarning(CheckIssue issue) {
  switch (issue) {
    case CheckIssue::kNoPageMarks:
    case CheckIssue::kUnofferedListEntryOutOfRange:
    case CheckIssue::kTooManyPages:
    case CheckIssue::kTooManyCrossRefs:
    case CheckIssue::kEmptyText:
    case CheckIssue::kNameCutInTopicList:
    case CheckIssue::kTextLineCut:
    case CheckIssue::kNotInCatalogue:
    case CheckIssue::kSceneWithoutText:
    case CheckIssue::kGlossaryAmongScenes:
    case CheckIssue::kFactsIgnored:
    case CheckIssue::kBlockInFacts:
      return true;
    // An issue not listed above counts as an error, so a new warning kind must be added to the
    // cases.
    default:
      return false;
  }
}

std::string FormatCheckFinding(const CheckFinding& finding) {
  return std::string(IsWarning(finding.issue) ? "warning: " : "error: ") + finding.where + ": " +
         finding.what;
}

std::string QuotedCp437(std::span<const std::uint8_t> cp437) {
  return "\"" + platform::Cp437ToUtf8(std::string(cp437.begin(), cp437.end())) + "\"";
}

// The reference points into the caller's vector, so it holds only until the next finding is added;
// topic, text offset and list entry keep their defaults until set through it.
CheckFinding& FindingList::Add(CheckIssue issue, std::string where, std::string what) {
  CheckFinding& f = findings_.emplace_back();
  f.issue = issue;
  f.where = std::move(where);
  f.what = std::move(what);
  return f;
}

void FindingList::AddAbout(std::uint16_t t, CheckIssue issue, std::string where, std::string what,
                           std::optional<std::size_t> textOffset) {
  CheckFinding& f = Add(issue, std::move(where), std::move(what));
  f.topic = t;
  f.textOffset = textOffset;
}

}  // namespace scrtool
