#include "playfile/play_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/byte_cursor.h"
#include "format/play_file_format.h"
#include "format/topic_layout.h"
#include "format/topic_list.h"
#include "platform/memory_service.h"
#include "platform/posix_file_system.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/viewer_session.h"
#include "test_support.h"
#include "tools/scr_file/play_file_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using playfile::PlayFile;
using namespace std::literals;

// ---- Play files for these tests, written by scrtool's writer ----

using scrtool::PutU16;
using scrtool::PutU32;

Bytes Text(std::string_view s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

Bytes BuildPlayFile(const scrtool::PlayDefinition& play) {
  Bytes file;
  std::vector<scrtool::Diagnostic> errors;
  EXPECT_TRUE(scrtool::WritePlayFile(play, "test", file, errors))
      << scrtool::FormatDiagnostic(errors.front());
  return file;
}

// Three topics: a scene with text, a glossary entry with an empty name and a
// topic without text.
scrtool::PlayDefinition SmallPlay() {
  scrtool::PlayDefinition play;
  play.windowWidth = 78;
  play.nameSize = 21;
  play.topics = {
      {"Act I, Scene 1", true, Text("the hall\r\x04\x02\x00\x05oath\x05 and a toast\r"sv)},
      {"", true, Text("a solemn promise\r")},
      {"Epilogue", false, {}},
  };
  play.topicList = {3, 1, 2};
  play.listCount = 2;
  return play;
}

// One topic in name slots of `nameSize` bytes, offered in the topic list.
scrtool::PlayDefinition OneTopic(std::string name, std::optional<Bytes> text,
                                 std::uint8_t nameSize) {
  scrtool::PlayDefinition play;
  play.nameSize = nameSize;
  play.topics = {{std::move(name), text.has_value(), text.value_or(Bytes{})}};
  play.topicList = {1};
  play.listCount = 1;
  return play;
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

constexpr playfile::ViewerColours kColours{0x0E, 0x03, 0x2E, 0x1E, 0x0B, 0x0B, 0x0B, 0x0B};

// The first `count` bytes of the play file's topicText.
Bytes Text(const PlayFile& playFile, std::size_t count) {
  const std::span<const std::uint8_t> text = playfile::TopicText(playFile);
  return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count));
}

// The reader's viewer session, for laying out a topic.
playfile::ViewerSession Session() {
  playfile::ViewerSession session;
  session.windowHeight = 25;
  session.colours = kColours;
  return session;
}

class PlayFileTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
  }
  void TearDown() override {
    file_.reset();
    platform::SetMemoryLimit(SIZE_MAX);
    if (savedPath_) ::setenv("PATH", savedPath_->c_str(), 1);
  }

  static void Write(const fs::path& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Opens the file into file_; its code.
  std::uint16_t Open(const std::string& name) { return Keep(playfile::OpenPlayFile(files_, name)); }
  std::uint16_t Keep(playfile::OpenedPlayFile opened) {
    EXPECT_EQ(opened.status.Ok(), opened.playFile != nullptr);
    EXPECT_EQ(opened.status.Ok(), opened.status.reason.empty()) << opened.status.reason;
    file_ = std::move(opened.playFile);
    return opened.status.code;
  }

  // Opens `bytes` as a file in memory, kept until the test ends; asserts that
  // a failed open held nothing.
  std::uint16_t OpenBytes(const Bytes& bytes) {
    const Bytes& held = held_.emplace_back(bytes);
    const std::size_t memory = platform::MemoryInUse();
    const std::uint16_t code =
        Keep(playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(held)));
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
    if (code != 0) {
      EXPECT_EQ(platform::MemoryInUse(), memory) << "code " << code;
      EXPECT_EQ(OpenDescriptors(), fds) << "code " << code;
    }
    return code;
  }

  testsupport::TempDir tempDir_;
  platform::PosixFileSystem files_;
  const fs::path& dir_ = tempDir_.path();
  std::optional<std::string> savedPath_;
  std::deque<Bytes> held_;  // the bytes of the files opened in memory
  std::unique_ptr<PlayFile> file_;
};

TEST_F(PlayFileTest, OpensAValidFile) {
  const std::size_t before = platform::MemoryInUse();
  const std::size_t fds = OpenDescriptors();
  Write("PLAY.SCR", BuildPlayFile(SmallPlay()));
  ASSERT_EQ(Open("PLAY.SCR"), 0);
  EXPECT_TRUE(playfile::IsOpenPlayFile(*file_));
  EXPECT_EQ(file_->header.topicCount, 3);
  EXPECT_EQ(file_->header.listCount, 2);
  EXPECT_EQ(file_->header.nameSize, 21);
  EXPECT_EQ(file_->header.windowWidth, 78);
  EXPECT_EQ(playfile::TopicText(*file_).size(), file_->header.bufferSize);
  EXPECT_EQ(platform::MemoryInUse(), before + sizeof(PlayFile) + file_->header.bufferSize);
  EXPECT_EQ(OpenDescriptors(), fds + 1);

  file_.reset();  // closes the file and gives the memory back
  EXPECT_EQ(platform::MemoryInUse(), before);
  EXPECT_EQ(OpenDescriptors(), fds);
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
  ASSERT_TRUE(playfile::LoadTopic(*file_, 1).Ok());
  const Bytes expected = Text("the hall\r\x04\x02\x00\x05oath\x05 and a toast\r"sv);
  EXPECT_EQ(Text(*file_, expected.size()), expected);

  format::TopicLayout layout{};
  const playfile::ViewerSession session = Session();
  format::LayOutTopic(playfile::TopicText(*file_),
                      {file_->header.windowWidth, session.windowHeight},
                      {kColours.textAttr,
                       kColours.crossRefAttr,
                       {kColours.emphasisAttr1, kColours.emphasisAttr2, kColours.emphasisAttr3}},
                      layout);
  EXPECT_EQ(layout.pageCount, 1);
  ASSERT_EQ(layout.crossRefCount, 1);
  EXPECT_EQ(layout.crossRefs[1], (format::CrossRefEntry{1, 2, 2, 12, 2}));

  ASSERT_TRUE(playfile::LoadTopic(*file_, 2).Ok());
  EXPECT_EQ(Text(*file_, 18), Text("a solemn promise\r"sv));
}

TEST_F(PlayFileTest, TopicsThatDoNotLoadLeaveTheTextAlone) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  ASSERT_TRUE(playfile::LoadTopic(*file_, 2).Ok());
  const Bytes before = Text(*file_, file_->header.bufferSize);
  for (std::uint16_t topic : {3, 0, 4}) {
    EXPECT_FALSE(playfile::LoadTopic(*file_, topic).Ok()) << topic;
    EXPECT_EQ(Text(*file_, file_->header.bufferSize), before) << topic;
  }
}

TEST_F(PlayFileTest, LoadPlayFileBlock) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  const std::size_t memory = platform::MemoryInUse();
  {
    const platform::MemoryBlock block =
        playfile::LoadPlayFileBlock(*file_, format::TopicListOffset(file_->header), 6);
    ASSERT_TRUE(block.Held());
    EXPECT_EQ(block.Size(), 6u);
    EXPECT_EQ(Bytes(block.As<std::uint8_t>(), block.As<std::uint8_t>() + 6),
              (Bytes{3, 0, 1, 0, 2, 0}));
    EXPECT_EQ(platform::MemoryInUse(), memory + 6);
  }
  EXPECT_EQ(platform::MemoryInUse(), memory);

  // Past the file's end, and without memory: no block, and nothing held.
  EXPECT_FALSE(playfile::LoadPlayFileBlock(*file_, 100000, 10).Held());
  EXPECT_EQ(platform::MemoryInUse(), memory);
  platform::SetMemoryLimit(platform::MemoryInUse());
  EXPECT_FALSE(playfile::LoadPlayFileBlock(*file_, 28, 10).Held());
  platform::SetMemoryLimit(SIZE_MAX);
  EXPECT_EQ(platform::MemoryInUse(), memory);
}

TEST_F(PlayFileTest, TopicListItems) {
  ASSERT_EQ(OpenBytes(BuildPlayFile(SmallPlay())), 0);
  playfile::TopicListBlocks tables;
  EXPECT_EQ(playfile::TopicListItemText(*file_, tables)(1), " ");  // nothing loaded
  ASSERT_TRUE(playfile::LoadTopicListBlocks(*file_, tables));
  const tui::PickItemText item = playfile::TopicListItemText(*file_, tables);
  EXPECT_EQ(item(1), " Epilogue");
  EXPECT_EQ(item(2), " Act I, Scene 1");
  EXPECT_EQ(item(3), " ");  // an empty name
  EXPECT_EQ(item(0), " ");
  EXPECT_EQ(item(4), " ");  // past the list
}

// ---- Finding the file ----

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

TEST_F(PlayFileTest, AHeaderClaimingTheMostTopicsEndsAtOnce) {
  // 28 bytes that claim 65,535 topics: it opens (the tables are read when
  // they are needed), and nothing of them can be read.
  Bytes file = BuildPlayFile(SmallPlay());
  file.resize(28);
  PutU16(file, 4, 0xFFFF);
  ASSERT_EQ(OpenBytes(file), 0);
  EXPECT_EQ(playfile::TopicName(*file_, 0xFFFF), "");
  EXPECT_FALSE(playfile::LoadTopic(*file_, 0xFFFF).Ok());
  EXPECT_FALSE(playfile::LoadTopic(*file_, 1).Ok());
}

TEST_F(PlayFileTest, DamagedFilesGiveDefinedResults) {
  const Bytes valid = BuildPlayFile(SmallPlay());
  ASSERT_EQ(OpenBytes(valid), 0);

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
    EXPECT_EQ(playfile::LoadTopic(*file_, 1).Ok(), c.load1) << c.what;
    EXPECT_EQ(playfile::LoadTopic(*file_, 2).Ok(), c.load2) << c.what;
    format::TopicLayout layout{};
    // Whatever the buffer holds now.
    format::LayOutTopic(playfile::TopicText(*file_),
                        {file_->header.windowWidth, Session().windowHeight}, {0, 0, {0, 0, 0}},
                        layout);
    EXPECT_LE(layout.pageCount, 49) << c.what;
  }
}

TEST_F(PlayFileTest, DamagedTopicListGivesEmptyItems) {
  Bytes f = BuildPlayFile(SmallPlay());
  PutU16(f, kList1, 4);      // entry 1 above N
  PutU16(f, kList1 + 2, 0);  // entry 2 is topic 0
  f[kSlot1] = 100;           // topic 1's length byte past its slot
  PutU16(f, kList1 + 4, 1);  // entry 3 names topic 1
  ASSERT_EQ(OpenBytes(f), 0);
  playfile::TopicListBlocks tables;
  ASSERT_TRUE(playfile::LoadTopicListBlocks(*file_, tables));
  const tui::PickItemText item = playfile::TopicListItemText(*file_, tables);
  EXPECT_EQ(item(1), " ");
  EXPECT_EQ(item(2), " ");
  EXPECT_EQ(item(3), " Act I, Scene 1" + std::string(6, '\0'));
  // A name table loaded short: slots not wholly inside it give empty items.
  const std::uint8_t nameSize = file_->header.nameSize;
  const std::span<const std::uint8_t> list(tables.topicList.As<const std::uint8_t>(),
                                           tables.topicList.Size());
  const auto* names = tables.nameTable.As<const std::uint8_t>();
  EXPECT_EQ(format::TopicListItemText({names, 30}, list, nameSize, 3),
            " Act I, Scene 1" + std::string(6, '\0'));
  EXPECT_EQ(format::TopicListItemText({names, 20}, list, nameSize, 3), " ");
}

// Table offsets that would pass 16 bits are computed in 32: a product wrapped
// around would read topic 1's slot or index entry for another topic.
TEST_F(PlayFileTest, LargeTablesDoNotWrapAround) {
  // N 4097, S 16: (4097 - 1) * 16 = 65,536, which wraps to topic 1's slot.
  {
    Bytes f = BuildPlayFile(OneTopic("One", std::nullopt, 16));
    PutU16(f, format::kTopicCountOffset, 4097);
    ASSERT_EQ(OpenBytes(f), 0);
    EXPECT_EQ(playfile::TopicName(*file_, 1), "One");
    EXPECT_EQ(playfile::TopicName(*file_, 4097), "");
    EXPECT_EQ(format::NameTableSize(file_->header), 65552u);
    EXPECT_EQ(format::TopicListOffset(file_->header), 28u + 4097u * 22u);
  }
  // N 32769, S 2: the index lies at 28 + 65,538; (32769 - 1) * 6 = 196,608
  // wraps to 0, topic 1's entry. One topic whose name table is then grown to
  // 32,769 slots, the index and the block moved up behind it.
  {
    Bytes f = BuildPlayFile(OneTopic("", Text("tea"), 2));
    const std::size_t grown = 32768 * 2;
    const std::size_t index = 28 + 32769 * 2;
    f.insert(f.begin() + 28 + 2, grown, 0);
    PutU16(f, format::kTopicCountOffset, 32769);
    format::ByteCursor entry(f);
    ASSERT_TRUE(entry.Seek(index));
    PutU32(f, index, *entry.U32Le() + static_cast<std::uint32_t>(grown));
    ASSERT_EQ(OpenBytes(f), 0);
    ASSERT_TRUE(playfile::LoadTopic(*file_, 1).Ok());
    EXPECT_EQ(Text(*file_, 4), Text("tea"));
    EXPECT_FALSE(playfile::LoadTopic(*file_, 32769).Ok());
    EXPECT_EQ(format::TopicIndexOffset(file_->header), index);
  }
}

}  // namespace
