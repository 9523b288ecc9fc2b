#include "playfile/viewer_session.h"

#include <algorithm>

namespace playfile {

ViewerSession::ViewerSession(const format::PlayFileHeader& header, const PlayWindow& window,
                             const ViewerColours& viewerColours,
                             const tui::FrameCharSet& viewerFrameChars)
    : windowTop(window.top),
      windowLeft(window.left),
      windowHeight(static_cast<std::uint8_t>(window.bottom - window.top + 1)),
      colours(viewerColours),
      frameChars(viewerFrameChars) {
  // The column count of a valid file: (W - 4) div (S - 1), at most 251. A
  // nameSize below 2 (slots without room for a character, or a division by
  // zero) or a windowWidth below 4 (a negative quotient that would wrap
  // around to a large count) means the topic list cannot be shown.
  const std::uint8_t width = header.windowWidth;
  const std::uint8_t nameSize = header.nameSize;
  std::uint8_t fitting = 0;
  if (nameSize >= 2 && width >= 4)
    fitting = static_cast<std::uint8_t>((width - 4) / (nameSize - 1));
  listColumns = std::min(window.maxColumns, fitting);
}

void ViewerSession::PushHistory(HistoryEntry entry) {
  if (entry.topic == 0) return;
  history_[historyHead_] = entry;
  historyHead_ = static_cast<std::uint8_t>((historyHead_ + 1) % kHistorySlots);
  if (historyHead_ == historyTail_)
    historyTail_ = static_cast<std::uint8_t>((historyTail_ + 1) % kHistorySlots);
}

bool ViewerSession::PopHistory(HistoryEntry& entry) {
  if (HistoryEmpty()) return false;
  historyHead_ = static_cast<std::uint8_t>((historyHead_ + kHistorySlots - 1) % kHistorySlots);
  entry = history_[historyHead_];
  return true;
}

}  // namespace playfile
