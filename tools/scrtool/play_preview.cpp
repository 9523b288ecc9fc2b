#include "tools/scrtool/play_preview.h"

#include <algorithm>

#include "app/play_catalogue.h"
#include "format/play_file_view.h"
#include "platform/cp437.h"
#include "tools/scrtool/play_source_parser.h"

namespace scrtool {
namespace {

constexpr std::size_t kMaxTitleLength = 40;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const app::PlayEntry* CatalogueRow(std::string_view path) {
  std::string name = FileName(path);
  std::transform(name.begin(), name.end(), name.begin(), AsciiUpper);
  for (const app::PlayEntry& row : app::PlayCatalogue)
    if (name == row.fileName) return &row;
  return nullptr;
}

}  // namespace

std::string PreviewTitle(std::string_view path) {
  if (const app::PlayEntry* row = CatalogueRow(path)) return row->title;
  std::string name = FileName(path);
  // "draft.scr" and "draft" alike; a name that is all extension keeps it.
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.erase(dot);
  std::transform(name.begin(), name.end(), name.begin(), AsciiUpper);
  return name.substr(0, kMaxTitleLength);
}

std::uint16_t PreviewLastScene(std::string_view path, std::span<const std::uint8_t> file) {
  if (const app::PlayEntry* row = CatalogueRow(path)) return row->lastSceneTopic;
  const format::PlayFileView image(file);
  if (image.Status() != format::kHeaderRead) return 0;
  const format::PlayFileHeader& h = image.Header();
  std::uint16_t last = 0;
  for (std::uint32_t k = 1; k <= h.listCount && k <= h.topicCount; ++k) {
    const std::optional<std::uint16_t> t = image.ListEntry(static_cast<std::uint16_t>(k));
    if (!t || *t <= last) continue;
    if (const std::optional<format::TopicIndexEntry> entry = image.IndexEntry(*t);
        entry && entry->HasText())
      last = *t;
  }
  return last;
}

std::optional<std::string> TitleInCp437(std::string_view utf8) {
  std::u32string codePoints;
  if (!DecodeUtf8(utf8, codePoints)) return std::nullopt;
  std::string title;
  for (char32_t c : codePoints) {
    const std::optional<std::uint8_t> byte = platform::UnicodeToCp437(c);
    if (!byte) return std::nullopt;
    title += static_cast<char>(*byte);
  }
  return title.substr(0, kMaxTitleLength);
}

}  // namespace scrtool
