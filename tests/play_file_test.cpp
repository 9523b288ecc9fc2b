#include "playfile/play_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory_service.h"
#include "playfile/play_file_format.h"
#include "playfile/topic_layout.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using playfile::PlayFile;
using namespace std::literals;

// ---- A tiny writer of play files, enough for these tests. ----

constexpr char kTable[] = "etaoinshrdlu \r.";  // codes 0..14

struct TopicPlan {
  std::string name;
  std::optional<Bytes> text;  // nothing: the topic has no text
};

struct PlayPlan {
  std::vector<TopicPlan> topics;
  std::vector<std::uint16_t> list;  // the topic list; 1..N when empty
  std::uint16_t listCount = 0;
  std::uint8_t nameSize = 21;
  std::uint8_t windowWidth = 78;
  std::uint16_t bufferSize = 0;  // 0: twice the longest block, at least the longest text + 1
};

void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Packs a text into nibbles: a table character as its code, any other byte
// as the escape and its two halves, low first; an odd count gets filler 0.
Bytes Encode(const Bytes& text) {
  std::vector<std::uint8_t> nibbles;
  for (std::uint8_t c : text) {
    const void* hit = std::memchr(kTable, c, 15);
    if (hit != nullptr) {
      nibbles.push_back(static_cast<std::uint8_t>(static_cast<const char*>(hit) - kTable));
    } else {
      nibbles.insert(nibbles.end(),
                     {15, static_cast<std::uint8_t>(c & 15), static_cast<std::uint8_t>(c >> 4)});
    }
  }
  if (nibbles.size() % 2 != 0) nibbles.push_back(0);
  Bytes block;
  for (std::size_t i = 0; i < nibbles.size(); i += 2)
    block.push_back(static_cast<std::uint8_t>(nibbles[i] | (nibbles[i + 1] << 4)));
  return block;
}

Bytes Text(std::string_view s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

Bytes BuildPlayFile(const PlayPlan& plan) {
  const std::size_t n = plan.topics.size();
  const std::size_t s = plan.nameSize;
  std::vector<Bytes> blocks;
  std::size_t longest = 1;
  for (const auto& t : plan.topics) {
    blocks.push_back(t.text ? Encode(*t.text) : Bytes{});
    if (t.text) longest = std::max({longest, 2 * blocks.back().size(), t.text->size() + 1});
  }
  Bytes f(28 + n * (s + 8), 0);
  std::copy(playfile::kMagic, playfile::kMagic + 4, f.begin());
  PutU16(f, 4, static_cast<std::uint16_t>(n));
  PutU16(f, 6, plan.bufferSize != 0 ? plan.bufferSize : static_cast<std::uint16_t>(longest));
  PutU16(f, 8, plan.listCount != 0 ? plan.listCount : static_cast<std::uint16_t>(n));
  f[10] = plan.nameSize;
  f[11] = plan.windowWidth;
  std::copy(kTable, kTable + 15, f.begin() + 12);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = plan.topics[i].name;
    const std::size_t slot = 28 + i * s;
    f[slot] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), f.begin() + static_cast<std::ptrdiff_t>(slot + 1));
    const std::size_t entry = 28 + n * s + i * 6;
    if (plan.topics[i].text) {
      PutU32(f, entry, static_cast<std::uint32_t>(f.size()));
      PutU16(f, entry + 4, static_cast<std::uint16_t>(blocks[i].size()));
      f.insert(f.end(), blocks[i].begin(), blocks[i].end());
    } else {
      PutU32(f, entry, playfile::kNoText);
    }
    const std::uint16_t listed =
        plan.list.empty() ? static_cast<std::uint16_t>(i + 1) : plan.list[i];
    PutU16(f, 28 + n * (s + 6) + i * 2, listed);
  }
  return f;
}

// Three topics: a scene with text, a glossary entry with an empty name and a
// topic without text.
PlayPlan SmallPlay() {
  PlayPlan plan;
  plan.topics = {
      {"Act I, Scene 1", Text("the hall\r\x04\x02\x00\x05oath\x05 and a toast\r"sv)},
      {"", Text("a solemn promise\r")},
      {"Epilogue", std::nullopt},
  };
  plan.list = {3, 1, 2};
  plan.listCount = 2;
  return plan;
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

constexpr playfile::ViewerColours kColours{0x0E, 0x03, 0x2E, 0x1E, 0x0B, 0x0B, 0x0B, 0x0B};

class PlayFileTest : public testing::Test {
 protected:
  // The name table and the topic list of the open file, read as the picker
  // reads them and installed as the topic-list context; the caller releases
  // both blocks with their sizes.
  bool LoadTables(std::uint8_t*& names, std::uint16_t& namesSize, std::uint8_t*& list,
                  std::uint16_t& listSize) {
    const auto& h = file_->header;
    if (!playfile::LoadPlayFileBlock(
            *file_, names, 28, static_cast<std::uint16_t>(playfile::NameTableSize(h)), namesSize) ||
        !playfile::LoadPlayFileBlock(*file_, list, playfile::TopicListOffset(h),
                                     static_cast<std::uint16_t>(playfile::TopicListSize(h)),
                                     listSize))
      return false;
    playfile::SetTopicListContext(names, namesSize, list, listSize, h.nameSize);
    return true;
  }
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
  }
  void TearDown() override {
    ClosePlayFile(file_);
    playfile::ClearTopicListContext();
    platform::SetMemoryLimit(SIZE_MAX);
    if (savedPath_) ::setenv("PATH", savedPath_->c_str(), 1);
  }

  static void Write(const fs::path& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::uint16_t Open(const std::string& name, std::uint8_t maxColumns = 80) {
    return playfile::OpenPlayFile(name, 1, 1, 25, maxColumns, kColours, file_);
  }

  // Opens `bytes` as a file in memory, kept until the test ends; asserts that
  // the file was taken over and that a failed open held nothing.
  std::uint16_t OpenBytes(const Bytes& bytes, std::uint8_t maxColumns = 80) {
    const Bytes& held = held_.emplace_back(bytes);
    const std::size_t memory = platform::MemoryInUse();
    platform::ReadFile* file = nullptr;
    EXPECT_EQ(platform::OpenMemoryReadFile(held, file), 0);
    const std::uint16_t code =
        playfile::OpenPlayFileFrom(file, 1, 1, 25, maxColumns, kColours, file_);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(code == 0, file_ != nullptr);
    if (code != 0) {
      EXPECT_EQ(platform::MemoryInUse(), memory) << "code " << code;
    }
    return code;
  }

  // Opens `bytes` written to a file on disk, by name; asserts that a failed
  // open held nothing, no descriptor either.
  std::uint16_t OpenOnDisk(const Bytes& bytes) {
    Write("PLAY.SCR", bytes);
    const std::size_t memory = platform::MemoryInUse();
    const std::size_t fds = OpenDescriptors();
    const std::uint16_t code = Open("PLAY.SCR");
    EXPECT_EQ(code == 0, file_ != nullptr);
    if (code != 0) {
      EXPECT_EQ(platform::MemoryInUse(), memory) << "code " << code;
      EXPECT_EQ(OpenDescriptors(), fds) << "code " << code;
    }
    return code;
  }

  testsupport::TempDir tempDir_;
  const fs::path& dir_ = tempDir_.path();
  std::optional<std::string> savedPath_;
  std::deque<Bytes> held_;  // the bytes of the files opened in memory
  PlayFile* file_ = nullptr;
};

TEST_F(PlayFileTest, OpensAValidFile) {
  tui::FrameChars = tui::kDoubleLineFrameChars;
  const std::size_t before = platform::MemoryInUse();
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  tui::FrameChars = tui::kDefaultFrameChars;
  EXPECT_EQ(file_->header.topicCount, 3);
  EXPECT_EQ(file_->header.listCount, 2);
  EXPECT_EQ(file_->header.nameSize, 21);
  EXPECT_EQ(file_->header.windowWidth, 78);
  EXPECT_EQ(file_->windowTop, 1);
  EXPECT_EQ(file_->windowLeft, 1);
  EXPECT_EQ(file_->windowHeight, 25);
  EXPECT_EQ(file_->listColumns, 3);
  EXPECT_EQ(file_->colours, kColours);
  EXPECT_EQ(file_->frameChars, tui::kDoubleLineFrameChars);
  EXPECT_TRUE(playfile::HistoryEmpty(*file_));
  EXPECT_EQ(platform::MemoryInUse(), before + sizeof(PlayFile) + file_->header.bufferSize);

  playfile::ClosePlayFile(file_);
  EXPECT_EQ(file_, nullptr);
  EXPECT_EQ(platform::MemoryInUse(), before);
  playfile::ClosePlayFile(file_);  // a null handle: nothing happens
}

TEST_F(PlayFileTest, OpenFailures) {
  const Bytes valid = BuildPlayFile(SmallPlay());
  Bytes badMagic = valid;
  badMagic[3] = '1';
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"20 bytes", Bytes(valid.begin(), valid.begin() + 20), 100},
      {"27 bytes", Bytes(valid.begin(), valid.begin() + 27), 100},
      {"empty", {}, 100},
      {"bad magic", badMagic, 106},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenBytes(c.bytes), c.code) << c.what;
    EXPECT_EQ(OpenOnDisk(c.bytes), c.code) << c.what << " on disk";
  }

  // Not found, and a directory under the name (refused by the file layer).
  EXPECT_EQ(Open("MISSING.SCR"), 2);
  EXPECT_EQ(file_, nullptr);
  fs::create_directory("ACTS.SCR");
  const std::size_t fds = OpenDescriptors();
  EXPECT_EQ(Open("acts.scr"), platform::kAccessDenied);
  EXPECT_EQ(OpenDescriptors(), fds);
}

TEST_F(PlayFileTest, OpenUnderAMemoryLimit) {
  const Bytes valid = BuildPlayFile(SmallPlay());
  // No room for the record, then room for the record but not for topicText.
  for (std::size_t room : {std::size_t{0}, sizeof(PlayFile)}) {
    platform::SetMemoryLimit(platform::MemoryInUse() + room);
    EXPECT_EQ(OpenBytes(valid), 203) << "room " << room;
    EXPECT_EQ(OpenOnDisk(valid), 203) << "room " << room << " on disk";
    platform::SetMemoryLimit(SIZE_MAX);
  }
}

TEST_F(PlayFileTest, ListColumns) {
  struct Case {
    std::uint8_t width, nameSize, requested, columns;
  };
  const Case cases[] = {
      {78, 21, 80, 3}, {78, 21, 2, 2}, {20, 21, 80, 0}, {78, 2, 80, 74}, {255, 2, 255, 251},
      {78, 1, 80, 0},  {78, 0, 80, 0}, {3, 21, 80, 0},  {0, 2, 80, 0},   {4, 2, 80, 0},
  };
  for (const auto& c : cases) {
    PlayPlan plan = SmallPlay();
    plan.windowWidth = c.width;
    plan.nameSize = c.nameSize;
    for (auto& t : plan.topics) t.name.clear();  // names must fit the smallest slots
    ASSERT_EQ(OpenBytes(BuildPlayFile(plan), c.requested), 0);
    EXPECT_EQ(file_->listColumns, c.columns)
        << int{c.width} << "/" << int{c.nameSize} << " asked " << int{c.requested};
    playfile::ClosePlayFile(file_);
  }
}

TEST_F(PlayFileTest, NamesAndTitles) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  EXPECT_EQ(playfile::TopicName(*file_, 1), "Act I, Scene 1");
  EXPECT_EQ(playfile::TopicTitle(*file_, 1), " Act I, Scene 1 ");
  EXPECT_EQ(playfile::TopicName(*file_, 2), "");
  EXPECT_EQ(playfile::TopicTitle(*file_, 2), "");
  EXPECT_EQ(playfile::TopicTitle(*file_, 3), " Epilogue ");
  for (std::uint16_t outside : {0, 4, 0xFFFF}) {
    EXPECT_EQ(playfile::TopicName(*file_, outside), "") << outside;
    EXPECT_EQ(playfile::TopicTitle(*file_, outside), "") << outside;
  }
}

TEST_F(PlayFileTest, LoadsAndLaysOutATopic) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  ASSERT_TRUE(playfile::LoadTopic(*file_, 1));
  const Bytes expected = Text("the hall\r\x04\x02\x00\x05oath\x05 and a toast\r"sv);
  EXPECT_EQ(Bytes(file_->topicText, file_->topicText + expected.size()), expected);

  playfile::TopicLayout layout{};
  layout.codeAttr = {kColours.emphasisAttr1, kColours.emphasisAttr2, kColours.emphasisAttr3};
  playfile::LayOutTopic(*file_, layout);
  EXPECT_EQ(layout.pageCount, 1);
  ASSERT_EQ(layout.crossRefCount, 1);
  EXPECT_EQ(layout.crossRefs[1], (playfile::CrossRefEntry{1, 2, 2, 12, 2}));

  ASSERT_TRUE(playfile::LoadTopic(*file_, 2));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_->topicText)), "a solemn promise\r");
}

TEST_F(PlayFileTest, TopicsThatDoNotLoadLeaveTheTextAlone) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  ASSERT_TRUE(playfile::LoadTopic(*file_, 2));
  const Bytes before(file_->topicText, file_->topicText + file_->header.bufferSize);
  for (std::uint16_t topic : {3, 0, 4}) {
    EXPECT_FALSE(playfile::LoadTopic(*file_, topic)) << topic;
    EXPECT_EQ(Bytes(file_->topicText, file_->topicText + file_->header.bufferSize), before)
        << topic;
  }
}

TEST_F(PlayFileTest, LoadPlayFileBlock) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  const std::size_t memory = platform::MemoryInUse();
  std::uint8_t* block = nullptr;
  std::uint16_t acquired = 99;
  ASSERT_TRUE(playfile::LoadPlayFileBlock(*file_, block, playfile::TopicListOffset(file_->header),
                                          6, acquired));
  EXPECT_EQ(acquired, 6);
  EXPECT_EQ(Bytes(block, block + 6), (Bytes{3, 0, 1, 0, 2, 0}));
  EXPECT_EQ(platform::MemoryInUse(), memory + 6);
  platform::ReleaseMemory(block, acquired);

  // Past the file's end: false, but the block is held and must be released.
  EXPECT_FALSE(playfile::LoadPlayFileBlock(*file_, block, 100000, 10, acquired));
  EXPECT_EQ(acquired, 10);
  platform::ReleaseMemory(block, acquired);

  // No memory: false and nothing held.
  platform::SetMemoryLimit(platform::MemoryInUse());
  EXPECT_FALSE(playfile::LoadPlayFileBlock(*file_, block, 28, 10, acquired));
  EXPECT_EQ(acquired, 0);
  EXPECT_EQ(block, nullptr);
  platform::SetMemoryLimit(SIZE_MAX);
  EXPECT_EQ(platform::MemoryInUse(), memory);
}

TEST_F(PlayFileTest, TopicListItems) {
  EXPECT_EQ(playfile::TopicListItem(1), " ");  // no context
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  std::uint8_t* names = nullptr;
  std::uint8_t* list = nullptr;
  std::uint16_t namesSize = 0, listSize = 0;
  ASSERT_TRUE(LoadTables(names, namesSize, list, listSize));
  EXPECT_EQ(playfile::TopicListItem(1), " Epilogue");
  EXPECT_EQ(playfile::TopicListItem(2), " Act I, Scene 1");
  EXPECT_EQ(playfile::TopicListItem(3), " ");  // an empty name
  EXPECT_EQ(playfile::TopicListItem(0), " ");
  EXPECT_EQ(playfile::TopicListItem(4), " ");  // past the list
  playfile::ClearTopicListContext();
  EXPECT_EQ(playfile::TopicListItem(1), " ");
  platform::ReleaseMemory(names, namesSize);
  platform::ReleaseMemory(list, listSize);
}

TEST_F(PlayFileTest, HistoryRing) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  playfile::HistoryEntry e{};
  EXPECT_FALSE(playfile::PopHistory(*file_, e));
  playfile::PushHistory(*file_, {0, 1, 1});  // topic 0 is never recorded
  EXPECT_TRUE(playfile::HistoryEmpty(*file_));

  for (int i = 1; i <= 25; ++i)
    playfile::PushHistory(*file_, {static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 7),
                                   static_cast<std::uint8_t>(i % 3)});
  for (int i = 25; i >= 7; --i) {
    ASSERT_TRUE(playfile::PopHistory(*file_, e)) << i;
    EXPECT_EQ(
        e, (playfile::HistoryEntry{static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 7),
                                   static_cast<std::uint8_t>(i % 3)}));
  }
  EXPECT_TRUE(playfile::HistoryEmpty(*file_));
  const playfile::HistoryEntry untouched = e;
  EXPECT_FALSE(playfile::PopHistory(*file_, e));
  EXPECT_EQ(e, untouched);

  // Going back then forward again reuses the slots.
  playfile::PushHistory(*file_, {5, 1, 0});
  playfile::PushHistory(*file_, {6, 2, 0});
  ASSERT_TRUE(playfile::PopHistory(*file_, e));
  EXPECT_EQ(e.topic, 6);
  playfile::PushHistory(*file_, {7, 3, 0});
  ASSERT_TRUE(playfile::PopHistory(*file_, e));
  EXPECT_EQ(e.topic, 7);
  ASSERT_TRUE(playfile::PopHistory(*file_, e));
  EXPECT_EQ(e.topic, 5);
  EXPECT_TRUE(playfile::HistoryEmpty(*file_));
}

// ---- Finding the file ----

std::string ProgramDirectory() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

TEST_F(PlayFileTest, LocateFileSearchOrder) {
  const std::string name = "locate-" + std::to_string(::getpid()) + ".scr";
  fs::create_directories("a");
  fs::create_directories("b");
  std::string full;

  // Only along PATH: the first element that has it, empty elements skipped.
  Write("b/" + name, {1});
  const std::string a = (dir_ / "a").string();
  const std::string b = (dir_ / "b").string();
  ::setenv("PATH", ("::" + a + ":" + b + "/::").c_str(), 1);
  ASSERT_TRUE(playfile::LocateFile(name, full));
  EXPECT_EQ(full, b + "/" + name);
  Write("a/" + name, {1});
  ASSERT_TRUE(playfile::LocateFile(name, full));
  EXPECT_EQ(full, a + "/" + name);

  // In any letter case within a PATH directory.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(playfile::LocateFile(upper, full));
  EXPECT_EQ(full, a + "/" + name);

  // The program's directory comes before PATH, the current directory before both.
  const fs::path besideProgram = fs::path(ProgramDirectory()) / name;
  Write(besideProgram, {2});
  ASSERT_TRUE(playfile::LocateFile(name, full));
  EXPECT_EQ(full, besideProgram.string());
  Write(name, {3});
  ASSERT_TRUE(playfile::LocateFile(name, full));
  EXPECT_EQ(full, name);
  fs::remove(besideProgram);

  // Not found anywhere: false, the name as given.
  ::setenv("PATH", "::", 1);
  EXPECT_FALSE(playfile::LocateFile("nowhere.scr", full));
  EXPECT_EQ(full, "nowhere.scr");
  ::unsetenv("PATH");
  EXPECT_FALSE(playfile::LocateFile("nowhere.scr", full));
  EXPECT_FALSE(playfile::LocateFile("", full));
}

TEST_F(PlayFileTest, OpensAFileFoundAlongPath) {
  fs::create_directories("plays");
  Write("plays/HAMLET.SCR", BuildPlayFile(SmallPlay()));
  ::setenv("PATH", (dir_ / "plays").c_str(), 1);
  ASSERT_EQ(Open("Hamlet.scr"), 0);
  EXPECT_EQ(playfile::TopicName(*file_, 3), "Epilogue");
}

// ---- Damaged files ----

// Offsets in the file of SmallPlay (N 3, S 21).
constexpr std::size_t kSlot1 = 28, kSlot2 = 28 + 21;
constexpr std::size_t kEntry1 = 28 + 3 * 21, kEntry2 = kEntry1 + 6;
constexpr std::size_t kList1 = 28 + 3 * 27;

TEST_F(PlayFileTest, DamagedFilesGiveDefinedResults) {
  const Bytes valid = BuildPlayFile(SmallPlay());
  ASSERT_EQ(OpenBytes(valid), 0);
  playfile::ClosePlayFile(file_);

  using Mutate = void (*)(Bytes&);
  struct Case {
    const char* what;
    Mutate mutate;
    // Checked on the opened file: topic 1's name, whether topics 1 and 2 load.
    std::string name1;
    bool load1, load2;
  };
  const Case cases[] = {
      {"name length past the slot: cut to the slot", [](Bytes& f) { f[kSlot1] = 200; },
       std::string("Act I, Scene 1") + std::string(6, '\0'), true, true},
      {"name length exactly the slot's room", [](Bytes& f) { f[kSlot1] = 20; },
       std::string("Act I, Scene 1") + std::string(6, '\0'), true, true},
      {"block past the file's end",
       [](Bytes& f) { PutU32(f, kEntry1, static_cast<std::uint32_t>(f.size() - 1)); },
       "Act I, Scene 1", false, true},
      {"block offset far past the end", [](Bytes& f) { PutU32(f, kEntry1, 0xFFFFFFFE); },
       "Act I, Scene 1", false, true},
      {"block length 0", [](Bytes& f) { PutU16(f, kEntry1 + 4, 0); }, "Act I, Scene 1", false,
       true},
      {"block length above bufferSize", [](Bytes& f) { PutU16(f, kEntry2 + 4, 0xFFFF); },
       "Act I, Scene 1", true, false},
      {"bufferSize too small for the decoded text", [](Bytes& f) { PutU16(f, 6, 14); },
       "Act I, Scene 1", false, false},
      {"bufferSize 0", [](Bytes& f) { PutU16(f, 6, 0); }, "Act I, Scene 1", false, false},
      {"topic index truncated", [](Bytes& f) { f.resize(kEntry1 + 3); }, "Act I, Scene 1", false,
       false},
      {"name table truncated", [](Bytes& f) { f.resize(kSlot2 - 1); }, "", false, false},
      {"nameSize 0", [](Bytes& f) { f[10] = 0; }, "", false, false},
  };
  for (const auto& c : cases) {
    Bytes f = valid;
    c.mutate(f);
    ASSERT_EQ(OpenBytes(f), 0) << c.what;
    EXPECT_EQ(playfile::TopicName(*file_, 1), c.name1) << c.what;
    EXPECT_EQ(playfile::LoadTopic(*file_, 1), c.load1) << c.what;
    EXPECT_EQ(playfile::LoadTopic(*file_, 2), c.load2) << c.what;
    playfile::TopicLayout layout{};
    playfile::LayOutTopic(*file_, layout);  // whatever the buffer holds now
    EXPECT_LE(layout.pageCount, 49) << c.what;
    playfile::ClosePlayFile(file_);
  }
}

TEST_F(PlayFileTest, DamagedTopicListGivesEmptyItems) {
  Bytes f = BuildPlayFile(SmallPlay());
  PutU16(f, kList1, 4);      // entry 1 above N
  PutU16(f, kList1 + 2, 0);  // entry 2 is topic 0
  f[kSlot1] = 100;           // topic 1's length byte past its slot
  PutU16(f, kList1 + 4, 1);  // entry 3 names topic 1
  ASSERT_EQ(OpenBytes(f), 0);
  std::uint8_t* names = nullptr;
  std::uint8_t* list = nullptr;
  std::uint16_t namesSize = 0, listSize = 0;
  ASSERT_TRUE(LoadTables(names, namesSize, list, listSize));
  EXPECT_EQ(playfile::TopicListItem(1), " ");
  EXPECT_EQ(playfile::TopicListItem(2), " ");
  EXPECT_EQ(playfile::TopicListItem(3), " Act I, Scene 1" + std::string(6, '\0'));
  // A name table loaded short: slots not wholly inside it give empty items.
  playfile::SetTopicListContext(names, 30, list, listSize, file_->header.nameSize);
  EXPECT_EQ(playfile::TopicListItem(3), " Act I, Scene 1" + std::string(6, '\0'));
  playfile::SetTopicListContext(names, 20, list, listSize, file_->header.nameSize);
  EXPECT_EQ(playfile::TopicListItem(3), " ");
  playfile::ClearTopicListContext();
  platform::ReleaseMemory(names, namesSize);
  platform::ReleaseMemory(list, listSize);
}

// Table offsets that would pass 16 bits are computed in 32: a product wrapped
// around would read topic 1's slot or index entry for another topic.
TEST_F(PlayFileTest, LargeTablesDoNotWrapAround) {
  // N 4097, S 16: (4097 - 1) * 16 = 65,536, which wraps to topic 1's slot.
  {
    Bytes f(28 + 2 * 16, 0);
    std::copy(playfile::kMagic, playfile::kMagic + 4, f.begin());
    PutU16(f, 4, 4097);
    PutU16(f, 6, 64);
    f[10] = 16;
    f[11] = 78;
    f[28] = 3;
    f[29] = 'O';
    f[30] = 'n';
    f[31] = 'e';
    ASSERT_EQ(OpenBytes(f), 0);
    EXPECT_EQ(playfile::TopicName(*file_, 1), "One");
    EXPECT_EQ(playfile::TopicName(*file_, 4097), "");
    EXPECT_EQ(playfile::NameTableSize(file_->header), 65552u);
    EXPECT_EQ(playfile::TopicListOffset(file_->header), 28u + 4097u * 22u);
    playfile::ClosePlayFile(file_);
  }
  // N 32769, S 2: the index lies at 28 + 65,538; (32769 - 1) * 6 = 196,608
  // wraps to 0, topic 1's entry.
  {
    const std::size_t index = 28 + 32769 * 2;
    Bytes f(index + 6, 0);
    std::copy(playfile::kMagic, playfile::kMagic + 4, f.begin());
    PutU16(f, 4, 32769);
    PutU16(f, 6, 16);
    f[10] = 2;
    f[11] = 78;
    std::copy(kTable, kTable + 15, f.begin() + 12);
    const Bytes block = Encode(Text("tea"));
    PutU32(f, index, static_cast<std::uint32_t>(f.size()));
    PutU16(f, index + 4, static_cast<std::uint16_t>(block.size()));
    f.insert(f.end(), block.begin(), block.end());
    ASSERT_EQ(OpenBytes(f), 0);
    ASSERT_TRUE(playfile::LoadTopic(*file_, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file_->topicText)), "tea");
    EXPECT_FALSE(playfile::LoadTopic(*file_, 32769));
    EXPECT_EQ(playfile::TopicIndexOffset(file_->header), index);
  }
}

}  // namespace
