// The scene viewer's commands and the program-wide key table that produces
// them. The viewer reads one command with tui::MatchCommand on the
// ViewerKeyTable, its keys read from the screen it draws on.
//
// Default bindings: arrows, PgUp/PgDn, Home/End and their control-key twins
// (Ctrl+E/W up, Ctrl+X/Z down, Ctrl+R/C pages, Ctrl+S/D left and right,
// Ctrl+Q Ctrl+R first page, Ctrl+Q Ctrl+C last page), Esc leaves, Enter
// follows, Alt+F1 goes back, F1 shows the topic index. Three mouse entries
// complete the table; the keyboard never delivers them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/key_word.h"

namespace playfile {

using platform::KeyWord;

enum ViewerCommand : std::uint8_t {
  kNoCommand = 0,       // no entry, or an entry bound to 0
  kPlainCharacter = 1,  // an unbound printable key typed alone
  kCrossRefUp = 2,
  kCrossRefDown = 3,
  kPreviousPage = 4,
  kNextPage = 5,
  kPreviousCrossRef = 6,
  kNextCrossRef = 7,
  kLeaveViewer = 8,
  kFollowCrossRef = 9,
  kGoBack = 10,
  kFirstPage = 11,
  kLastPage = 12,
  kTopicIndex = 13,
  kMouseClick = 14,
};

// Index of the table's last byte, which always stays 0.
inline constexpr int kViewerKeyTableCapacity = 99;
// The default contents use 90 bytes; the terminator is at offset 90.
extern std::array<std::uint8_t, kViewerKeyTableCapacity + 1> ViewerKeyTable;

// tui::RebindKey on the ViewerKeyTable with its capacity. secondKey is used
// only when keyCount is 2. Changes last until the program ends.
bool RebindViewerKey(std::uint8_t command, std::uint8_t keyCount, KeyWord firstKey,
                     KeyWord secondKey);

// The table's contents at start, before any rebinding.
const std::array<std::uint8_t, kViewerKeyTableCapacity + 1>& DefaultViewerKeyTable();

}  // namespace playfile
