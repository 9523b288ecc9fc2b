// The renditions of the reader's pages: in any colours the reader may set,
// and in monochrome, no two look alike (but for the glossary words in
// colours the reader makes alike), and a hit is seen on any text.
#include "playfile/renditions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "platform/colour_map.h"
#include "platform/screen_buffer.h"

namespace {

using playfile::CellLook;
using playfile::Rendition;

// What a monochrome display shows for a cell: its look flags, else those its
// attribute maps to (normal, bright, underline, bright underline, reverse),
// or 8 for an invisible cell.
int MonochromeShown(const CellLook& cell) {
  if (cell.look != 0) return cell.look;
  switch (platform::MapColour(cell.attr, true) & 0x7F) {
    case 0x00:
      return 8;
    case 0x0F:
      return platform::kLookBold;
    case 0x01:
      return platform::kLookUnderline;
    case 0x09:
      return platform::kLookBold | platform::kLookUnderline;
    case 0x70:
      return platform::kLookReverse;
    default:
      return 0;
  }
}

TEST(RenditionsTest, NoTwoLookAlikeInAnyColoursOrInMonochrome) {
  const struct {
    const char* what;
    playfile::ViewerColours colours;
  } kSettings[] = {
      {"the defaults", {0x0E, 0x03, 0x2E, 0x1E, 0x0B, 0x0B, 0x0B, 0x0B}},
      {"all one colour", {0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07}},
      {"the words as the text swapped", {0x0E, 0x03, 0x2E, 0x30, 0x30, 0x0B, 0x0B, 0x0B}},
      {"blue text on black", {0x0E, 0x01, 0x2E, 0x09, 0x01, 0x01, 0x01, 0x01}},
  };
  for (const auto& setting : kSettings) {
    SCOPED_TRACE(setting.what);
    const std::uint8_t text = setting.colours.textAttr;
    std::set<int> flags;
    std::set<int> mono;
    for (int r = 0; r < playfile::kRenditionCount; ++r) {
      const auto rendition = static_cast<Rendition>(r);
      const CellLook c = playfile::RenditionLook(rendition, text, setting.colours, false);
      const CellLook m = playfile::RenditionLook(rendition, text, setting.colours, true);
      EXPECT_TRUE(mono.insert(MonochromeShown(m)).second) << r;
      // The glossary words show the colours the reader set, as a page always
      // has; every other rendition has flags of its own, which no colour
      // setting gives, so it looks like no other and not like plain text.
      if (rendition == Rendition::kCrossRef || rendition == Rendition::kSelectedCrossRef) {
        EXPECT_EQ(c.look, 0) << r;
        EXPECT_EQ(c.attr, rendition == Rendition::kCrossRef ? setting.colours.crossRefAttr
                                                            : setting.colours.selectedCrossRefAttr);
      } else {
        EXPECT_NE(c.look, 0) << r;
        EXPECT_TRUE(flags.insert(c.look).second) << r;
      }
    }
  }
}

// On a monochrome display any colour of text maps to a look of its own; a
// hit that is not the current one keeps a look no text has.
TEST(RenditionsTest, TheOtherHitsAreSeenOnTextOfAnyColourInMonochrome) {
  const playfile::ViewerColours colours{};
  const int other =
      MonochromeShown(playfile::RenditionLook(Rendition::kOtherHit, 0x07, colours, true));
  for (int attr = 0; attr < 256; ++attr)
    EXPECT_NE(MonochromeShown({static_cast<std::uint8_t>(attr), 0}), other) << attr;
}

}  // namespace
