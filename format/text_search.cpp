#include "format/text_search.h"

#include <algorithm>
#include <array>
#include <bit>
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
  std::array<std::uint8_t, 256> base;    // folded, and without a diacritic
  std::array<bool, 256> accented;        // a folded letter with a diacritic, matched exactly
};

ByteTables MakeByteTables() {
  ByteTables t{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    t.code[b] = byte <= kCrossRefSwitch;
    const bool blank = IsBlank(byte) || byte == kLineEnd || byte == kPageBreak;
    t.folded[b] = blank ? kBlank : Cp437ToUpper(byte);
    t.base[b] = blank ? kBlank : Cp437ToBase(byte);
    t.accented[b] = !blank && Cp437ToBase(byte) != Cp437ToUpper(byte);
  }
  return t;
}

const ByteTables kBytes = MakeByteTables();

// What a byte is to the scan of FindPagedMatches (SearchPattern::ScanTable).
enum ScanKind : std::uint8_t { kPlain, kStop, kCrossRef, kSwitch, kLine, kPage, kFirst };

}  // namespace

SearchPattern::SearchPattern(std::string_view cp437) {
  // Folded by the text's own rule; a code typed into a pattern is not there.
  for (const char c : cp437) {
    const std::uint8_t b = static_cast<std::uint8_t>(c);
    if (kBytes.code[b]) continue;
    // A letter typed without a diacritic stands for every form of it.
    const std::uint8_t folded = kBytes.accented[b] ? kBytes.folded[b] : kBytes.base[b];
    if (folded != kBlank || folded_.empty() || folded_.back() != kBlank) folded_.push_back(folded);
    hasAccented_ = hasAccented_ || kBytes.accented[b];
  }
  if (folded_.empty()) return;
  // The bytes a scan stops at: the codes, the line ends and page breaks
  // the page rule counts, and the forms of the first character.
  const std::uint8_t first = folded_[0];
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    std::uint8_t kind = kPlain;
    if (byte == kEndOfText)
      kind = kStop;
    else if (byte == kCrossRefStart)
      kind = kCrossRef;
    else if (kBytes.code[b])
      kind = kSwitch;
    else if (byte == kLineEnd)
      kind = kLine;
    else if (byte == kPageBreak)
      kind = kPage;
    else if ((kBytes.accented[first] ? kBytes.folded[b] : kBytes.base[b]) == first)
      kind = kFirst;
    scan_[b] = kind;
  }
}

SearchableText::SearchableText(std::span<const std::uint8_t> text) {
  // Room for every byte, cut afterwards to what was kept. Each shown byte is
  // written where the next character goes and kept unless it is a blank
  // after a blank: no branch on the text's letters and blanks, only on its
  // codes, which are few.
  const std::size_t size = text.size();
  chars_.resize(size);
  bases_.resize(size);
  offsets_.resize(size);
  std::uint8_t* chars = chars_.data();
  std::uint8_t* bases = bases_.data();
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
    bases[n] = kBytes.base[b];
    offsets[n] = static_cast<std::uint32_t>(i);
    n += !(blank && afterBlank);
    afterBlank = blank;
    ++i;
  }
  chars_.resize(n);
  bases_.resize(n);
  offsets_.resize(n);
}

bool SearchableText::MatchesAt(const SearchPattern& pattern, std::size_t at) const {
  const std::span<const std::uint8_t> p = pattern.Folded();
  if (chars_.size() - at < p.size()) return false;
  if (!pattern.HasAccented()) return std::memcmp(bases_.data() + at, p.data(), p.size()) == 0;
  // A letter typed with its diacritic is that letter; any other character
  // is found in the text without diacritics.
  for (std::size_t i = 0; i < p.size(); ++i)
    if ((kBytes.accented[p[i]] ? chars_ : bases_)[at + i] != p[i]) return false;
  return true;
}

const std::vector<std::uint8_t>& SearchableText::FirstCharacters(
    const SearchPattern& pattern) const {
  return kBytes.accented[pattern.Folded()[0]] ? chars_ : bases_;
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
  const std::uint8_t* first = FirstCharacters(pattern).data();
  while (at <= last) {
    const void* hit = std::memchr(first + at, p[0], last - at + 1);
    if (!hit) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - first);
    if (MatchesAt(pattern, at)) return MatchAt(at, p.size());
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
  const std::vector<std::uint8_t>& first = FirstCharacters(pattern);
  for (std::size_t at = end; at-- > 0;)
    if (first[at] == p[0] && MatchesAt(pattern, at)) return MatchAt(at, p.size());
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

namespace {

bool IsShownBlank(std::uint8_t b) { return kBytes.folded[b] == kBlank && !kBytes.code[b]; }

// Past the codes at `j`: false when the text stops there (the end code, a
// cross-reference without both topic bytes, the end of the span).
bool SkipCodes(std::span<const std::uint8_t> text, std::size_t& j) {
  while (j < text.size() && kBytes.code[text[j]]) {
    if (text[j] == kEndOfText) return false;
    if (text[j] == kCrossRefStart) {
      if (text.size() - j < 3) return false;
      j += 3;
    } else {
      ++j;
    }
  }
  return j < text.size();
}

// The end of the match of `p` whose first character is the byte at `at`
// (not a code, not a blank), read as SearchableText reads the text; 0 for
// none.
std::size_t MatchEndFrom(std::span<const std::uint8_t> text, std::span<const std::uint8_t> p,
                         std::size_t at) {
  std::size_t j = at, last = at;
  for (const std::uint8_t want : p) {
    if (j >= text.size() || (kBytes.code[text[j]] && !SkipCodes(text, j))) return 0;
    const std::uint8_t b = text[j];
    if (want == kBlank) {
      if (!IsShownBlank(b)) return 0;
      last = j;
      // The rest of the run, codes within it included, is the same blank.
      for (++j; SkipCodes(text, j) && IsShownBlank(text[j]);) ++j;
      continue;
    }
    if ((kBytes.accented[want] ? kBytes.folded[b] : kBytes.base[b]) != want) return 0;
    last = j++;
  }
  return last + 1;
}

// Eight bytes as one word, each byte's test in the high bit of its own
// byte of a mask: exact for every byte, no carry from one into the next.
using Word = std::uint64_t;
constexpr Word kLows = 0x7F7F7F7F7F7F7F7Full;
constexpr Word kHighs = 0x8080808080808080ull;
constexpr Word Each(std::uint8_t b) { return 0x0101010101010101ull * b; }

Word Load(const std::uint8_t* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}
Word ZeroBytes(Word v) { return ~(((v & kLows) + kLows) | v | kLows); }
Word BytesBelow(Word v, std::uint8_t n) { return ~(((v & kLows) + Each(0x80 - n)) | v) & kHighs; }
Word BytesEqual(Word v, std::uint8_t b) { return ZeroBytes(v ^ Each(b)); }

// The place (0 to 7) in the word of the first byte of `mask` that is set,
// which it then clears.
std::size_t TakeFirstByte(Word& mask) {
  if constexpr (std::endian::native == std::endian::little) {
    const int bit = std::countr_zero(mask);
    mask &= mask - 1;
    return static_cast<std::size_t>(bit / 8);
  } else {
    const int bit = std::countl_zero(mask);
    mask &= ~(Word{1} << (63 - bit));
    return static_cast<std::size_t>(bit / 8);
  }
}

// Whether eight bytes of a text may hold one FindPagedMatches stops at: a
// code, a line end or page break (all below 14), or the pattern's first
// character where the byte after it may be its second (that pair's folded
// forms, any byte above 127 for the accented ones, a code or blank between).
class WordFilter {
 public:
  explicit WordFilter(std::span<const std::uint8_t> p)
      : first_(Forms(p[0])),
        second_(p.size() > 1 ? Forms(p[1]) : Forms(0)),
        pair_(p.size() > 1),
        secondBlank_(pair_ && p[1] == kBlank) {}

  // Of the eight bytes at `at`, those that may (the byte after them must be
  // in the text).
  Word Stops(const std::uint8_t* at) const {
    const Word w = Load(at);
    Word candidates = first_.Matching(w);
    if (pair_) {
      const Word next = Load(at + 1);
      Word seconds = second_.Matching(next) | BytesBelow(next, 14);
      if (secondBlank_) seconds |= BytesEqual(next, kBlank) | BytesEqual(next, kNoBreakBlank);
      candidates &= seconds;
    }
    return candidates | BytesBelow(w, 14);
  }

  // Stops of the kBlock bytes at `at`, one byte of `flags` each (1: may
  // stop), in a loop of plain byte tests that the compiler can do many
  // bytes at a time; the byte after them must be in the text.
  static constexpr std::size_t kBlock = 64;
  void BlockStops(const std::uint8_t* at, std::uint8_t* flags) const {
    const ByteForms f = first_.bytes, n = second_.bytes;
    for (std::size_t k = 0; k < kBlock; ++k) {
      const std::uint8_t b = at[k], c = at[k + 1];
      const bool first = ((b | f.caseBit) == f.target) | (f.accented & (b >= 0x80));
      const bool second = !pair_ | ((c | n.caseBit) == n.target) | (n.accented & (c >= 0x80)) |
                          (c < 14) | (secondBlank_ & ((c == kBlank) | (c == kNoBreakBlank)));
      flags[k] = static_cast<std::uint8_t>((b < 14) | (first & second));
    }
  }

 private:
  struct ByteForms {
    std::uint8_t caseBit, target;
    bool accented;
  };
  // The bytes a folded character may stand for: an ASCII letter in either
  // case (one test: a letter's cases differ only in the bit 0x20), any
  // other byte as itself, and any byte above 127 where the character has
  // accented forms.
  struct Forms {
    explicit Forms(std::uint8_t c) {
      const bool letter = c >= 'A' && c <= 'Z';
      bytes.caseBit = letter ? 0x20 : 0;
      bytes.target = letter ? static_cast<std::uint8_t>(c | 0x20) : c;
      caseBit = Each(bytes.caseBit);
      target = Each(bytes.target);
      for (int b = 0x80; b < 0x100 && !accented; ++b)
        accented = Cp437ToBase(static_cast<std::uint8_t>(b)) == c ||
                   Cp437ToUpper(static_cast<std::uint8_t>(b)) == c;
      bytes.accented = accented;
    }
    Word Matching(Word w) const {
      return ZeroBytes((w | caseBit) ^ target) | (accented ? w & kHighs : 0);
    }
    Word caseBit = 0, target = 0;
    bool accented = false;
    ByteForms bytes{};
  };

  Forms first_, second_;
  bool pair_, secondBlank_;
};

// FindPagedMatches the long way, for a pattern that begins with a blank
// (where a match begins depends on the bytes before it): the searchable
// text, and the layout's pages.
void FindPagedMatchesLaidOut(std::span<const std::uint8_t> text, const SearchPattern& pattern,
                             std::uint8_t windowRows, std::vector<PagedMatch>& matches) {
  TopicLayout layout{};
  constexpr std::uint8_t kAnyWidth = 80;  // the pages do not depend on the width
  LayOutTopic(text, {kAnyWidth, windowRows}, {}, layout);
  const SearchableText searchable(text);
  for (std::optional<TextMatch> m = searchable.FindNext(pattern); m;
       m = searchable.FindNext(pattern, m->begin + 1))
    if (const int page = PageOfOffset(layout, m->begin); page != 0)
      matches.push_back({*m, static_cast<std::uint8_t>(page)});
}

}  // namespace

void FindPagedMatches(std::span<const std::uint8_t> text, const SearchPattern& pattern,
                      std::uint8_t windowRows, std::vector<PagedMatch>& matches) {
  const std::span<const std::uint8_t> p = pattern.Folded();
  if (p.empty()) return;
  if (p[0] == kBlank) return FindPagedMatchesLaidOut(text, pattern, windowRows, matches);
  const std::array<std::uint8_t, 256>& kind = pattern.ScanTable();
  // The pages as LayOutTopic closes them; past the last one it records,
  // nothing is shown.
  PageRule rule(static_cast<std::uint16_t>(windowRows - 2));
  const std::size_t size = text.size();
  const WordFilter filter(p);
  // False where the scan ends: the text stops, or the pages are full.
  const auto step = [&](std::size_t& i) {
    const std::uint8_t k = kind[text[i]];
    if (k == kFirst) {
      if (const std::size_t end = MatchEndFrom(text, p, i); end != 0)
        matches.push_back({{i, end}, static_cast<std::uint8_t>(rule.Closed() + 1)});
    } else if (k == kLine) {
      if (rule.LineEnd()) rule.Close(i + 1);
    } else if (k == kPage) {
      if (rule.PageBreak(i)) rule.Close(i + 1);
    } else if (k == kStop) {
      return false;
    } else if (k == kCrossRef) {
      if (size - i < 3) return false;
      i += 2;
    }
    ++i;
    return rule.Closed() < kMaxPages;
  };
  std::size_t i = 0;
  // A block at a time, then eight bytes, only those that may stop the scan
  // read.
  std::array<std::uint8_t, WordFilter::kBlock> flags;
  while (size - i > WordFilter::kBlock) {
    const std::size_t block = i;
    filter.BlockStops(text.data() + block, flags.data());
    for (std::size_t k = 0; k < WordFilter::kBlock; k += 8)
      for (Word stops = Load(flags.data() + k); stops != 0;) {
        const std::size_t at = block + k + TakeFirstByte(stops);
        if (at >= i && !step(i = at)) return;
      }
    i = std::max(i, block + WordFilter::kBlock);
  }
  while (size - i > 8) {
    const std::size_t word = i;
    for (Word stops = filter.Stops(text.data() + word); stops != 0;) {
      const std::size_t at = word + TakeFirstByte(stops);
      if (at >= i && !step(i = at)) return;
    }
    i = std::max(i, word + 8);
  }
  while (i < size)
    if (!step(i)) return;
}

int PageOfOffset(const TopicLayout& layout, std::size_t offset) {
  const int pages = std::clamp<int>(layout.pageCount, 0, kMaxPages);
  if (pages == 0 || offset < layout.pageStart[1] || offset >= layout.pageStart[pages + 1]) return 0;
  // The last page that begins at or before the offset.
  const auto* first = layout.pageStart.data() + 1;
  return static_cast<int>(std::upper_bound(first, first + pages, offset) - first);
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

ShownCharacters::ShownCharacters(std::span<const std::uint8_t> text) : text_(text) { Advance(); }

void ShownCharacters::AdvanceOverCodesAndBlanks() {
  std::size_t j = next_;
  more_ = SkipCodes(text_, j);
  if (!more_) return;
  offset_ = j;
  const std::uint8_t b = text_[j++];
  if (IsShownBlank(b)) {
    char_ = kBlank;
    while (SkipCodes(text_, j) && IsShownBlank(text_[j])) ++j;
  } else {
    char_ = b;
  }
  next_ = j;
}

std::vector<std::optional<TextPlace>> PlacesOfOffsets(std::span<const std::uint8_t> text,
                                                      const TopicLayout& layout,
                                                      std::span<const std::size_t> offsets) {
  std::vector<std::optional<TextPlace>> places(offsets.size());
  const int pages = std::clamp<int>(layout.pageCount, 0, kMaxPages);
  std::size_t i = 0;
  for (int k = 1; k <= pages && i < offsets.size(); ++k) {
    const std::size_t begin = layout.pageStart[k];
    const std::size_t end = std::min<std::size_t>(layout.pageStart[k + 1], text.size());
    while (i < offsets.size() && offsets[i] < begin) ++i;
    if (i == offsets.size() || offsets[i] >= end) continue;
    // Each offset takes the first character at or after it, as
    // PlaceOfOffset does, in one walk of the page.
    TopicTextWalker walk(text.first(end), begin);
    TextEvent e;
    while (i < offsets.size() && offsets[i] < end && walk.Next(e))
      for (; i < offsets.size() && offsets[i] <= e.offset; ++i)
        places[i] = TextPlace{k, static_cast<int>(e.line) + 1,
                              layout.firstColumn + static_cast<int>(e.column)};
    while (i < offsets.size() && offsets[i] < end) ++i;  // after the page's last character
  }
  return places;
}

}  // namespace format
