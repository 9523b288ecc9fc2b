// The words of a cross-reference: the bytes after the code 5 that opens them
// (at the cross-reference's code 4 plus 3) up to the next code 5. A valid
// text holds only characters and line ends there; an attribute switch (1, 2,
// 3) or a cross-reference start (4) inside the words is a fault that the
// tool's builder and checker reject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
