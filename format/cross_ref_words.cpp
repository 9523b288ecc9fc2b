#include "format/cross_ref_words.h"

#include "format/play_file_format.h"
#include "format/topic_text_walker.h"

namespace format {

CrossRefWords FindCrossRefWords(std::span<const std::uint8_t> text, std::size_t start) {
  CrossRefWords words{start + 1, 0, false, false, false};
  TopicTextWalker opening(text, start);
  TextEvent e;
  words.opened = opening.Next(e) && e.offset == start && e.kind == TextEventKind::kSwitch &&
                 e.byte == kCrossRefSwitch;
  TopicTextWalker walk(text, start + 1);
  while (walk.Next(e)) {
    if (e.kind == TextEventKind::kSwitch && e.byte == kCrossRefSwitch) {
      words.end = e.offset;
      words.closed = true;
      return words;
    }
    if (e.kind == TextEventKind::kSwitch || e.kind == TextEventKind::kCrossRef)
      words.holdsCodes = true;
  }
  words.end = walk.StopOffset();
  return words;
}

std::vector<CodeInCrossRefWords> FindCodesInCrossRefWords(std::span<const std::uint8_t> text) {
  std::vector<CodeInCrossRefWords> found;
  ForEachCodeInCrossRefWords(text, [&](const CodeInCrossRefWords& code) {
    found.push_back(code);
    return true;
  });
  return found;
}

bool HasCodeInCrossRefWords(std::span<const std::uint8_t> text) {
  bool any = false;
  ForEachCodeInCrossRefWords(text, [&](const CodeInCrossRefWords&) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace format
