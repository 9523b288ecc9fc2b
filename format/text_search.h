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
// - A letter typed without a diacritic matches that letter with any
//   diacritic ("Zoe" finds "Zoë", "e" finds é è ê ë); a letter typed with
//   one matches that one only ("é" finds "É", not "e"). A letter the code
//   page lacks is typed as its base letters (platform/typed_text.h).
// - A match is given as offsets in the decoded text: `begin` of its first
//   visible byte, `end` one past its last. The cells the viewer draws from
//   the bytes in [begin, end) are the match on the screen.
#pragma once

#include <array>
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
  // Each character in upper case; a letter with a diacritic as typed, any
  // other letter as its base letter (format::Cp437ToBase).
  std::span<const std::uint8_t> Folded() const { return folded_; }
  // Whether a letter with a diacritic is among them: it is matched exactly.
  bool HasAccented() const { return hasAccented_; }
  // What each byte is to a scan of a text for the pattern (FindPagedMatches).
  const std::array<std::uint8_t, 256>& ScanTable() const { return scan_; }

 private:
  std::vector<std::uint8_t> folded_;
  bool hasAccented_ = false;
  std::array<std::uint8_t, 256> scan_{};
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
  bool MatchesAt(const SearchPattern& pattern, std::size_t at) const;
  // The characters the pattern's first one is looked for among.
  const std::vector<std::uint8_t>& FirstCharacters(const SearchPattern& pattern) const;
  TextMatch MatchAt(std::size_t at, std::size_t size) const;

  std::vector<std::uint8_t> chars_;
  std::vector<std::uint8_t> bases_;     // each of chars_ without its diacritic
  std::vector<std::uint32_t> offsets_;  // of each folded character's first byte in the text
};

// The characters of a text as a search reads them, one at a time, from its
// start: each visible character, and one blank for each run of blanks,
// line ends and page breaks (the codes within it included), at the offset
// of the run's first byte; the characters are the text's own, not folded
// (a no-break blank as a blank). A cheap value: copy it to read ahead.
class ShownCharacters {
 public:
  explicit ShownCharacters(std::span<const std::uint8_t> text);
  // False once the text stops (the end code, a cut cross-reference, its end).
  bool More() const { return more_; }
  std::uint8_t Character() const { return char_; }
  std::size_t Offset() const { return offset_; }
  void Advance() {
    // Most characters are neither a code (0 to 5) nor a blank: taken at once.
    if (next_ < text_.size()) {
      const std::uint8_t b = text_[next_];
      if (b > 5 && b != ' ' && b != 0xFF && b != 13 && b != 12) {
        more_ = true;
        offset_ = next_++;
        char_ = b;
        return;
      }
    }
    AdvanceOverCodesAndBlanks();
  }

 private:
  void AdvanceOverCodesAndBlanks();

  std::span<const std::uint8_t> text_;
  std::size_t next_ = 0;  // the byte after the character's (or its run's last)
  std::size_t offset_ = 0;
  std::uint8_t char_ = 0;
  bool more_ = false;
};

// A match and the page (1..49) that holds its first character.
struct PagedMatch {
  TextMatch match;
  std::uint8_t page;
  friend bool operator==(const PagedMatch&, const PagedMatch&) = default;
};

// Every match of `pattern` in `text` that begins on a page a layout for a
// window `windowRows` high records (LayOutTopic), in order, each with its
// page, appended to `matches`: the matches of SearchableText(text).FindAll
// on the pages of the layout, found in one pass over the bytes without
// making either. The search of a whole play, where most topics hold no
// match and those that do are only counted or listed.
void FindPagedMatches(std::span<const std::uint8_t> text, const SearchPattern& pattern,
                      std::uint8_t windowRows, std::vector<PagedMatch>& matches);

// The page of `layout` whose bytes hold text offset `offset`: 1 to
// pageCount, 0 for none.
int PageOfOffset(const TopicLayout& layout, std::size_t offset);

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
// PlaceOfOffset of each of `offsets` (in ascending order), in one walk over
// the pages that hold them.
std::vector<std::optional<TextPlace>> PlacesOfOffsets(std::span<const std::uint8_t> text,
                                                      const TopicLayout& layout,
                                                      std::span<const std::size_t> offsets);

}  // namespace format
