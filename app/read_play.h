// Reading one play: open its file, let the reader pick topics from its topic
// list and read them in the scene viewer, with a next-scene step, until the
// reader leaves the topic list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/play_catalogue.h"
#include "app/program_end.h"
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
  // True: the header is " TITLE " of the title the file records
  // (TitleFromPlayFile), and `header` only for a file that records none.
  bool recordedTitleFirst = false;
};

// The play chosen in the main menu: its file name, " TITLE-Quillmoor " and
// the catalogue's last scene.
PlayToRead CataloguePlay(const PlayEntry& play);

// How a reading of a play ended.
struct ReadingEnd {
  // Ok when the reader left the topic list; else why it could not be shown
  // (playfile::PickTopic's reason, to follow the file's name), the screen as
  // the list left it.
  platform::Status listNotShown;
  // When the play cannot be opened: the program's end, exit code 1 with its
  // message on the screen and the reason for stderr.
  EndOrGoOn programEnd;
};

// Reads the play from `files` until the reader leaves its topic list, or
// the list cannot be shown, or the play cannot be opened. The searches typed
// in the topic list and the viewer go into `searches`, the program's, for
// Up and Down at the search prompt to recall; what was found last belongs
// to the play and goes with it.
ReadingEnd ReadPlay(tui::Screen& screen, const platform::FileSystem& files, const PlayToRead& play,
                    tui::SearchHistory& searches);
// ReadPlay with a history of searches of its own.
ReadingEnd ReadPlay(tui::Screen& screen, const platform::FileSystem& files, const PlayToRead& play);

}  // namespace app
