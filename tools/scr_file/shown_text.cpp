#include "tools/scr_file/shown_text.h"

#include <algorithm>

#include "format/cp437_letters.h"
#include "format/topic_layout.h"
#include "format/topic_list.h"
#include "format/topic_text_walker.h"
#include "platform/cp437.h"
#include "platform/glyph_encoding.h"

namespace scrtool {
namespace {

// The shown lines of page k of a layout of `text`.
ShownPage PageLines(std::span<const std::uint8_t> text, const format::TopicLayout& layout, int k) {
  const std::size_t begin = layout.pageStart[static_cast<std::size_t>(k)];
  const std::size_t end =
      std::min<std::size_t>(layout.pageStart[static_cast<std::size_t>(k) + 1], text.size());
  ShownPage lines(1);
  if (begin >= end) return lines;
  format::TopicTextWalker walk(text.first(end), begin);
  format::TextEvent e;
  while (walk.Next(e)) {
    switch (e.kind) {
      case format::TextEventKind::kCharacter:
        // The viewer draws only what falls within the text columns.
        if (layout.firstColumn + e.column <= layout.lastColumn)
          lines.back() += static_cast<char>(e.byte);
        break;
      case format::TextEventKind::kNewLine:
      case format::TextEventKind::kNewPage:
        lines.emplace_back();
        break;
      default:
        break;
    }
  }
  return lines;
}

// A plain form of the glyphs that a terminal without UTF-8 is sent in the
// line-drawing set (by its character there), for text that goes to a file
// or a pipe rather than a terminal that would switch sets.
char PlainOfLineDrawing(char lineDrawing) {
  switch (lineDrawing) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'l':
    case 'k':
    case 'm':
    case 'j':
    case 't':
    case 'u':
    case 'v':
    case 'w':
    case 'n':
      return '+';
    case 'a':  // the shades
      return '#';
    case '`':  // the diamond
      return '*';
    case 'z':
      return '>';
    case 'y':
      return '<';
    case '~':  // the middle dots
      return '.';
    default:
      return '?';
  }
}

// The letters of code page 437 in one case, as the play's search folds them.
std::string Folded(std::string_view cp437) {
  std::string folded(cp437);
  for (char& c : folded) c = static_cast<char>(format::Cp437ToLower(static_cast<std::uint8_t>(c)));
  return folded;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> LoadShownText(const format::PlayFileView& file,
                                                       std::uint16_t t) {
  if (!file.Status().Ok()) return std::nullopt;
  std::vector<std::uint8_t> text(file.Header().bufferSize);
  if (!file.Reader().LoadTopic(t, text).Ok()) return std::nullopt;
  return text;
}

std::string TopicNameOf(const format::PlayFileView& file, std::uint16_t t) {
  const std::optional<std::span<const std::uint8_t>> slot = file.NameSlot(t);
  if (!slot) return {};
  const std::span<const std::uint8_t> name = format::SlotName(*slot);
  return std::string(name.begin(), name.end());
}

std::vector<ShownPage> ShownPages(std::span<const std::uint8_t> text, std::uint8_t windowWidth) {
  const format::TopicLayout layout = format::LayOutShown(text, windowWidth);
  std::vector<ShownPage> pages;
  for (int k = 1; k <= layout.pageCount; ++k) pages.push_back(PageLines(text, layout, k));
  return pages;
}

namespace {

// Whether `name` has a part's number at `at` ("II.3/2 Beach" at 4): the
// parts of a scene too long for one topic begin with the scene's number.
bool IsPartMark(std::string_view name, std::size_t at) {
  return at + 1 < name.size() && name[at] == '/' && name[at + 1] >= '0' && name[at + 1] <= '9';
}

}  // namespace

NamedTopics TopicsNamed(const format::PlayFileView& file, std::string_view name) {
  const std::uint16_t count = file.Status().Ok() ? file.Header().topicCount : 0;
  if (AllDigits(name)) {
    const std::size_t digits = name.find_first_not_of('0');
    // Past five significant digits no topic number is left.
    if (digits == std::string_view::npos || name.size() - digits > 5) return {};
    const unsigned long n = std::stoul(std::string(name));
    if (n < 1 || n > count) return {};
    return {{static_cast<std::uint16_t>(n)}, {}};
  }
  // Words begin and end at a character that is not a blank.
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return {};
  const std::string wanted = Folded(name);
  NamedTopics found;
  for (unsigned t = 1; t <= count; ++t) {
    const std::string topicName = Folded(TopicNameOf(file, static_cast<std::uint16_t>(t)));
    if (topicName.size() < wanted.size() || topicName.compare(0, wanted.size(), wanted) != 0)
      continue;
    if (topicName.size() == wanted.size())
      found.topics.push_back(static_cast<std::uint16_t>(t));
    else if (topicName[wanted.size()] == ' ' || IsPartMark(topicName, wanted.size()))
      found.candidates.push_back(static_cast<std::uint16_t>(t));
  }
  // A whole name wins over the names it begins; one name begun is named.
  if (!found.topics.empty()) found.candidates.clear();
  if (found.candidates.size() == 1)
    found.topics = std::move(found.candidates), found.candidates = {};
  return found;
}

std::string PagesAsText(const std::vector<ShownPage>& pages, bool utf8) {
  std::string out;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    if (k > 0) out += "\f\n";
    const ShownPage& lines = pages[k];
    std::size_t shown = lines.size();
    while (shown > 0 && lines[shown - 1].empty()) --shown;
    for (std::size_t i = 0; i < shown; ++i) {
      out += ForOutput(lines[i], utf8);
      out += '\n';
    }
  }
  return out;
}

std::string ForOutput(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const std::uint8_t byte = static_cast<std::uint8_t>(c);
    if (utf8) {
      const platform::Utf8Glyph& glyph = platform::kUtf8Glyphs[byte];
      out.append(glyph.bytes, glyph.size);
      continue;
    }
    const platform::AsciiGlyph glyph = platform::AsciiGlyphOf(byte);
    out += glyph.lineDrawing ? PlainOfLineDrawing(glyph.ch) : glyph.ch;
  }
  return out;
}

namespace {

// The hits of one topic as `output` wants them, each placed on its line
// (all in one walk of the topic's pages), appended to `found`.
void AddShownHits(const format::PlayFileView& view, const format::ReadTopic& read,
                  std::span<const format::SearchHit> hits, SearchOutput output,
                  std::vector<ShownHit>& found) {
  const format::TopicLayout layout = format::LayOutShown(read.text, view.Header().windowWidth);
  std::vector<std::size_t> offsets;
  for (const format::SearchHit& hit : hits) offsets.push_back(hit.match.begin);
  const std::vector<std::optional<format::TextPlace>> places =
      format::PlacesOfOffsets(read.text, layout, offsets);
  const std::string name = TopicNameOf(view, read.topic);
  int linesOfPage = 0;  // the page whose lines are in `lines`
  ShownPage lines;
  std::optional<format::TextPlace> last;  // the place of the last hit taken
  for (std::size_t k = 0; k < hits.size(); ++k) {
    const std::optional<format::TextPlace>& place = places[k];
    if (!place) continue;
    const bool sameLine = last && last->page == place->page && last->line == place->line;
    last = place;
    if (sameLine && output == SearchOutput::kEachLine) continue;
    if (place->page != linesOfPage) {
      lines = PageLines(read.text, layout, place->page);
      linesOfPage = place->page;
    }
    const std::size_t line = static_cast<std::size_t>(place->line);
    found.push_back(
        {hits[k], name, place->line, line <= lines.size() ? lines[line - 1] : std::string()});
  }
}

}  // namespace

PlaySearch SearchPlayFile(std::span<const std::uint8_t> file, const format::SearchPattern& pattern,
                          SearchOutput output) {
  PlaySearch result;
  const format::PlayFileView view(file);
  result.headerStatus = view.Status();
  result.playFile = view.Status().Ok();
  if (!result.playFile) return result;
  const format::PlayReader reader = view.Reader();
  format::KnownHits known(pattern);
  format::HitSearch search(reader, {}, known);
  format::VisitPlayHits(
      search, [&](std::span<const format::SearchHit> hits, const format::ReadTopic* read) {
        // A fresh store keeps nothing before this search: every topic with a
        // hit is one it read.
        if (read == nullptr) return;
        if (output == SearchOutput::kLineCount) {
          result.lines += format::LinesHoldingHits(read->text, hits);
          return;
        }
        const std::size_t before = result.hits.size();
        AddShownHits(view, *read, hits, output, result.hits);
        if (output == SearchOutput::kEachLine) result.lines += result.hits.size() - before;
      });
  return result;
}

}  // namespace scrtool
