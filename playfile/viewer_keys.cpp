/*
 * Keeps the viewer's key bindings as one flat byte table and hands rebinding on to tui::RebindKey.
 * A row's count covers the bytes after it, keys and command together, so count + 1 leads to the
 * next row and a count of 0 ends the table. Lookups and rebinding share the writable
 * ViewerKeyTable, while the constant it is copied from keeps the defaults.
 */
#include "playfile/viewer_keys.h"

#include "tui/command_keys.h"

namespace playfile {

namespace {

using platform::CtrlKey;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kScanAltF1;
using platform::kScanDown;
using platform::kScanEnd;
using platform::kScanF1;
using platform::kScanHome;
using platform::kScanLeft;
using platform::kScanMouseBoth;
using platform::kScanMouseLeft;
using platform::kScanMouseRight;
using platform::kScanPgDn;
using platform::kScanPgUp;
using platform::kScanRight;
using platform::kScanUp;

// One entry to a row: the count, the key bytes, the command. The keyboard
// never delivers the mouse buttons of the last three.
// clang-format off
constexpr std::array<std::uint8_t, kViewerKeyTableCapacity + 1> kDefaultViewerKeyTable = {
    3, 0,               kScanUp,         kCrossRefUp,
    3, 0,               kScanDown,       kCrossRefDown,
    3, 0,               kScanPgUp,       kPreviousPage,
    3, 0,               kScanPgDn,       kNextPage,
    3, 0,               kScanLeft,       kPreviousCrossRef,
    3, 0,               kScanRight,      kNextCrossRef,
    3, 0,               kScanAltF1,      kGoBack,
    3, 0,               kScanHome,       kFirstPage,
    3, 0,               kScanEnd,        kLastPage,
    3, 0,               kScanF1,         kTopicIndex,
    2, CtrlKey('E'),                     kCrossRefUp,
    2, CtrlKey('W'),                     kCrossRefUp,
    2, CtrlKey('X'),                     kCrossRefDown,
    2, CtrlKey('Z'),                     kCrossRefDown,
    2, CtrlKey('R'),                     kPreviousPage,
    2, CtrlKey('C'),                     kNextPage,
    2, CtrlKey('S'),                     kPreviousCrossRef,
    2, CtrlKey('D'),                     kNextCrossRef,
    2, kKeyEsc,                          kLeaveViewer,
    2, kKeyEnter,                        kFollowCrossRef,
    3, CtrlKey('Q'),    CtrlKey('R'),    kFirstPage,
    3, CtrlKey('Q'),    CtrlKey('C'),    kLastPage,
    3, 0,               kScanMouseLeft,  kMouseClick,
    3, 0,               kScanMouseRight, kLeaveViewer,
    3, 0,               kScanMouseBoth,  kTopicIndex,
    0,
};
// clang-format on

}  // namespace

// The 15 rows of 4 bytes and 10 rows of 3 fill offsets 0 to 89; std::array sets the rest to 0,
// which leaves nine bytes before the last one for added bindings.
std::array<std::uint8_t, kViewerKeyTableCapacity + 1> ViewerKeyTable = kDefaultViewerKeyTable;

bool RebindViewerKey(std::uint8_t command, std::uint8_t keyCount, KeyWord firstKey,
                     KeyWord secondKey) {
  // The capacity passed is 99, the index of the last byte, not the array's size of 100, because
  // that byte must stay 0.
  return tui::RebindKey(ViewerKeyTable.data(), kViewerKeyTableCapacity, command, keyCount, firstKey,
                        secondKey);
}

// Refers to the constant, so a rebinding does not show here.
const std::array<std::uint8_t, kViewerKeyTableCapacity + 1>& DefaultViewerKeyTable() {
  return kDefaultViewerKeyTable;
}

}  // namespace playfile
