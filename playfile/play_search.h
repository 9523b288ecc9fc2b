// Searching a whole play: the topics read one at a time into a buffer of the
// search's own (the topic on view stays loaded), and a topic that holds a hit
// laid out for the session's viewer window, so that the hit comes with the
// page that shows it.
// The rules of a match are format's (format/text_search.h).
//
// The topics are taken by topic number; numbers without text are skipped. A
// hit on a page beyond the last one the layout records cannot be shown and
// does not count.
//
// Every search here takes a topic's hits from a KnownHits store of the
// pattern (known_hits.h) and reads only a topic the store has not recorded
// (or one whose hits it did not keep), recording what it found: a topic is
// read once for a pattern, whichever search reads it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/text_search.h"
#include "format/topic_layout.h"
#include "platform/memory_service.h"
#include "playfile/known_hits.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace playfile {

// Lays out a topic text as the viewer shows it in the session's window.
void LayOutForViewer(std::span<const std::uint8_t> text, const PlayFile& playFile,
                     const ViewerSession& session, format::TopicLayout& layout);

// One topic at a time, read into a buffer of bufferSize bytes from the memory
// service (refused: std::bad_alloc, as for any container). It is laid
// out for the session's viewer window only when a page is asked for: most
// topics a search reads hold no hit. The play file and the session must
// outlive it.
class TopicReader {
 public:
  TopicReader(const PlayFile& playFile, const ViewerSession& session);
  // False for a topic without text or one that cannot be read; the text is
  // then of no topic.
  bool Load(std::uint16_t topic);
  std::span<const std::uint8_t> Text() const { return buffer_; }
  // Every shown hit of the loaded topic (`topic`) for the pattern, in text
  // order, each looked for from the offset after the one before begins.
  void FindHits(std::uint16_t topic, const format::SearchPattern& pattern,
                std::vector<SearchHit>& hits) const;
  // The recorded page (1..49) that shows text offset `offset` of the loaded
  // topic; 0 for none.
  std::uint8_t PageOf(std::size_t offset) const;

 private:
  const PlayFile& playFile_;
  const ViewerSession& session_;
  platform::ServiceVector<std::uint8_t> buffer_;
  mutable bool laidOut_ = false;  // layout_ is that of the loaded topic
  mutable format::TopicLayout layout_{};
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
};

// The first hit of `known`'s pattern in the direction; none for an empty
// pattern or a start topic outside 1..topicCount. The session gives the
// viewer window; `known` holds what the searches of this play in that
// window found of the pattern, and takes what this one reads.
PlaySearchResult FindInPlay(const PlayFile& playFile, const ViewerSession& session,
                            KnownHits& known, SearchStart start, SearchDirection direction);

// Every hit of the play in topic and text order, at most `limit` of them
// (each looked for from the offset after the one before begins), and how
// many there are in all; `known` as for FindInPlay.
struct PlayHits {
  std::vector<SearchHit> hits;
  std::size_t total = 0;
};
PlayHits FindAllInPlay(const PlayFile& playFile, const ViewerSession& session, KnownHits& known,
                       std::size_t limit);

// A search of the viewer: the session's search text from `pageTop` (the top
// of the page on view), or from just after the session's last hit when
// there is one (backward: from the last hit itself), with the session's
// known hits of it. The hit found becomes the last hit. The message tells the reader what happened
// when it is more than the hit: "Not found: TEXT", or that the search went round the end (or the
// start) of the play; empty otherwise.
struct SearchStep {
  std::optional<SearchHit> hit;
  std::string message;
};
SearchStep SearchPlay(const PlayFile& playFile, ViewerSession& session, SearchStart pageTop,
                      SearchDirection direction);

// Reads a search text on `line` (tui::ReadSearchText, recalling the searches
// of `history`): a text typed becomes the play's search and goes on the
// history, Enter on an empty line keeps the last one. True when there is a
// search to run; false for Esc, and for an empty line before any search.
bool ReadPlaySearch(tui::Screen& screen, const tui::PromptPlace& line, tui::SearchHistory& history,
                    PlaySearchState& search);

// The message of a search that found nothing.
std::string NotFoundMessage(const std::string& text);

}  // namespace playfile
