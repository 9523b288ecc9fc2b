// The topic picker: the play's topic list in a framed window of its own,
// several names to a row, from which the reader chooses a topic; '/' and
// '?' in it run the search it is given.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/status.h"
#include "playfile/play_file.h"
#include "playfile/viewer_session.h"
#include "tui/pick_list.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace playfile {

// What '/' and '?' do in the topic list: it is given the list, its bottom
// frame line and the key ('/' or '?'), and returns with the list as it
// found it.
using TopicListSearch =
    std::function<void(tui::PickList& list, const tui::PromptPlace& line, char key)>;

// How a showing of the topic list ended: the topic number the chosen entry
// holds (0: none was chosen), and why the list could not be shown at all.
// notShown is Ok whenever the list was shown, however the reader left it.
struct TopicChoice {
  std::uint16_t topic = 0;
  platform::Status notShown;
};

// Shows the first listCount entries of the play file's topic list, each as a
// blank and the topic's name, `columns` names to a row, in a window from
// (left, top) whose right column is left + columns * (nameSize + 1) + 1
// (at most the screen's last column) and whose bottom is at most `bottom`,
// under TopicListHeader (topic_list_blocks.h), in the session's frame
// characters and colours. The highlight starts on the first entry at every
// call.
//
// The topic is the number that the chosen entry of the topic list holds,
// whatever it is (the next-scene entry 400 included); 0 when the reader left
// the list without choosing. tui::FrameChars are as before on return, and
// the tables read for the list are released.
//
// '/' and '?' in the list run `search` (none: they are keys like any other,
// and so they are where the list's key table has no room for them) on the list's bottom
// frame line; then the list is back as it was, its highlight where it stood.
//
// When the list cannot be shown, notShown says why, in words that follow
// the file's name: "the play offers no topic list" (listCount 0), or "its
// topic list cannot be shown: " and the reason of ReadTopicListBlocks, or
// "not enough memory for its window"; the code is kNoTopicList,
// kPlayFileNoMemory, kNotAPlayFile (a record that is not an open play file)
// or that of the failed read.
TopicChoice PickTopic(tui::Screen& screen, const PlayFile& playFile, const ViewerSession& session,
                      std::uint8_t left, std::uint8_t top, std::uint8_t bottom,
                      std::uint8_t columns, const TopicListSearch& search);

}  // namespace playfile
