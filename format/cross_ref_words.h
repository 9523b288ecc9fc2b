// The grammar of a cross-reference in a decoded topic text, read by one
// scanner and written by one writer. Every valid text gives a
// cross-reference one form:
//
//   4 lo hi 5 words 5      words: characters, line ends and page breaks
//
// An attribute switch (1, 2, 3) or a cross-reference start (4) inside the
// words is a fault that the tool's builder and checker reject; the reader
// draws such a text as its switches say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "format/topic_text_walker.h"

namespace format {

// Appends the bytes of a cross-reference to `topic` whose words are `words`.
void AppendCrossRef(std::vector<std::uint8_t>& text, std::uint16_t topic,
                    std::span<const std::uint8_t> words);

enum class CrossRefPartKind : std::uint8_t {
  kWordsOpen,    // a code 5 right after a code 4 (crossRef): its words begin after it
  kWordsClose,   // a code 5 among words that opens no others: the words end before it
  kWordsCut,     // the text stops among words; offset: where the walk stopped
  kCodeInWords,  // a code 1, 2, 3 or 4 among words (a 4 there may open words of its own)
  kUnopened,     // a code 4 outside words not followed directly by a code 5
  kStraySwitch,  // a code 5 outside words that opens none
};

struct CrossRefPart {
  CrossRefPartKind kind;
  std::uint8_t code;     // the byte at `offset` (kWordsCut: 0)
  std::size_t offset;    // of the code (kUnopened: of the code 4)
  std::uint32_t line;    // of the code, from the scan's start as the walker counts
  std::size_t crossRef;  // the code 4 whose words these are (kUnopened: the 4 itself)
};

// Reads the cross-reference structure of a text from the walker's events.
// A code 5 right after a code 4 opens that 4's words, wherever it stands
// (among words too, after a code 4 that is there by fault); any other code 5
// among words closes them, and one outside words is stray. A code 4 whose
// topic bytes pass the end is not a cross-reference: the walk stops there.
class CrossRefScanner {
 public:
  // Scans `text` from its start, outside any cross-reference.
  explicit CrossRefScanner(std::span<const std::uint8_t> text) : walk_(text) {}
  // Scans from `wordsBegin` as among the words of the code 4 at `crossRef`.
  CrossRefScanner(std::span<const std::uint8_t> text, std::size_t wordsBegin, std::size_t crossRef)
      : walk_(text, wordsBegin), inWords_(true), owner_(crossRef) {}

  // The next part, in text order; false once the walk has stopped and its
  // last part (kWordsCut, or kUnopened for a code 4 just before the stop)
  // has been given.
  bool Next(CrossRefPart& part);

 private:
  TopicTextWalker walk_;
  bool inWords_ = false;
  std::size_t owner_ = 0;       // the code 4 whose words the scan is in
  bool afterCrossRef_ = false;  // the last event was a code 4, at lastCrossRef_
  std::size_t lastCrossRef_ = 0;
  std::uint32_t lastLine_ = 0;
  bool done_ = false;
};

// The words of the cross-reference whose words open at `start`, 3 bytes after
// its code 4: from start + 1 up to, not including, `end`, the next code 5 or
// where a walk from start + 1 stops (then `closed` is false).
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

// Every such code of the text, in text order. Only a cross-reference whose
// code 4 is followed directly by the code 5 has words; the walk ends where
// the text does.
std::vector<CodeInCrossRefWords> FindCodesInCrossRefWords(std::span<const std::uint8_t> text);

// Whether the text's cross-references leave the form every valid text gives
// them -- code 4 and its topic, code 5, characters and line ends (page breaks
// among them too), code 5 -- with no other code 5 anywhere: true for a code 4
// not followed directly by its opening 5, a code 5 outside that form, a code
// 1 to 4 among the words, or a text that ends inside them.
bool HasIrregularCrossRefs(std::span<const std::uint8_t> text);

}  // namespace format
