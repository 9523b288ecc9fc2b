/*
 * Keeps the hits of recorded topics end to end in one vector, with an entry per topic giving its
 * run's start and length. Record appends a run and Hits cuts it out again, both asking What first.
 */
#include "format/known_hits.h"

#include <utility>

namespace format {

KnownHits::KnownHits(SearchPattern pattern, std::size_t mostKept)
    : pattern_(std::move(pattern)), mostKept_(mostKept) {}

KnownHits::Known KnownHits::What(std::uint16_t topic) const {
  return topic < topics_.size() ? topics_[topic].known : Known::kNotRead;
}

std::span<const SearchHit> KnownHits::Hits(std::uint16_t topic) const {
  if (What(topic) != Known::kHits) return {};
  const TopicEntry& entry = topics_[topic];
  return std::span(kept_).subspan(entry.first, entry.count);
}

std::size_t KnownHits::Count(std::uint16_t topic) const {
  return What(topic) == Known::kNotRead ? 0 : topics_[topic].count;
}

void KnownHits::Record(std::uint16_t topic, std::span<const SearchHit> hits) {
  if (pattern_.Empty() || What(topic) != Known::kNotRead) return;
  if (topic >= topics_.size()) topics_.resize(std::size_t{topic} + 1);
  TopicEntry& entry = topics_[topic];
  // kept_ never outgrows mostKept_, so the subtraction cannot wrap. With a bound of 10 and 8 kept,
  // two hits still fit, while three are only counted. An empty result fits even in a full store.
  if (hits.size() > mostKept_ - kept_.size()) {
    entry.known = Known::kHitsNotKept;
    entry.count = static_cast<std::uint32_t>(hits.size());
    return;
  }
  entry = {static_cast<std::uint32_t>(kept_.size()), static_cast<std::uint32_t>(hits.size()),
           Known::kHits};
  kept_.insert(kept_.end(), hits.begin(), hits.end());
}

}  // namespace format
