/*
 * Checks what a viewer session derives when it is built and how its history of places behaves. The
 * constructor cases feed a play file header and a window through small tables and compare the
 * computed height and list columns, including inputs that wrap or leave no room. The history case
 * drives one session through overflow, emptying and reuse, so its steps depend on their order.
 */
#include "playfile/viewer_session.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using format::PlayFileHeader;
using playfile::HistoryEntry;
using playfile::ViewerSession;

constexpr playfile::ViewerColours kColours{0x0E, 0x03, 0x2E, 0x1E, 0x0B, 0x0B, 0x0B, 0x0B};

// Fields other than these two stay zero.
PlayFileHeader Header(std::uint8_t windowWidth, std::uint8_t nameSize) {
  PlayFileHeader header{};
  header.windowWidth = windowWidth;
  header.nameSize = nameSize;
  return header;
}

TEST(ViewerSession, TakesTheWindowTheColoursAndTheFrameCharacters) {
  const ViewerSession session(Header(78, 21), playfile::kReaderPlayWindow, kColours,
                              tui::kDoubleLineFrameChars);
  EXPECT_EQ(session.windowTop, 1);
  EXPECT_EQ(session.windowLeft, 1);
  EXPECT_EQ(session.windowHeight, 25);
  EXPECT_EQ(session.listColumns, 3);
  EXPECT_EQ(session.colours, kColours);
  EXPECT_EQ(session.frameChars, tui::kDoubleLineFrameChars);
  EXPECT_TRUE(session.HistoryEmpty());
}

TEST(ViewerSession, WindowHeightIsCountedInEightBits) {
  struct Case {
    std::uint8_t top, bottom, height;
  };
  // The height is bottom - top + 1 modulo 256: 5 to 3 gives -1, kept as 255, and 0 to 255 gives
  // 256, kept as 0.
  const Case cases[] = {{1, 25, 25}, {3, 3, 1}, {5, 4, 0}, {5, 3, 255}, {0, 255, 0}};
  for (const Case& c : cases) {
    const ViewerSession session(Header(78, 21), {1, c.top, c.bottom, 80}, kColours,
                                tui::kDefaultFrameChars);
    EXPECT_EQ(session.windowHeight, c.height) << int{c.top} << ".." << int{c.bottom};
  }
}

TEST(ViewerSession, ListColumns) {
  struct Case {
    std::uint8_t width, nameSize, requested, columns;
  };
  // Expected values follow (width - 4) / (nameSize - 1), rounded down and capped at the requested
  // count: 74 / 20 gives 3. Widths below 4 and name sizes of 0 or 1 give 0 columns, not a wrapped
  // value or a division by zero.
  const Case cases[] = {
      {78, 21, 80, 3}, {78, 21, 2, 2}, {20, 21, 80, 0}, {78, 2, 80, 74}, {255, 2, 255, 251},
      {78, 1, 80, 0},  {78, 0, 80, 0}, {3, 21, 80, 0},  {0, 2, 80, 0},   {4, 2, 80, 0},
  };
  for (const Case& c : cases) {
    const ViewerSession session(Header(c.width, c.nameSize), {1, 1, 25, c.requested}, kColours,
                                tui::kDefaultFrameChars);
    EXPECT_EQ(session.listColumns, c.columns)
        << int{c.width} << "/" << int{c.nameSize} << " asked " << int{c.requested};
  }
}

// The two small fields cycle at different lengths, so an entry with mixed-up fields would not
// compare equal. Counting starts at 1 because topic 0 is not recorded.
HistoryEntry Place(int i) {
  return {static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 7),
          static_cast<std::uint8_t>(i % 3)};
}

TEST(ViewerSession, HistoryRingHoldsTheLastNineteenPlaces) {
  ViewerSession session;
  HistoryEntry e{};
  EXPECT_FALSE(session.PopHistory(e));
  session.PushHistory({0, 1, 1});  // topic 0 is never recorded
  EXPECT_TRUE(session.HistoryEmpty());

  // 25 pushes overwrite the six oldest places, leaving 25 down to 7 to pop.
  for (int i = 1; i <= 25; ++i) session.PushHistory(Place(i));
  for (int i = 25; i >= 7; --i) {
    ASSERT_TRUE(session.PopHistory(e)) << i;
    EXPECT_EQ(e, Place(i));
  }
  EXPECT_TRUE(session.HistoryEmpty());
  // A failed pop must leave the caller's entry alone; here it still holds place 7.
  const HistoryEntry untouched = e;
  EXPECT_FALSE(session.PopHistory(e));
  EXPECT_EQ(e, untouched);

  // Going back then forward again reuses the slots.
  session.PushHistory({5, 1, 0});
  session.PushHistory({6, 2, 0});
  ASSERT_TRUE(session.PopHistory(e));
  EXPECT_EQ(e.topic, 6);
  // Topic 7 takes the place of the popped 6, so 5 comes next and 6 does not return.
  session.PushHistory({7, 3, 0});
  ASSERT_TRUE(session.PopHistory(e));
  EXPECT_EQ(e.topic, 7);
  ASSERT_TRUE(session.PopHistory(e));
  EXPECT_EQ(e.topic, 5);
  EXPECT_TRUE(session.HistoryEmpty());
}

}  // namespace
