// Reading one play: open its file, let the reader pick topics from its topic
// list and read them in the scene viewer, with a next-scene step, until the
// reader leaves the topic list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/play_catalogue.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "tui/screen_service.h"
#include "tui/search_prompt.h"

namespace app {

// What ReadPlay reads.
struct PlayToRead {
  // As given, found as playfile::OpenPlayFile finds a name; it names the
  // file in the failure messages.
  std::string fileName;
  // The topic list's header, cut to its 39 characters.
  std::string header;
  // Where "Next Act/Scene" stops; nothing: LastOfferedScene of the opened
  // file below the next-scene entry.
  std::optional<std::uint16_t> lastScene;
};

// The play chosen in the main menu: its file name, " TITLE-Quillmoor " and
// the catalogue's last scene.
PlayToRead CataloguePlay(const PlayEntry& play);

// Returns when the reader leaves the topic list (Ok), or when the topic list
// cannot be shown: then with why (playfile::PickTopic's reason, to follow
// the file's name), the screen as the list left it. Ends the program with
// exit code 1, its message on the screen and the reason for stderr, if the
// play cannot be opened from `files`. The searches typed in the topic list
// and the viewer go into `searches`, the program's, for Up and Down at the
// search prompt to recall; what was found last belongs to the play and goes
// with it.
platform::Status ReadPlay(tui::Screen& screen, const platform::FileSystem& files,
                          const PlayToRead& play, tui::SearchHistory& searches);
// ReadPlay with a history of searches of its own.
platform::Status ReadPlay(tui::Screen& screen, const platform::FileSystem& files,
                          const PlayToRead& play);

}  // namespace app
