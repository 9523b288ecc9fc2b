/*
 * Picks the title and last scene for a play file from its catalogue row, or works them out from
 * the path and the file's bytes when it has none.
 */
#include "tools/scrtool/play_preview.h"

#include "app/play_by_name.h"
#include "format/play_catalogue.h"
#include "platform/file_system.h"

namespace scrtool {
namespace {

// Any topic number the file can hold may be the last scene.
constexpr std::uint32_t kAnyTopic = 0x10000;

// Null when the name has no row, which sends both callers to their fallback.
const format::PlayEntry* CatalogueRow(std::string_view path) {
  return format::FindCatalogueEntry(platform::BaseName(path));
}

}  // namespace

std::string PreviewTitle(std::string_view path) {
  if (const format::PlayEntry* row = CatalogueRow(path)) return row->title;
  return app::FileNameInCapitals(path).substr(0, app::kMaxTitleLength);
}

std::uint16_t PreviewLastScene(std::string_view path, std::span<const std::uint8_t> file) {
  if (const format::PlayEntry* row = CatalogueRow(path)) return row->lastSceneTopic;
  return app::LastOfferedScene(file, kAnyTopic);
}

}  // namespace scrtool
