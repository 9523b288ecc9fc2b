/*
 * Looks a play up by file name in a linear pass over the catalogue, folding only ASCII letters so
 * the locale has no say.
 */
#include "format/play_catalogue.h"

namespace format {
namespace {

char FoldLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const PlayEntry* FindCatalogueEntry(std::string_view fileName) {
  for (const PlayEntry& row : PlayCatalogue) {
    const std::string_view name = row.fileName;
    // Equal lengths keep the indexing below within both names.
    if (name.size() != fileName.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = FoldLetter(name[k]) == FoldLetter(fileName[k]);
    if (same) return &row;
  }
  return nullptr;
}

}  // namespace format
