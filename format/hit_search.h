// Searching a whole play through the reader of a play (play_reader.h): the
// topics read one at a time into a buffer of the search's own (the topic on
// view stays loaded), and a topic that holds a match laid out for the
// search's window, so that a hit comes with the page that shows it. The
// rules of a match are text_search.h's.
//
// The topics are taken by topic number, either way; numbers without text
// are skipped. A match on a page beyond the last one the layout records
// cannot be shown and is no hit.
//
// A search takes a topic's hits from a KnownHits store of the pattern
// (known_hits.h) and reads only a topic the store has not recorded (or one
// whose hits it did not keep), recording what it found: a topic is read once
// for a pattern, whichever search reads it first. The topic a search read
// last stays with it, laid out, so that the hit found is shown from the very
// text and layout the search made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "format/known_hits.h"
#include "format/play_reader.h"
#include "format/text_search.h"
#include "format/topic_layout.h"
#include "platform/memory_service.h"

namespace format {

// The viewer window a search lays out for (the play's width): its rows,
// frame included, and the colours of its layout.
struct SearchWindow {
  std::uint8_t rows = kReaderWindowRows;
  LayoutColours colours{};
};

// A topic as a search read it: the text as the reader loads it (bufferSize
// bytes, the decoded text at the start) and its layout in the search's window.
struct ReadTopic {
  std::uint16_t topic = 0;
  platform::ServiceVector<std::uint8_t> text;  // from the memory service: a large block
  TopicLayout layout{};
};

// The topics of one play searched for the pattern of `known`, one at a time.
// The reader and the store must outlive it.
class HitSearch {
 public:
  HitSearch(const PlayReader& reader, const SearchWindow& window, KnownHits& known);

  const PlayReader& Reader() const { return reader_; }
  const SearchPattern& Pattern() const { return known_.Pattern(); }

  // The topic's hits in text order: those known, else read and recorded (a
  // topic whose hits the store did not keep is read again). Valid until the
  // next call.
  std::span<const SearchHit> HitsOf(std::uint16_t topic);
  // The topic the last HitsOf read, laid out, when it read one with a hit;
  // null when it answered from the store, or the topic has no hit.
  ReadTopic* LastRead();
  // The same with its text only: its layout is not made.
  const ReadTopic* LastReadText() const { return lastRead_ ? &read_ : nullptr; }

 private:
  void FindHits(std::uint16_t topic);

  const PlayReader& reader_;
  SearchWindow window_;
  KnownHits& known_;
  ReadTopic read_;
  bool laidOut_ = false;   // read_.layout is that of read_.text
  bool lastRead_ = false;  // the last HitsOf read read_ and it has a hit
  std::vector<SearchHit> scratch_;
  std::vector<PagedMatch> matches_;
};

enum class SearchDirection : std::uint8_t { kForward, kBackward };

// Where a search of the play begins: a topic and an offset in its text.
// Forward it takes hits that begin at or after the offset, then the topics
// after it, wrapping from the last to the first, and last the start topic
// before the offset. Backward it takes hits that begin before the offset,
// then the topics before it, wrapping from the first to the last, and last
// the start topic from the offset on.
struct SearchStart {
  std::uint16_t topic;
  std::size_t offset;
};

struct PlaySearchResult {
  std::optional<SearchHit> hit;
  bool wrapped = false;  // the hit lies past the end of the play (backward: before its start)
  // The hit's topic as the search read and laid it out; none when its hits
  // were known before.
  std::optional<ReadTopic> read;
};

// The first hit of the search's pattern in the direction; none for an empty
// pattern or a start topic outside 1..topicCount.
PlaySearchResult FindInPlay(HitSearch& search, SearchStart start, SearchDirection direction);

// Visits every topic with a hit, from 1 to topicCount: its hits in text
// order (each looked for from the offset after the one before begins), and
// the topic as read when this search read it (else null): its text, not
// laid out (LayOutShown where it is wanted).
using TopicHitsVisitor = std::function<void(std::span<const SearchHit>, const ReadTopic*)>;
void VisitPlayHits(HitSearch& search, const TopicHitsVisitor& visit);

// How many lines of `text` (parted by its line ends and page breaks, as the
// viewer parts them) hold the first character of one of `hits` (of that
// text, in text order): one pass over the bytes, no layout.
std::size_t LinesHoldingHits(std::span<const std::uint8_t> text, std::span<const SearchHit> hits);

// Every hit of the play in topic and text order, at most `limit` of them,
// and how many there are in all.
struct PlayHits {
  std::vector<SearchHit> hits;
  std::size_t total = 0;
};
PlayHits FindAllInPlay(HitSearch& search, std::size_t limit);

}  // namespace format
