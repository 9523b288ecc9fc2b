// What the check of a play file finds: each finding's kind, whether it is an
// error or a warning, where it is and what it says, and the list the steps
// of the check add them to (play_file_checker.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace scrtool {

enum class CheckIssue {
  // Errors: the reader cannot open the file, or fails on part of it.
  kShortHeader,              // fewer than 28 bytes: the reader's status 100
  kBadMagic,                 // not "TPH2": the reader's status 106
  kNameSizeTooSmall,         // nameSize 0 or 1
  kWindowTooNarrow,          // windowWidth below 4
  kTableTooLarge,            // N*S or 2*N above 65535 (more than one block), or (N-1)*6 above
                             // 65535 (not addressable with 16-bit offsets: not portable)
  kTablePastEnd,             // the name table, topic index or topic list passes the end of the file
  kNameTooLong,              // a name length byte above nameSize - 1
  kListCountTooLarge,        // listCount above topicCount
  kNothingOffered,           // listCount 0: the topic list offers nothing, the play shows nothing
  kListEntryOutOfRange,      // an offered topic-list entry outside 1..topicCount
  kListedTopicWithoutText,   // an offered topic that has no text (the next-scene entry aside)
  kListedTopicUnloadable,    // an offered topic whose text cannot be loaded
  kNextSceneWithoutName,     // an offered next-scene entry (topic 400) whose name is empty
  kBlockPastEnd,             // a block's offset and length pass the end of the file
  kEmptyBlock,               // a block of length 0
  kBlockAboveBufferSize,     // a block longer than bufferSize
  kDecodedAboveBufferSize,   // the decoded output would pass bufferSize
  kBlockOverrun,             // decoding in place would overwrite block bytes not yet read
  kNoEndCode,                // the text has no end code where the layout looks for one
  kCrossRefCut,              // a code 4 whose topic bytes pass the end of the text
  kCrossRefAboveTopicCount,  // a cross-reference to a topic above topicCount
  kCrossRefToTopicWithoutText,  // a cross-reference to a topic without text
  kCrossRefToUnloadableTopic,   // a cross-reference to a topic whose text cannot be loaded
  kCodeInCrossRefWords,  // a code 1, 2, 3 or 4 inside a cross-reference's words: the words take
                         // characters and line ends only
  // Warnings: the reader works, but shows less than the file holds.
  kNoPageMarks,                   // windowWidth 4 to 16: the viewer draws no page marks
  kUnofferedListEntryOutOfRange,  // a topic-list entry after listCount outside 1..topicCount
  kTooManyPages,                  // a text of more than 49 pages: the rest is never shown
  kTooManyCrossRefs,              // more than 60 on the pages shown: the rest cannot be selected
  kEmptyText,                     // a text that ends at once: the viewer shows an empty page
  kNameCutInTopicList,            // an offered topic's name longer than the topic list's cells
  kTextLineCut,                   // a text line longer than the viewer's text columns
  kNotInCatalogue,                // a file name the main menu does not list
  kSceneWithoutText,              // a catalogue name whose scenes (1 to its last scene) lack a text
  kGlossaryAmongScenes,  // a catalogue name and a text topic at or below its last scene that
                         // the topic list does not offer: Next Act/Scene shows it as a scene
  kFactsIgnored,         // a record of the play's facts that is not well formed: the reader
                         // ignores it, and shows its header as for a file without one
  kBlockInFacts,         // a topic block that lies in the record of the play's facts
};

bool IsWarning(CheckIssue issue);

struct CheckFinding {
  CheckIssue issue;
  std::string where;  // "header", "topic list entry 3", "topic 5, text offset 40", ...
  std::string what;
  // What the finding is about, for naming the source line of a built play:
  // the topic (0: none), an offset in its decoded text, the topic-list entry
  // (from 1; 0: none).
  std::uint16_t topic = 0;
  std::optional<std::size_t> textOffset;
  std::uint16_t listEntry = 0;
};

// "error: where: what" or "warning: where: what".
std::string FormatCheckFinding(const CheckFinding& finding);

// Code page 437 bytes in quotes, as UTF-8, for a finding's words.
std::string QuotedCp437(std::span<const std::uint8_t> cp437);

// Adds findings to a list, in the order they are found.
class FindingList {
 public:
  // The list must outlive this.
  explicit FindingList(std::vector<CheckFinding>& findings) : findings_(findings) {}

  CheckFinding& Add(CheckIssue issue, std::string where, std::string what);
  // The same about topic t, or a place in its text.
  void AddAbout(std::uint16_t t, CheckIssue issue, std::string where, std::string what,
                std::optional<std::size_t> textOffset = std::nullopt);

 private:
  std::vector<CheckFinding>& findings_;
};

}  // namespace scrtool
