/*
 * Builds the viewer's default key table at compile time and keeps a changeable copy of it.
 * RebindViewerKey edits only the copy, so DefaultViewerKeyTable still gives the initial bindings
 * afterwards.
 */
#include "playfile/viewer_keys.h"

#include "tui/command_keys.h"
#include "tui/default_key_tables.h"

namespace playfile {

namespace {

using platform::ExtendedKey;
using platform::kKeyAltF1;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kScanMouseBoth;
using platform::kScanMouseLeft;
using platform::kScanMouseRight;
using tui::KeyTableWriter;
using tui::MovementRun;

// The movement keys, then Alt+F1 and F1 among them, Esc and Enter, and the
// mouse buttons, which the keyboard never delivers.
constexpr tui::MovementCommands kViewerMovements = {.up = kCrossRefUp,
                                                    .down = kCrossRefDown,
                                                    .pageUp = kPreviousPage,
                                                    .pageDown = kNextPage,
                                                    .left = kPreviousCrossRef,
                                                    .right = kNextCrossRef,
                                                    .first = kFirstPage,
                                                    .last = kLastPage};
// One command may have several entries: F1 and both mouse buttons together give kTopicIndex, Esc
// and the right button kLeaveViewer. The entries fill offsets 0 to 89, which leaves 9 bytes, 90 to
// 98, for longer bindings before the fixed last byte at 99.
constexpr std::array<std::uint8_t, kViewerKeyTableCapacity + 1> kDefaultViewerKeyTable =
    KeyTableWriter<kViewerKeyTableCapacity + 1>()
        .Bind(MovementRun::kSteps, kViewerMovements)
        .Bind(kKeyAltF1, kGoBack)
        .Bind(MovementRun::kEnds, kViewerMovements)
        .Bind(kKeyF1, kTopicIndex)
        .Bind(MovementRun::kControlSteps, kViewerMovements)
        .Bind(kKeyEsc, kLeaveViewer)
        .Bind(kKeyEnter, kFollowCrossRef)
        .Bind(MovementRun::kControlEnds, kViewerMovements)
        .Bind(ExtendedKey(kScanMouseLeft), kMouseClick)
        .Bind(ExtendedKey(kScanMouseRight), kLeaveViewer)
        .Bind(ExtendedKey(kScanMouseBoth), kTopicIndex)
        .Table();
// Stops the build if added default bindings ever reach the last byte.
static_assert(kDefaultViewerKeyTable[kViewerKeyTableCapacity] == 0,
              "the table keeps its last byte 0");

}  // namespace

// Copied from a constant, so it is filled before any code runs at program start.
std::array<std::uint8_t, kViewerKeyTableCapacity + 1> ViewerKeyTable = kDefaultViewerKeyTable;

bool RebindViewerKey(std::uint8_t command, std::uint8_t keyCount, KeyWord firstKey,
                     KeyWord secondKey) {
  // The capacity passed is 99, not the array's size of 100, which keeps the closing 0 outside the
  // range given for editing.
  return tui::RebindKey(ViewerKeyTable.data(), kViewerKeyTableCapacity, command, keyCount, firstKey,
                        secondKey);
}

// The reference stays valid for the whole run; assigning its target to ViewerKeyTable undoes all
// rebinding.
const std::array<std::uint8_t, kViewerKeyTableCapacity + 1>& DefaultViewerKeyTable() {
  return kDefaultViewerKeyTable;
}

}  // namespace playfile
