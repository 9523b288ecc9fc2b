#include "tools/scrtool/play_preview.h"

#include "app/play_by_name.h"
#include "app/play_catalogue.h"
#include "platform/file_system.h"

namespace scrtool {
namespace {

// Any topic number the file can hold may be the last scene.
constexpr std::uint32_t kAnyTopic = 0x10000;

const app::PlayEntry* CatalogueRow(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const app::PlayEntry& row : app::PlayCatalogue)
    if (platform::SameNameIgnoringCase(name, row.fileName)) return &row;
  return nullptr;
}

}  // namespace

std::string PreviewTitle(std::string_view path) {
  if (const app::PlayEntry* row = CatalogueRow(path)) return row->title;
  return app::FileNameInCapitals(path).substr(0, app::kMaxTitleLength);
}

std::uint16_t PreviewLastScene(std::string_view path, std::span<const std::uint8_t> file) {
  if (const app::PlayEntry* row = CatalogueRow(path)) return row->lastSceneTopic;
  return app::LastOfferedScene(file, kAnyTopic);
}

}  // namespace scrtool
