#include "playfile/viewer_keys.h"

#include "tui/command_keys.h"

namespace playfile {

namespace {

// clang-format off
constexpr std::array<std::uint8_t, kViewerKeyTableCapacity + 1> kDefaultViewerKeyTable = {
    3, 0x00, 0x48, kCrossRefUp,         // Up
    3, 0x00, 0x50, kCrossRefDown,       // Down
    3, 0x00, 0x49, kPreviousPage,       // PgUp
    3, 0x00, 0x51, kNextPage,           // PgDn
    3, 0x00, 0x4B, kPreviousCrossRef,   // Left
    3, 0x00, 0x4D, kNextCrossRef,       // Right
    3, 0x00, 0x68, kGoBack,             // Alt+F1
    3, 0x00, 0x47, kFirstPage,          // Home
    3, 0x00, 0x4F, kLastPage,           // End
    3, 0x00, 0x3B, kTopicIndex,         // F1
    2, 0x05, kCrossRefUp,               // Ctrl+E
    2, 0x17, kCrossRefUp,               // Ctrl+W
    2, 0x18, kCrossRefDown,             // Ctrl+X
    2, 0x1A, kCrossRefDown,             // Ctrl+Z
    2, 0x12, kPreviousPage,             // Ctrl+R
    2, 0x03, kNextPage,                 // Ctrl+C
    2, 0x13, kPreviousCrossRef,         // Ctrl+S
    2, 0x04, kNextCrossRef,             // Ctrl+D
    2, 0x1B, kLeaveViewer,              // Esc
    2, 0x0D, kFollowCrossRef,           // Enter
    3, 0x11, 0x12, kFirstPage,          // Ctrl+Q Ctrl+R
    3, 0x11, 0x03, kLastPage,           // Ctrl+Q Ctrl+C
    3, 0x00, 0xEF, kMouseClick,         // left mouse button, never delivered
    3, 0x00, 0xEE, kLeaveViewer,        // right mouse button, never delivered
    3, 0x00, 0xED, kTopicIndex,         // both buttons, never delivered
    0,
};
// clang-format on

}  // namespace

std::array<std::uint8_t, kViewerKeyTableCapacity + 1> ViewerKeyTable = kDefaultViewerKeyTable;

bool RebindViewerKey(std::uint8_t command, std::uint8_t keyCount, KeyWord firstKey,
                     KeyWord secondKey) {
  return tui::RebindKey(ViewerKeyTable.data(), kViewerKeyTableCapacity, command, keyCount, firstKey,
                        secondKey);
}

void ResetViewerKeyTable() { ViewerKeyTable = kDefaultViewerKeyTable; }

}  // namespace playfile
