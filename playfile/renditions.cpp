/*
 * Turns a rendition, a cell's own colour and the kind of display into the colour and look flags
 * the cell is drawn with, through one table row; a current hit's colour alone is computed, by
 * swapping the cell's two colours.
 */
#include "playfile/renditions.h"

#include "platform/screen_buffer.h"

namespace playfile {

namespace {

constexpr std::uint8_t kB = platform::kLookBold;
constexpr std::uint8_t kU = platform::kLookUnderline;
constexpr std::uint8_t kR = platform::kLookReverse;

std::uint8_t ColourOf(RenditionColour source, std::uint8_t cellAttr, const ViewerColours& colours) {
  switch (source) {
    case RenditionColour::kCellSwapped:
      return SearchHitAttr(cellAttr);
    case RenditionColour::kCrossRef:
      return colours.crossRefAttr;
    case RenditionColour::kSelected:
      return colours.selectedCrossRefAttr;
    case RenditionColour::kText:
      return colours.textAttr;
    case RenditionColour::kCell:
      break;
  }
  return cellAttr;
}

}  // namespace

// In the order of Rendition; see the header for why each looks as it does.
const std::array<RenditionEntry, kRenditionCount> kRenditions = {{
    {Rendition::kCrossRef, RenditionColour::kCrossRef, 0, kB},
    {Rendition::kSelectedCrossRef, RenditionColour::kSelected, 0, kB | kU},
    {Rendition::kCurrentHit, RenditionColour::kCellSwapped, kB, kR},
    {Rendition::kOtherHit, RenditionColour::kCell, kU, kU | kR},
    {Rendition::kCue, RenditionColour::kText, kB | kU, kB | kR},
    {Rendition::kHiddenCells, RenditionColour::kText, kU | kR, kU},
}};

CellLook RenditionLook(Rendition r, std::uint8_t cellAttr, const ViewerColours& colours,
                       bool monochrome) {
  // The enumerator's value is the index and the row's own rendition field is not checked, so a row
  // out of order would silently give another rendition's look.
  const RenditionEntry& entry = kRenditions[static_cast<int>(r)];
  return {ColourOf(entry.colour, cellAttr, colours),
          monochrome ? entry.monoLook : entry.colourLook};
}

std::uint8_t SearchHitAttr(std::uint8_t attr) {
  constexpr std::uint8_t kReverse = 0x70;
  constexpr std::uint8_t kNormal = 0x07;
  // Named for the result: the old background becomes the foreground, so 0x1E gives 1 here, 6 below
  // and 0x61 in the end.
  const std::uint8_t foreground = (attr >> 4) & 0x07;
  const std::uint8_t background = attr & 0x07;
  // Dropping intensity can make the two equal: 0x08 would become black on black, and gets 0x70
  // instead.
  if (foreground == background) return attr == kReverse ? kNormal : kReverse;
  return static_cast<std::uint8_t>(background << 4 | foreground);
}

}  // namespace playfile
