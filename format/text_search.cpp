#include "format/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "format/cp437_letters.h"
#include "format/topic_text_walker.h"

namespace format {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kNoBreakBlank = 0xFF;

bool IsBlank(std::uint8_t b) { return b == kBlank || b == kNoBreakBlank; }

// What each byte of a decoded text is to a search, the walker's reading of it
// (topic_text_walker.h) in two table lookups: the constructor is the cost of
// every search, so it reads the bytes in a loop of its own rather than as
// walker events with a call of the letter-case rules each.
struct ByteTables {
  std::array<bool, 256> code;            // the end code, a switch or a cross-reference start
  std::array<std::uint8_t, 256> folded;  // of any other byte: a blank for the blank ones
};

ByteTables MakeByteTables() {
  ByteTables t{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    t.code[b] = byte <= kCrossRefSwitch;
    t.folded[b] =
        IsBlank(byte) || byte == kLineEnd || byte == kPageBreak ? kBlank : Cp437ToUpper(byte);
  }
  return t;
}

const ByteTables kBytes = MakeByteTables();

}  // namespace

SearchPattern::SearchPattern(std::string_view cp437) {
  // Folded by the text's own rule; a code typed into a pattern is not there.
  for (const char c : cp437) {
    const std::uint8_t b = static_cast<std::uint8_t>(c);
    if (kBytes.code[b]) continue;
    const std::uint8_t folded = kBytes.folded[b];
    if (folded != kBlank || folded_.empty() || folded_.back() != kBlank) folded_.push_back(folded);
  }
}

SearchableText::SearchableText(std::span<const std::uint8_t> text) {
  // Room for every byte, cut afterwards to what was kept. Each shown byte is
  // written where the next character goes and kept unless it is a blank
  // after a blank: no branch on the text's letters and blanks, only on its
  // codes, which are few.
  const std::size_t size = text.size();
  chars_.resize(size);
  offsets_.resize(size);
  std::uint8_t* chars = chars_.data();
  std::uint32_t* offsets = offsets_.data();
  std::size_t n = 0;
  bool afterBlank = false;  // the last character kept is a blank
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t b = text[i];
    if (kBytes.code[b]) {
      if (b == kEndOfText) break;
      if (b == kCrossRefStart) {
        // Without both topic bytes the walker stops at the code.
        if (size - i < 3) break;
        i += 3;
      } else {
        ++i;  // a switch
      }
      continue;
    }
    const std::uint8_t folded = kBytes.folded[b];
    const bool blank = folded == kBlank;
    chars[n] = folded;
    offsets[n] = static_cast<std::uint32_t>(i);
    n += !(blank && afterBlank);
    afterBlank = blank;
    ++i;
  }
  chars_.resize(n);
  offsets_.resize(n);
}

bool SearchableText::MatchesAt(std::span<const std::uint8_t> p, std::size_t at) const {
  return chars_.size() - at >= p.size() && std::memcmp(chars_.data() + at, p.data(), p.size()) == 0;
}

TextMatch SearchableText::MatchAt(std::size_t at, std::size_t size) const {
  return {offsets_[at], static_cast<std::size_t>(offsets_[at + size - 1]) + 1};
}

std::optional<TextMatch> SearchableText::FindNext(const SearchPattern& pattern,
                                                  std::size_t from) const {
  const std::span<const std::uint8_t> p = pattern.Folded();
  if (p.empty() || p.size() > chars_.size()) return std::nullopt;
  std::size_t at = static_cast<std::size_t>(
      std::lower_bound(offsets_.begin(), offsets_.end(), from) - offsets_.begin());
  const std::size_t last = chars_.size() - p.size();
  while (at <= last) {
    const void* hit = std::memchr(chars_.data() + at, p[0], last - at + 1);
    if (!hit) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - chars_.data());
    if (MatchesAt(p, at)) return MatchAt(at, p.size());
    ++at;
  }
  return std::nullopt;
}

std::optional<TextMatch> SearchableText::FindPrevious(const SearchPattern& pattern,
                                                      std::size_t before) const {
  const std::span<const std::uint8_t> p = pattern.Folded();
  if (p.empty() || p.size() > chars_.size()) return std::nullopt;
  std::size_t end = static_cast<std::size_t>(
      std::lower_bound(offsets_.begin(), offsets_.end(), before) - offsets_.begin());
  end = std::min(end, chars_.size() - p.size() + 1);
  for (std::size_t at = end; at-- > 0;)
    if (chars_[at] == p[0] && MatchesAt(p, at)) return MatchAt(at, p.size());
  return std::nullopt;
}

std::size_t SearchableText::FindAll(const SearchPattern& pattern, std::size_t limit,
                                    std::vector<TextMatch>& matches) const {
  std::size_t count = 0;
  std::size_t from = 0;
  while (const std::optional<TextMatch> m = FindNext(pattern, from)) {
    if (count < limit) matches.push_back(*m);
    ++count;
    from = m->begin + 1;
  }
  return count;
}

std::optional<TextPlace> PlaceOfOffset(std::span<const std::uint8_t> text,
                                       const TopicLayout& layout, std::size_t offset) {
  const int pages = std::clamp<int>(layout.pageCount, 0, kMaxPages);
  for (int k = 1; k <= pages; ++k) {
    const std::size_t begin = layout.pageStart[k];
    const std::size_t end = std::min<std::size_t>(layout.pageStart[k + 1], text.size());
    if (offset < begin || offset >= end) continue;
    TopicTextWalker walk(text.first(end), begin);
    TextEvent e;
    while (walk.Next(e))
      if (e.offset >= offset)
        return TextPlace{k, static_cast<int>(e.line) + 1,
                         layout.firstColumn + static_cast<int>(e.column)};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace format
