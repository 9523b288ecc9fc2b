// Finding text in a topic the way the reader shows it: the rules of a match,
// the one place every search of the program (the viewer's, the topic list's,
// scrtool's) takes them from.
//
// - A match is on the visible characters: the attribute switches (1, 2, 3,
//   5) and a cross-reference start with its two topic bytes are not there.
// - A line end, a page break and any run of blanks (and of no-break
//   blanks) are one blank, so a phrase is found across a line break.
// - Letter case is ignored, for ASCII and for the accented letters of code
//   page 437 (format/cp437_letters.h).
// - A match is given as offsets in the decoded text: `begin` of its first
//   visible byte, `end` one past its last. The cells the viewer draws from
//   the bytes in [begin, end) are the match on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/topic_layout.h"

namespace format {

// What is searched for, folded as the text is.
class SearchPattern {
 public:
  SearchPattern() = default;
  // `cp437`: the characters as typed, in code page 437.
  explicit SearchPattern(std::string_view cp437);

  bool Empty() const { return folded_.empty(); }
  std::span<const std::uint8_t> Folded() const { return folded_; }

 private:
  std::vector<std::uint8_t> folded_;
};

struct TextMatch {
  std::size_t begin, end;
  friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// A decoded topic text as a search reads it, made once and searched many
// times. Safe on any bytes: it stops where the walker stops.
class SearchableText {
 public:
  explicit SearchableText(std::span<const std::uint8_t> text);

  // The first match that begins at or after text offset `from`.
  std::optional<TextMatch> FindNext(const SearchPattern& pattern, std::size_t from = 0) const;
  // The last match that begins before text offset `before`.
  std::optional<TextMatch> FindPrevious(const SearchPattern& pattern, std::size_t before) const;
  // Every match in order, each from the offset after the one before begins,
  // at most `limit`; how many there are in all.
  std::size_t FindAll(const SearchPattern& pattern, std::size_t limit,
                      std::vector<TextMatch>& matches) const;

  // The folded characters, one for each visible character or blank run, and
  // the text offset of each one's first byte.
  std::span<const std::uint8_t> Folded() const { return chars_; }
  std::span<const std::uint32_t> Offsets() const { return offsets_; }

 private:
  bool MatchesAt(std::span<const std::uint8_t> p, std::size_t at) const;
  TextMatch MatchAt(std::size_t at, std::size_t size) const;

  std::vector<std::uint8_t> chars_;
  std::vector<std::uint32_t> offsets_;  // of each folded character's first byte in the text
};

// Where text offset `offset` is drawn by the viewer with `layout`: its page,
// its line on the page (from 1) and its window column (from firstColumn, as
// the layout counts them). Nothing for an offset on no recorded page.
struct TextPlace {
  int page;
  int line;
  int column;
  friend bool operator==(const TextPlace&, const TextPlace&) = default;
};
std::optional<TextPlace> PlaceOfOffset(std::span<const std::uint8_t> text,
                                       const TopicLayout& layout, std::size_t offset);

}  // namespace format
