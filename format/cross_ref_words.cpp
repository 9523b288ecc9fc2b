/*
 * Scans decoded topic text for cross-references, taking events from a TopicTextWalker instead of
 * comparing raw bytes. The target topic after a code 4 gives no event of its own, so an opening
 * code 5 directly behind it is simply the next event. The functions keep no state between calls.
 */
#include "format/cross_ref_words.h"

#include <optional>

#include "format/play_file_format.h"
#include "format/topic_text_walker.h"

namespace format {

CrossRefWords FindCrossRefWords(std::span<const std::uint8_t> text, std::size_t start) {
  CrossRefWords words{start + 1, 0, false, false, false};
  TopicTextWalker opening(text, start);
  TextEvent e;
  // The first event must lie at `start` itself; if it does not, the words are still searched from
  // start + 1.
  words.opened = opening.Next(e) && e.offset == start && e.kind == TextEventKind::kSwitch &&
                 e.byte == kCrossRefSwitch;
  TopicTextWalker walk(text, start + 1);
  while (walk.Next(e)) {
    if (e.kind == TextEventKind::kSwitch && e.byte == kCrossRefSwitch) {
      words.end = e.offset;
      words.closed = true;
      return words;
    }
    // A stray code is only noted, so the search still reaches the closing code 5.
    if (e.kind == TextEventKind::kSwitch || e.kind == TextEventKind::kCrossRef)
      words.holdsCodes = true;
  }
  words.end = walk.StopOffset();
  return words;
}

std::vector<CodeInCrossRefWords> FindCodesInCrossRefWords(std::span<const std::uint8_t> text) {
  std::vector<CodeInCrossRefWords> found;
  std::optional<std::size_t> inWords;  // the code 4 whose words the walk is in
  std::optional<std::size_t> opening;  // a code 4 just walked, whose words may open next
  TopicTextWalker walk(text);
  TextEvent e;
  while (walk.Next(e)) {
    // A code 4 counts as just walked for one event only: a character between it and a code 5
    // leaves that 5 opening nothing.
    const std::optional<std::size_t> justStarted = opening;
    opening.reset();
    switch (e.kind) {
      case TextEventKind::kSwitch:
        if (e.byte == kCrossRefSwitch) {
          // The next code 5 ends the words; it opens those of a code 4 right before it.
          inWords = justStarted;
        } else if (inWords) {
          found.push_back({e.offset, e.line + 1, e.byte, *inWords});
        }
        break;
      case TextEventKind::kCrossRef:
        if (inWords) found.push_back({e.offset, e.line + 1, e.byte, *inWords});
        // This holds inside words too: with codes 4, 5 at 10 and 13, then 4, 5 at 20 and 23, the 4
        // at 20 is reported under 10, and later codes under 20.
        opening = e.offset;
        break;
      default:
        break;
    }
  }
  return found;
}

bool HasIrregularCrossRefs(std::span<const std::uint8_t> text) {
  enum class At { kText, kOpening, kWords };
  At at = At::kText;
  TopicTextWalker walk(text);
  TextEvent e;
  while (walk.Next(e)) {
    const bool crossRefSwitch = e.kind == TextEventKind::kSwitch && e.byte == kCrossRefSwitch;
    const bool code = e.kind == TextEventKind::kSwitch || e.kind == TextEventKind::kCrossRef;
    switch (at) {
      case At::kText:
        if (crossRefSwitch) return true;  // a code 5 that no code 4 opens
        if (e.kind == TextEventKind::kCrossRef) at = At::kOpening;
        break;
      case At::kOpening:
        if (!crossRefSwitch) return true;  // a code 4 without its opening 5
        at = At::kWords;
        break;
      case At::kWords:
        if (crossRefSwitch)
          at = At::kText;
        else if (code)
          return true;  // a code among the words
        break;
    }
  }
  // Ending after a code 4 or inside its words is irregular; an empty text is regular.
  return at != At::kText;
}

}  // namespace format
