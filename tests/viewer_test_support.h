// Shared by the page drawing, scene viewer and topic picker tests: small play
// files built from play sources with the authoring tool's library and opened
// from memory, and the screen set up on the headless console.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/headless_console.h"
#include "platform/memory_service.h"
#include "playfile/hit_list.h"
#include "playfile/play_file.h"
#include "playfile/scene_viewer.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/topic_picker.h"
#include "playfile/viewer_keys.h"
#include "playfile/viewer_session.h"
#include "test_support.h"
#include "tools/source/play_file_builder.h"
#include "tui/command_keys.h"
#include "tui/pick_list.h"
#include "tui/scoped_settings.h"
#include "tui/screen_service.h"
#include "tui/window_box.h"

namespace viewertest {

using scrtool::BuildPlayFile;

// ---- Colours, with one legend letter each for attribute pictures.
inline constexpr playfile::ViewerColours kColours{
    0x1B,  // frame
    0x17,  // text
    0x1E,  // header
    0x70,  // selected cross-reference
    0x1F,  // cross-reference
    0x1C,  // emphasis 1
    0x1D,  // emphasis 2
    0x1A,  // emphasis 3
};
inline const platform::AttrLegend kLegend{{{0x1B, 'f'},
                                           {0x17, 't'},
                                           {0x1E, 'h'},
                                           {0x70, 'S'},
                                           {0x1F, 'w'},
                                           {0x1C, '1'},
                                           {0x1D, '2'},
                                           {0x1A, '3'}}};
// The search tests' legend: the text colour 0x17 drawn as a hit is 0x71.
inline const platform::AttrLegend kHitLegend{{{0x17, 't'}, {0x70, 'S'}, {0x71, 'R'}, {0x1B, 'f'}}};
// The legend letters of `length` cells of a row by kHitLegend.
inline std::string HitAttrs(const platform::ScreenBuffer& s, int row, int column, int length) {
  return platform::RowAttrs(s, row, kHitLegend, column, column + length - 1);
}

// The keys the viewer and picker tests press.
using platform::kKeyAltF1;
using platform::kKeyDown;
using platform::kKeyEnd;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyF1;
using platform::kKeyHome;
using platform::kKeyLeft;
using platform::kKeyPgDn;
using platform::kKeyPgUp;
using platform::kKeyRight;
using platform::kKeyUp;

// A play file in memory that records each of its reads: where it read, and
// how many keys the console had read by then, so that a test knows what a
// run read after a given key.
class CountingReadFile final : public platform::ReadableFile {
 public:
  struct Read {
    std::uint32_t offset;
    int keysRead;
  };
  CountingReadFile(std::span<const std::uint8_t> bytes, const platform::HeadlessConsole& console)
      : file_(bytes), console_(console) {}
  platform::Status ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size,
                          std::uint32_t& got) const override {
    reads_.push_back({offset, console_.KeysRead()});
    return file_.ReadAt(offset, buffer, size, got);
  }
  std::uint64_t Size() const override { return file_.Size(); }
  const std::vector<Read>& Reads() const { return reads_; }

 private:
  platform::MemoryReadFile file_;
  const platform::HeadlessConsole& console_;
  mutable std::vector<Read> reads_;
};

// An open play and its viewer session, as reading a play makes them.
struct OpenPlay {
  std::unique_ptr<playfile::PlayFile> file;
  playfile::ViewerSession session;
};

// A fixture with the screen as at start; the viewer's key table and the
// topic-list header it may change are put back at its end, and the plays it
// opened are closed.
class PlayTest : public testsupport::HeadlessScreenTest {
 protected:
  void TearDown() override { platform::SetMemoryLimit(SIZE_MAX); }

  // The two rebindings that reading a play makes: Alt+F1 nothing, F1 back.
  static void RebindAsReadingAPlay() {
    ASSERT_TRUE(playfile::RebindViewerKey(0, 1, kKeyAltF1, 0));
    ASSERT_TRUE(playfile::RebindViewerKey(playfile::kGoBack, 1, kKeyF1, 0));
  }

  // Builds the source and opens it with its session, the viewer window from
  // (left, top) to row `bottom`. Fails the test when either step fails (the
  // play's file is then null).
  OpenPlay* Open(std::string_view source, std::uint8_t top = 1, std::uint8_t bottom = 25,
                 std::uint8_t left = 1) {
    std::vector<std::uint8_t> bytes;
    std::vector<scrtool::Diagnostic> errors;
    EXPECT_TRUE(BuildPlayFile(source, "test.play", bytes, errors))
        << (errors.empty() ? "" : scrtool::FormatDiagnostic(errors.front()));
    return OpenBytes(bytes, top, bottom, left);
  }
  // Opens a copy of `bytes`, kept until the test ends, as a file in memory;
  // with `counted`, as a CountingReadFile on the test's console, left there.
  OpenPlay* OpenBytes(const std::vector<std::uint8_t>& bytes, std::uint8_t top = 1,
                      std::uint8_t bottom = 25, std::uint8_t left = 1,
                      const CountingReadFile** counted = nullptr) {
    std::unique_ptr<platform::ReadableFile> file;
    if (counted != nullptr) {
      auto counting = std::make_unique<CountingReadFile>(held.emplace_back(bytes), console);
      *counted = counting.get();
      file = std::move(counting);
    } else {
      file = std::make_unique<platform::MemoryReadFile>(held.emplace_back(bytes));
    }
    playfile::OpenedPlayFile opened = playfile::OpenPlayFileFrom(std::move(file));
    EXPECT_EQ(opened.status.code, 0);
    OpenPlay& play = plays.emplace_back();
    play.file = std::move(opened.playFile);
    if (play.file)
      play.session = playfile::ViewerSession(play.file->header, {left, top, bottom, 80}, kColours,
                                             tui::FrameChars);
    return &play;
  }

  // Queues the keys of a run and marks where they begin: After(n) is the
  // screen presented after the n-th of them (0: before any), ChangedAfter(n)
  // the cells that presentation changed.
  void QueueKeys(const std::vector<platform::KeyWord>& keys) {
    console.AddKeys(keys);
    keysBefore = console.KeysRead();
  }
  const platform::ScreenBuffer& After(int n) const { return AtRead(std::size_t(keysBefore + n)); }
  int ChangedAfter(int n) const { return console.CellsChanged().at(std::size_t(keysBefore + n)); }

  // The topic list from (1, 1) and the viewer as reading a play runs them:
  // the list with the play's search, both with the fixture's searches.
  playfile::TopicChoice PickAsReading(playfile::PlayFile& file, playfile::ViewerSession& session,
                                      std::uint8_t bottom = 14, std::uint8_t columns = 4) {
    return playfile::PickTopic(screen, file, session, 1, 1, bottom, columns,
                               playfile::TopicListSearchOf(screen, file, session, searches));
  }
  bool ViewAsReading(playfile::PlayFile& file, playfile::ViewerSession& session,
                     std::uint16_t topic) {
    return playfile::ViewTopic(screen, file, session, topic, searches);
  }

  int keysBefore = 0;           // the keys read before the last QueueKeys
  tui::SearchHistory searches;  // of PickAsReading and ViewAsReading
  tui::ScopedSetting<decltype(playfile::ViewerKeyTable)> viewerKeys{playfile::ViewerKeyTable};
  tui::ScopedSetting<std::string> topicListHeader{playfile::TopicListHeader};
  std::deque<std::vector<std::uint8_t>> held;  // the bytes of the files opened
  std::deque<OpenPlay> plays;                  // after `held`: closed before their bytes go
};

// The keys of a search: '/', the text, Enter.
inline std::vector<platform::KeyWord> Search(const std::string& text) {
  std::vector<platform::KeyWord> keys{'/'};
  for (char c : text) keys.push_back(static_cast<platform::KeyWord>(c));
  keys.push_back(platform::kKeyEnter);
  return keys;
}
inline std::vector<platform::KeyWord> operator+(std::vector<platform::KeyWord> a,
                                                const std::vector<platform::KeyWord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace viewertest
