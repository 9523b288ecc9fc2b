// What is known of the hits of one search pattern in one open play: for each
// topic, whether it has been read for the pattern and, once it has, every
// hit in it that a recorded page shows. Every search of the play (the
// viewer's '/', 'n' and 'N', the topic list's list of hits, scrtool's
// search; hit_search.h)
// asks here before it reads a topic and records here what it read, so that
// for one pattern each topic is read at most once: after the first search,
// 'n' and 'N' answer from what is known, however many topics the play has
// and however many presses come in a row, and a search without a hit
// answers at once.
//
// The hits belong to the play file and the viewer window they were found
// for (a hit's page depends on the window): a play's session holds one
// store, and a new pattern starts a new one. The kept hits are bounded
// (mostKept, about 8 MiB by default): a topic whose hits no longer fit is
// known to hold hits that are not kept, and is read again when they are
// wanted, so that the memory stays bounded whatever a play holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "format/text_search.h"

namespace format {

// A match of a search in a play: its topic, its offsets in the topic's
// decoded text, and the page (1..49) that holds its first character.
struct SearchHit {
  std::uint16_t topic;
  TextMatch match;
  std::uint8_t page;
  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

inline constexpr std::size_t kMostKeptHits = std::size_t{1} << 18;

class KnownHits {
 public:
  // The empty pattern: nothing is ever a hit, and nothing is recorded.
  KnownHits() = default;
  // Nothing known yet of `pattern`'s hits.
  explicit KnownHits(SearchPattern pattern, std::size_t mostKept = kMostKeptHits);

  const SearchPattern& Pattern() const { return pattern_; }

  enum class Known : std::uint8_t {
    kNotRead,      // the topic has not been read for the pattern
    kHits,         // its hits are kept (none, for a topic without any)
    kHitsNotKept,  // it holds hits past the bound: read it again for them
  };
  Known What(std::uint16_t topic) const;
  // The kept hits of a kHits topic in text order; none for any other. Valid
  // until the next Record.
  std::span<const SearchHit> Hits(std::uint16_t topic) const;
  // How many hits a recorded topic holds, kept or not; 0 for one not read.
  std::size_t Count(std::uint16_t topic) const;

  // What reading a topic found: its shown hits in text order, each of this
  // topic (none for a topic without text or one that cannot be read). They
  // are kept when the bound leaves room for all of them. A topic is
  // recorded once; a second record of it changes nothing.
  void Record(std::uint16_t topic, std::span<const SearchHit> hits);

 private:
  struct TopicEntry {
    std::uint32_t first = 0;  // of its hits in kept_
    std::uint32_t count = 0;
    Known known = Known::kNotRead;
  };

  SearchPattern pattern_;
  std::size_t mostKept_ = 0;
  std::vector<TopicEntry> topics_;  // topic n at n; grown to the highest recorded
  std::vector<SearchHit> kept_;
};

}  // namespace format
