/*
 * Runs one play from opening its file to leaving its topic list. The open file, the viewer session
 * and the search history serve both the list and the viewer through every turn of the loop. The
 * number picked decides the turn: the next-scene entry steps a counter, 0 ends the reading, and
 * another number is viewed directly and may move the counter. Failures go back to the caller in a
 * ReadingEnd, whose programEnd is set only when the file could not be opened.
 */
#include "app/read_play.h"

#include <algorithm>
#include <string>

#include "app/colour_settings.h"
#include "app/plain_screen.h"
#include "app/play_by_name.h"
#include "app/play_catalogue.h"
#include "format/play_file_format.h"
#include "platform/key_word.h"
#include "platform/shown_name.h"
#include "playfile/hit_list.h"
#include "playfile/play_file.h"
#include "playfile/scene_viewer.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/topic_picker.h"
#include "playfile/viewer_keys.h"
#include "playfile/viewer_session.h"
#include "tui/screen_service.h"

namespace app {
namespace {

// "NAME: what went wrong (error N)", for the line on stderr.
std::string OpenFailureReason(const std::string& fileName, const platform::Status& status) {
  const std::string why = status.reason.empty() ? "could not be opened" : status.reason;
  return platform::ShownName(fileName) + ": " + why + " (error " + std::to_string(status.code) +
         ")";
}

// The topic list's header of the play as opened, cut to its length.
std::string HeaderOf(const PlayToRead& toRead, const playfile::PlayFile& play) {
  std::string header = toRead.header;
  // The header given stays in place as the fallback when the file records an empty title.
  if (toRead.recordedTitleFirst) {
    const format::FactsReading facts = playfile::ReaderOf(play).Facts();
    if (!facts.facts.title.empty()) header = TitleHeader(TitleFromPlayFile(facts.facts.title));
  }
  return header.substr(0, playfile::kTopicListHeaderLength);
}

}  // namespace

// recordedTitleFirst keeps its default of false, so a catalogue play shows the catalogue's title
// whatever its file records.
PlayToRead CataloguePlay(const PlayEntry& play) {
  return {play.fileName, CatalogueHeader(play.title), play.lastSceneTopic};
}

ReadingEnd ReadPlay(tui::Screen& screen, const platform::FileSystem& files,
                    const PlayToRead& toRead) {
  tui::SearchHistory searches;
  return ReadPlay(screen, files, toRead, searches);
}

ReadingEnd ReadPlay(tui::Screen& screen, const platform::FileSystem& files,
                    const PlayToRead& toRead, tui::SearchHistory& searches) {
  const playfile::ViewerColours colours{
      ColourSet.frameColour,        ColourSet.textColour,           ColourSet.headingColour,
      ColourSet.selectedWordColour, ColourSet.unselectedWordColour, ColourSet.emphasisColour,
      ColourSet.emphasisColour,     ColourSet.emphasisColour};
  // Alt+F1 does nothing in the viewer; F1 goes back to the last place.
  if (!playfile::RebindViewerKey(playfile::kNoCommand, 1, platform::kKeyAltF1, 0))
    screen.WriteLine("Key Error !!!");
  if (!playfile::RebindViewerKey(playfile::kGoBack, 1, platform::kKeyF1, 0))
    screen.WriteLine("Key error !!!");
  screen.ClearScreen();

  const playfile::OpenedPlayFile opened = playfile::OpenPlayFile(files, toRead.fileName);
  const platform::Status& status = opened.status;
  if (!status.Ok()) {
    // Clears first because this end keeps the screen's text: the one message below is what stays
    // in the terminal, while the fuller reason goes to stderr.
    ResetScreen(screen);
    if (status.code == playfile::kPlayFileNotFound) {
      screen.WriteLine("!!!! ERROR - " + toRead.fileName + " file not found");
    } else if (status.code == playfile::kPlayFileNoMemory) {
      screen.WriteLine("!!!! ERROR - Insufficient heap space.");
    } else {
      screen.WriteLine("!!!! Error - " + std::to_string(status.code));
    }
    return {{}, ProgramEnd{1, true, OpenFailureReason(toRead.fileName, status), false}};
  }
  // Reached only with an Ok status. `play` refers into `opened`, which must therefore outlive the
  // session and the loop below.
  playfile::PlayFile& play = *opened.playFile;
  // The window and colours of this play's viewer, its frame characters those
  // in force now, and an empty history.
  playfile::ViewerSession session(play.header, playfile::kReaderPlayWindow, colours,
                                  tui::FrameChars);
  // One variable shared by all plays, so it is set anew for each before the list is picked from.
  playfile::TopicListHeader = HeaderOf(toRead, play);
  screen.WriteLine("  Working - Please Wait .............");

  // A lastScene that holds 0 counts as given; only an absent one makes the file's list be
  // searched.
  const std::uint16_t lastTextTopic =
      toRead.lastScene ? *toRead.lastScene : LastOfferedScene(play, format::kNextScenePseudoTopic);
  std::uint16_t lastSceneRead = 0;
  // A topic that cannot be shown: its number on the screen, the reason of a
  // topic that could not be loaded on stderr at the end.
  const auto unableToDisplay = [&](std::uint16_t topic, const platform::Status& notLoaded) {
    screen.WriteLine("Unable to display " + std::to_string(topic));
    if (!notLoaded.Ok())
      KeepReasonForTheEnd(screen, platform::ShownName(toRead.fileName) + ": " + notLoaded.reason);
  };
  const playfile::TopicListSearch search =
      playfile::TopicListSearchOf(screen, play, session, searches);
  for (;;) {
    const playfile::TopicChoice choice =
        playfile::PickTopic(screen, play, session, 1, 1, 14, 4, search);
    // Tested before the topic number is used, so that a list that could not be shown is not taken
    // for a choice.
    if (!choice.notShown.Ok()) return {choice.notShown, {}};
    const std::uint16_t t = choice.topic;
    if (t == format::kNextScenePseudoTopic) {
      // Steps from the last scene read and stops at the last one: with lastTextTopic 24, 23 gives
      // 24, and 24 gives 24 again.
      lastSceneRead = std::min<std::uint16_t>(lastSceneRead + 1, lastTextTopic);
      platform::Status notLoaded;
      if (!playfile::ViewTopic(screen, play, session, lastSceneRead, searches, &notLoaded))
        unableToDisplay(lastSceneRead, notLoaded);
    } else if (t == 0) {
      return {};
    } else {
      // A topic past the last scene is shown but leaves the step where it was: with lastTextTopic
      // 24 and scene 5 read, picking 30 and then the next-scene entry shows 6, while picking 7
      // first would lead to 8.
      if (t >= 1 && t <= lastTextTopic) lastSceneRead = t;
      platform::Status notLoaded;
      if (!playfile::ViewTopic(screen, play, session, t, searches, &notLoaded))
        unableToDisplay(t, notLoaded);
    }
  }
}

}  // namespace app
