// Every rendition the reader draws a page's cells in beside the plain text,
// in one table: how each shows on a colour display and on a monochrome one
// (NO_COLOR).
//
// On a colour display the glossary words keep what the colour editor sets:
// their two colours and nothing more, so that a page without a search looks
// as it always has. Every other rendition has look flags of its own
// (platform::kLook: bold, underline, reverse), which no colour setting
// gives, so a hit or a rehearsal's cell never looks like a glossary word or
// like plain text, whatever the colours. A monochrome display shows the
// flags alone, and there every rendition has flags of its own.
//
//   rendition           colour display                       monochrome
//   cross-reference     unselected-word colour               bold
//   selected word       selected-word colour                 bold+underline
//   current hit         the cell's colours swapped, bold     reverse
//   other hit           the cell's colour, underline         underline+reverse
//   cue (rehearsal)     text colour, bold+underline          bold+reverse
//   hidden (rehearsal)  text colour, underline+reverse       underline
//
// The current hit's swapped colours are reverse video of whatever colour the
// page gives the cell (SearchHitAttr), so it is seen on any text. On a
// monochrome display plain text maps to normal, bright, underline, bright
// underline or reverse: the other hits take underline+reverse, which no
// text maps to, so that they are seen on any text there too.
#pragma once

#include <array>
#include <cstdint>

#include "playfile/viewer_session.h"

namespace playfile {

enum class Rendition : std::uint8_t {
  kCrossRef,
  kSelectedCrossRef,
  kCurrentHit,
  kOtherHit,
  kCue,
  kHiddenCells,
};
inline constexpr int kRenditionCount = 6;

// Where a rendition's colour comes from.
enum class RenditionColour : std::uint8_t {
  kCell,         // the colour the page gives the cell
  kCellSwapped,  // SearchHitAttr of it
  kCrossRef,     // ViewerColours::crossRefAttr
  kSelected,     // ViewerColours::selectedCrossRefAttr
  kText,         // ViewerColours::textAttr
};

struct RenditionEntry {
  Rendition rendition;
  RenditionColour colour;
  std::uint8_t colourLook;  // platform::kLook flags on a colour display
  std::uint8_t monoLook;    // and on a monochrome one
};

extern const std::array<RenditionEntry, kRenditionCount> kRenditions;

// A cell's colour and look flags.
struct CellLook {
  std::uint8_t attr;
  std::uint8_t look;
};

// How a cell the page gives `cellAttr` shows in rendition `r`.
CellLook RenditionLook(Rendition r, std::uint8_t cellAttr, const ViewerColours& colours,
                       bool monochrome);

// The colour a current hit's cell is drawn in, from the colour the page gives
// the cell: foreground and background swapped, intensity and blink dropped;
// 0x70 when that leaves one colour on itself (0x07 for a cell in 0x70). A
// monochrome display shows it as reverse video beside text in any colour.
std::uint8_t SearchHitAttr(std::uint8_t attr);

}  // namespace playfile
