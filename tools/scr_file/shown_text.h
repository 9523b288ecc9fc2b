// The text of a play file as the reader shows it, for the shell: each
// topic's visible text by pages and lines, the topics an argument names, and
// a search of every topic by the rules of format/text_search.h. Nothing here
// prints; scrtool's text and search commands do (docs/scrtool.1).
//
// A topic's text is what the reader loads into its buffer (bufferSize bytes,
// the block decoded in place), laid out as the viewer lays it out: the
// header's window width, the rows of the screen; both by the reader of a
// play (format/play_reader.h), and searched as the reader searches
// (format/hit_search.h). What the viewer draws of
// a line is what is shown: the characters that fall within the window's text
// columns, the codes never. Pages the layout does not record (after the
// 49th) are never shown, so they are neither written nor searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/hit_search.h"
#include "format/play_file_view.h"
#include "format/text_search.h"
#include "format/topic_layout.h"
#include "platform/status.h"

namespace scrtool {

// Topic t's text as the reader loads it: the whole buffer of bufferSize
// bytes, the decoded text at its start. Nothing when the reader cannot load
// it: no text, a block outside the file, of length 0 or above bufferSize, or
// a text that would decode past the buffer.
std::optional<std::vector<std::uint8_t>> LoadShownText(const format::PlayFileView& file,
                                                       std::uint16_t t);

// Topic t's name in code page 437; empty when it has none or its slot
// cannot be read.
std::string TopicNameOf(const format::PlayFileView& file, std::uint16_t t);

// Every page the viewer records (1 to pageCount; pages[k - 1] is page k) as
// its lines from 1, each what the viewer draws of it, in code page 437. The
// line that the line end or page break closing a page begins is there too,
// empty.
using ShownPage = std::vector<std::string>;
std::vector<ShownPage> ShownPages(std::span<const std::uint8_t> text, std::uint8_t windowWidth);

// The topics `name` (code page 437) stands for, letter case ignored as the
// play's search ignores it (format/cp437_letters.h): the number of a topic
// (1 to topicCount, digits only); else every topic of that whole name; else
// the topic whose name begins with it as whole words (the name goes on with a
// blank, or a part's "/2", after it: "I.1" begins "I.1 Quay" and "I.1/2
// Quay", not "I.10 Quay"). Several names that begin with it are candidates,
// none of them named. Empty when there is none.
struct NamedTopics {
  std::vector<std::uint16_t> topics;      // the topics named
  std::vector<std::uint16_t> candidates;  // an ambiguous start: the names it begins
};
NamedTopics TopicsNamed(const format::PlayFileView& file, std::string_view name);

// `cp437` for output (the bytes 10 and 12 as their glyphs too): in UTF-8, or, where the locale's
// character set is not UTF-8, in the reader's ASCII forms (platform::AsciiGlyphOf), with the glyphs
// it draws in the terminal's line-drawing set given plain forms: the lines and boxes as - | +, the
// shades as #, the others as their nearest character or '?'.
std::string ForOutput(std::string_view cp437, bool utf8);

// The text of `pages` for writing out: each shown line, ForOutput, and a line
// end; a page break as a line holding a form feed alone. The empty lines at
// the end of a page are left out (the viewer shows the rest of the page
// blank anyway).
std::string PagesAsText(const std::vector<ShownPage>& pages, bool utf8);

// One hit of a search, where the viewer shows it: the reader's hit (its
// topic, its offsets in the topic's loaded text, its page) and its line.
struct ShownHit : format::SearchHit {
  std::string name;       // of the topic, code page 437
  int line;               // from 1, on the page
  std::string shownLine;  // that whole line as the viewer draws it, code page 437
};

struct PlaySearch {
  bool playFile = false;  // the bytes have a play file's header; nothing is searched otherwise
  platform::Status headerStatus;
  std::vector<ShownHit> hits;  // in topic order, then text order
  // kEachLine and kLineCount: the shown lines that hold a hit's first character.
  std::size_t lines = 0;
};

// What a search gives: every hit; the first hit of each line that holds
// any (a line once, as grep prints it); or only the count of those lines
// (no hit placed).
enum class SearchOutput : std::uint8_t { kEveryHit, kEachLine, kLineCount };

// Searches every topic the reader can load for `pattern`, as the reader
// searches a play (format::VisitPlayHits): each match that begins on a page
// the viewer shows is a hit, overlapping ones included. The hits of a topic
// are placed in one walk of its pages.
PlaySearch SearchPlayFile(std::span<const std::uint8_t> file, const format::SearchPattern& pattern,
                          SearchOutput output = SearchOutput::kEveryHit);

}  // namespace scrtool
