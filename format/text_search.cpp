#include "format/text_search.h"

#include <algorithm>
#include <cstring>

#include "format/cp437_letters.h"
#include "format/topic_text_walker.h"

namespace format {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kNoBreakBlank = 0xFF;

bool IsBlank(std::uint8_t b) { return b == kBlank || b == kNoBreakBlank; }

}  // namespace

SearchPattern::SearchPattern(std::string_view cp437) {
  for (const char c : cp437) {
    const std::uint8_t b = static_cast<std::uint8_t>(c);
    if (IsBlank(b) || b == kLineEnd || b == kPageBreak) {
      if (folded_.empty() || folded_.back() != kBlank) folded_.push_back(kBlank);
    } else if (b > kCrossRefSwitch) {
      folded_.push_back(Cp437ToUpper(b));
    }
  }
}

SearchableText::SearchableText(std::span<const std::uint8_t> text) {
  chars_.reserve(text.size());
  offsets_.reserve(text.size());
  TopicTextWalker walk(text);
  TextEvent e;
  while (walk.Next(e)) {
    std::uint8_t shown;
    if (e.kind == TextEventKind::kCharacter)
      shown = IsBlank(e.byte) ? kBlank : Cp437ToUpper(e.byte);
    else if (e.kind == TextEventKind::kNewLine || e.kind == TextEventKind::kNewPage)
      shown = kBlank;
    else
      continue;  // switches and cross-reference starts are not shown
    if (shown == kBlank && !chars_.empty() && chars_.back() == kBlank) continue;
    chars_.push_back(shown);
    offsets_.push_back(static_cast<std::uint32_t>(e.offset));
  }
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
