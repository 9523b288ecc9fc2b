// The words of a cross-reference: the bytes after the code 5 that opens them
// (at the cross-reference's code 4 plus 3) up to the next code 5. A valid
// text holds only characters and line ends there; an attribute switch (1, 2,
// 3) or a cross-reference start (4) inside the words is a fault that the
// tool's builder and checker reject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/play_file_format.h"
#include "format/topic_text_walker.h"

namespace format {

// The words of the cross-reference whose words open at `start`: from
// start + 1 up to, not including, `end`, the next code 5 or where a walk from
// start + 1 stops (then `closed` is false).
struct CrossRefWords {
  std::size_t begin;
  std::size_t end;
  bool opened;      // the byte at `start` is the code 5
  bool closed;      // a code 5 ends them
  bool holdsCodes;  // a code 1, 2, 3 or 4 lies among them
};
CrossRefWords FindCrossRefWords(std::span<const std::uint8_t> text, std::size_t start);

// A code that does not belong in a cross-reference's words.
struct CodeInCrossRefWords {
  std::size_t offset;    // of the code
  std::uint32_t line;    // of the text, from 1 (line ends and page breaks begin a line)
  std::uint8_t code;     // 1, 2, 3 or 4
  std::size_t crossRef;  // offset of the code 4 whose words hold it
};

// Calls `found` for every such code of the text, in text order, until it
// returns false. Only a cross-reference whose code 4 is followed directly by
// the code 5 has words; the walk ends where the text does.
template <typename Found>
void ForEachCodeInCrossRefWords(std::span<const std::uint8_t> text, Found&& found) {
  std::optional<std::size_t> inWords;  // the code 4 whose words the walk is in
  std::optional<std::size_t> opening;  // a code 4 just walked, whose words may open next
  TopicTextWalker walk(text);
  TextEvent e;
  while (walk.Next(e)) {
    const std::optional<std::size_t> justStarted = opening;
    opening.reset();
    bool more = true;
    switch (e.kind) {
      case TextEventKind::kSwitch:
        if (e.byte == kCrossRefSwitch) {
          // The next code 5 ends the words; it opens those of a code 4 right before it.
          inWords = justStarted;
        } else if (inWords) {
          more = found(CodeInCrossRefWords{e.offset, e.line + 1, e.byte, *inWords});
        }
        break;
      case TextEventKind::kCrossRef:
        if (inWords) more = found(CodeInCrossRefWords{e.offset, e.line + 1, e.byte, *inWords});
        opening = e.offset;
        break;
      default:
        break;
    }
    if (!more) return;
  }
}

// Every such code of the text, in text order.
std::vector<CodeInCrossRefWords> FindCodesInCrossRefWords(std::span<const std::uint8_t> text);

// Whether the text holds any such code; no valid text does.
bool HasCodeInCrossRefWords(std::span<const std::uint8_t> text);

}  // namespace format
