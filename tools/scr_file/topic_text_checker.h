// The check of one topic's text, as the reader lays it out and shows it:
// its end, its pages, the cross-references the reader can select, codes
// inside their words, and the lines the viewer cuts (play_file_checker.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/scr_file/check_finding.h"

namespace scrtool {

// The narrowest viewer window the checks accept, its frame and margins
// (kWindowTooNarrow below it); it has no text columns.
inline constexpr unsigned kMinViewerWidth = 4;

struct TextCheck {
  // False when the reader cannot show the text: a cross-reference cut by its
  // end, or no end code.
  bool showable = true;
  struct CrossRef {
    std::size_t offset;  // of the code 4
    std::uint16_t topic;
  };
  // Those the reader can select: recorded by its layout, on a page it shows.
  std::vector<CrossRef> crossRefs;
};

// Checks topic t's decoded text, the block's own, in a window `windowWidth`
// wide; adds what it finds to `findings`.
TextCheck CheckTopicText(std::uint16_t t, std::span<const std::uint8_t> text,
                         std::uint8_t windowWidth, FindingList& findings);

}  // namespace scrtool
