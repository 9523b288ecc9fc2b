#include "playfile/topic_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/play_file_view.h"
#include "tools/scr_file/play_file_writer.h"
#include "viewer_test_support.h"

namespace {

using platform::RowText;
using platform::ScreenBuffer;
using playfile::PlayFile;
using namespace viewertest;

// The topic list offers Prologue (3), Act I Scene 1, the next-scene entry
// and Act I Scene 2, in that order.
std::string PickerPlay(int nameSize, int offer = 4) {
  return "@width 40\n@namesize " + std::to_string(nameSize) + "\n@list 3 1 400 2\n@offer " +
         std::to_string(offer) +
         "\n@topic 1 Act I Scene 1\na\n@topic 2 Act I Scene 2\nb\n@topic 3 Prologue\nc\n"
         "@name 400 Next Act/Scene\n";
}

class TopicPickerTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    playfile::TopicListHeader = " The Test Play-Quillmoor ";
  }
  std::uint16_t Choose(OpenPlay* p, const std::vector<platform::KeyWord>& keys) {
    QueueKeys(keys);
    return PickAsReading(*p->file, p->session).topic;
  }
};

TEST_F(TopicPickerTest, TheChosenEntryGivesTheTopicTheListHolds) {
  OpenPlay* p = Open(PickerPlay(16));
  struct Case {
    std::vector<platform::KeyWord> keys;
    std::uint16_t topic;
  };
  const Case cases[] = {
      {{kKeyEnter}, 3},  // entry 1
      {{kKeyRight, kKeyRight, kKeyEnter},
       400},                      // entry 3: the next-scene entry, returned like any other
      {{kKeyEnd, kKeyEnter}, 2},  // the last entry
      {{kKeyRight, kKeyEsc}, 0},  // left without choosing
      {{kKeyEnter}, 3},           // the highlight starts on entry 1 again
  };
  const std::size_t memory = platform::MemoryInUse();
  for (const Case& c : cases) {
    EXPECT_EQ(Choose(p, c.keys), c.topic) << c.keys.size();
    EXPECT_EQ(tui::FrameChars, tui::kDefaultFrameChars);
    EXPECT_EQ(platform::MemoryInUse(), memory);
  }
}

TEST_F(TopicPickerTest, TheListShowsTheNamesUnderTheHeaderInThePlaysFrame) {
  tui::FrameChars = tui::kDoubleLineFrameChars;
  OpenPlay* p = Open(PickerPlay(16));
  tui::FrameChars = tui::kDefaultFrameChars;
  EXPECT_EQ(Choose(p, {kKeyEsc}), 0);
  const ScreenBuffer& list = After(0);
  // Four columns of 17 in a window from column 1 to 1 + 4 * 17 + 1 = 70,
  // one row of names tall.
  EXPECT_EQ(RowText(list, 1, 1, 1), "╔");
  EXPECT_EQ(RowText(list, 1, 70, 71), "╗ ");
  EXPECT_EQ(RowText(list, 3, 1, 1), "╚");
  EXPECT_EQ(RowText(list, 1, 23, 47), " The Test Play-Quillmoor ");
  auto pad = [](std::string text) {
    text.resize(17, ' ');
    return text;
  };
  EXPECT_EQ(RowText(list, 2, 2, 69), pad(" Prologue") + pad(" Act I Scene 1") +
                                         pad(" Next Act/Scene") + pad(" Act I Scene 2"));
  EXPECT_EQ(platform::RowAttrs(list, 2, kLegend, 2, 19), std::string(17, 'S') + "t");
  EXPECT_EQ(tui::FrameChars, tui::kDefaultFrameChars);
}

TEST_F(TopicPickerTest, TheRightColumnStopsAtTheScreensEdge) {
  OpenPlay* p = Open(PickerPlay(20));  // 1 + 4 * 21 + 1 = 86
  EXPECT_EQ(Choose(p, {kKeyEsc}), 0);
  EXPECT_EQ(RowText(After(0), 1, 80, 80), "╕");
  EXPECT_EQ(RowText(After(0), 2, 80, 80), "│");
}

TEST_F(TopicPickerTest, AnEmptyListOrUnreadableTablesShowNothing) {
  const ScreenBuffer before = screen.Buffer();
  OpenPlay* empty = Open(PickerPlay(16, 0));
  EXPECT_EQ(PickAsReading(*empty->file, empty->session).topic, 0);
  OpenPlay* p = Open(PickerPlay(16));
  const std::size_t memory = platform::MemoryInUse();
  // Room for the name table (400 slots of 16) but not for the topic list.
  platform::SetMemoryLimit(memory + 400 * 16 + 10);
  EXPECT_EQ(PickAsReading(*p->file, p->session).topic, 0);
  platform::SetMemoryLimit(SIZE_MAX);
  PlayFile notOpen{};  // a record that is refused before anything of it is read
  notOpen.header = p->file->header;
  notOpen.header.magic[0] = 'X';
  EXPECT_EQ(PickAsReading(notOpen, p->session).topic, 0);
  EXPECT_EQ(console.KeysRead(), 0);
  EXPECT_EQ(screen.Buffer(), before);
  EXPECT_EQ(platform::MemoryInUse(), memory);
  EXPECT_EQ(tui::FrameChars, tui::kDefaultFrameChars);
}

TEST_F(TopicPickerTest, PickTopicSaysWhyTheListCouldNotBeShown) {
  OpenPlay* p = Open(PickerPlay(16));
  const auto pick = [&](const std::vector<platform::KeyWord>& keys) {
    QueueKeys(keys);
    return PickAsReading(*p->file, p->session);
  };
  // Shown: a choice or none, and nothing to tell.
  const playfile::TopicChoice chosen = pick({kKeyRight, kKeyEnter});
  EXPECT_EQ(chosen.topic, 1);
  EXPECT_TRUE(chosen.notShown.Ok());
  const playfile::TopicChoice left = pick({kKeyEsc});
  EXPECT_EQ(left.topic, 0);
  EXPECT_TRUE(left.notShown.Ok());

  // Memory for the name table (400 slots of 16) and the topic list (400
  // entries of 2) or only the first; then the window cannot be made.
  const std::size_t memory = platform::MemoryInUse();
  const struct {
    std::size_t room;
    std::string reason;
  } kShort[] = {
      {400 * 16 + 10, "its topic list cannot be shown: not enough memory for the topic list"},
      {400 * 16 + 400 * 2, "its topic list cannot be shown: not enough memory for its window"},
  };
  for (const auto& c : kShort) {
    platform::SetMemoryLimit(memory + c.room);
    const playfile::TopicChoice refused = pick({});  // a key read would throw
    platform::SetMemoryLimit(SIZE_MAX);
    EXPECT_EQ(refused.topic, 0) << c.reason;
    EXPECT_EQ(refused.notShown.code, playfile::kPlayFileNoMemory) << c.reason;
    EXPECT_EQ(refused.notShown.reason, c.reason);
    EXPECT_EQ(platform::MemoryInUse(), memory);
  }
}

TEST_F(TopicPickerTest, AListEntryOutsideTheTopicsShowsAnEmptyItem) {
  std::vector<std::uint8_t> bytes;
  std::vector<scrtool::Diagnostic> errors;
  ASSERT_TRUE(BuildPlayFile(PickerPlay(16), "picker.play", bytes, errors));
  // Damage entry 2 of the topic list: topic 999 of 400.
  const auto list =
      static_cast<std::size_t>(format::TopicListOffset(format::PlayFileView(bytes).Header()));
  scrtool::PutU16(bytes, list + 2, 999);
  OpenPlay* p = OpenBytes(bytes);
  EXPECT_EQ(Choose(p, {kKeyRight, kKeyEnter}), 999);
  EXPECT_EQ(RowText(After(0), 2, 19, 35), std::string(17, ' '));
}

}  // namespace
