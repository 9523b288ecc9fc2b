// A play opened by name: the reader's command line, the titles and last
// scene it defaults to, and a reading from the topic list to the end.
#include "app/play_by_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/colour_settings.h"
#include "app/command_line.h"
#include "app/program.h"
#include "format/play_file_format.h"
#include "format/play_file_header.h"
#include "format/play_file_view.h"
#include "platform/memory_file_system.h"
#include "platform/renderer.h"
#include "playfile/topic_list_blocks.h"
#include "playfile/viewer_keys.h"
#include "test_support.h"
#include "tools/fountain/fountain_import.h"
#include "tools/scr_file/play_file_writer.h"
#include "tools/source/play_file_builder.h"
#include "tui/scoped_settings.h"

namespace {

using Action = app::CommandLine::Action;
using platform::KeyWord;
using platform::kKeyDown;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::ProgramEnded;
using platform::RowText;

using testsupport::MustBuild;

// Each row goes through app::ParseCommandLine and is compared with the action and the exact fault
// text. The rows pin the edges: both ends of the scene range, an empty argument, a lone dash, "--"
// before a name that starts with a dash, and repeated or conflicting options.
TEST(PlayByNameCommandLine, EachFormGivesItsActionOrNamesItsFault) {
  struct Case {
    // The arguments without the program's own name: an empty list is the plain start, which gives
    // the main menu.
    std::vector<std::string_view> args;
    Action action;
    std::string fileName;
    // Expected in code page 437, not as typed: the UTF-8 bytes C3 A9 of the argument come out as
    // the single byte 82. No value means that --title was not given.
    std::optional<std::string> title;
    // 1 and 65535 are both accepted, 0 and 65536 are faults, so every accepted number fits 16 bits
    // and is never 0.
    std::optional<std::uint16_t> last;
    // Compared for every row, so a command line that is accepted must leave it empty.
    std::string fault;
  };
  const Case kCases[] = {
      {{}, Action::kMainMenu, "", {}, {}, ""},
      {{"--help"}, Action::kHelp, "", {}, {}, ""},
      {{"-h"}, Action::kHelp, "", {}, {}, ""},
      {{"--version"}, Action::kVersion, "", {}, {}, ""},
      {{"plays/draft.scr"}, Action::kReadFile, "plays/draft.scr", {}, {}, ""},
      {{"A.SCR", "--title", "Caf\xC3\xA9", "--last", "65535"},
       Action::kReadFile,
       "A.SCR",
       "Caf\x82",
       65535,
       ""},
      {{"--last", "1", "--title", "-x-", "A.SCR"}, Action::kReadFile, "A.SCR", "-x-", 1, ""},
      {{"--bogus"}, Action::kWrongUse, "", {}, {}, "unknown option '--bogus'"},
      {{"-x", "A.SCR"}, Action::kWrongUse, "", {}, {}, "unknown option '-x'"},
      {{"A.SCR", "--title=T", "--last=4"}, Action::kReadFile, "A.SCR", "T", 4, ""},
      {{"--", "-A.SCR"}, Action::kReadFile, "-A.SCR", {}, {}, ""},
      {{"A.SCR", "--help=yes"}, Action::kWrongUse, "", {}, {}, "option '--help' takes no value"},
      {{""}, Action::kWrongUse, "", {}, {}, "unknown argument ''"},
      {{"A.SCR", "-"}, Action::kWrongUse, "", {}, {}, "unknown argument '-'"},
      {{"A.SCR", "B.SCR"},
       Action::kWrongUse,
       "",
       {},
       {},
       "one play file at a time: 'A.SCR' and 'B.SCR'"},
      {{"A.SCR", "--title"}, Action::kWrongUse, "", {}, {}, "option '--title' needs a value"},
      {{"A.SCR", "--last"}, Action::kWrongUse, "", {}, {}, "option '--last' needs a value"},
      {{"A.SCR", "--last", "0"},
       Action::kWrongUse,
       "",
       {},
       {},
       "--last needs a scene number from 1 to 65535"},
      {{"A.SCR", "--last", "65536"},
       Action::kWrongUse,
       "",
       {},
       {},
       "--last needs a scene number from 1 to 65535"},
      {{"A.SCR", "--last", "+3"},
       Action::kWrongUse,
       "",
       {},
       {},
       "--last needs a scene number from 1 to 65535"},
      {{"A.SCR", "--last", "2", "--last", "3"},
       Action::kWrongUse,
       "",
       {},
       {},
       "--last given twice"},
      {{"A.SCR", "--title", "a\tb"},
       Action::kWrongUse,
       "",
       {},
       {},
       "--title has a character without a code page 437 form"},
      {{"--last", "3"}, Action::kWrongUse, "", {}, {}, "--title and --last need a FILE.SCR"},
      {{"--help", "A.SCR"}, Action::kWrongUse, "", {}, {}, "--help takes no other argument"},
      {{"--version", "--help"}, Action::kWrongUse, "", {}, {}, "one option at a time"},
  };
  for (const Case& c : kCases) {
    std::string shown;
    // The quotes keep an empty argument visible in a failure message.
    for (std::string_view a : c.args) shown += "'" + std::string(a) + "' ";
    const app::CommandLine line = app::ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.fault, c.fault) << shown;
    // The file name, title and last scene are compared for a reading only; in the other rows their
    // empty values are fillers, not expectations.
    if (c.action != Action::kReadFile) continue;
    EXPECT_EQ(line.fileName, c.fileName) << shown;
    EXPECT_EQ(line.title, c.title) << shown;
    EXPECT_EQ(line.lastScene, c.last) << shown;
  }
}

// Only the last extension is dropped, and a name that is nothing but an extension stays whole. A
// character without a form becomes one '?', however many bytes it had: the four bytes of the first
// '?' row give a single one. The last row is cut to 40 characters.
TEST(PlayByNameDefaults, TheTitleComesFromTheFileName) {
  const struct {
    std::string_view path;
    std::string title;
  } kTitles[] = {
      {"drafts/the_new_play.scr", "THE NEW PLAY"},
      {"LANTERN.SCR", "LANTERN"},  // by name, never the catalogue's title
      {"act.two.scr", "ACT.TWO"},
      {"noextension", "NOEXTENSION"},
      {".scr", ".SCR"},
      {"caf\xC3\xA9.scr", "CAF\x82"},     // UTF-8 in code page 437, capitals of ASCII only
      {"\xF0\x9F\x98\x80_x.scr", "? X"},  // no code page 437 form
      {"\xFFz.scr", "?Z"},                // not UTF-8
      {"a-very-long-file-name-for-a-draft-of-a-play-in-five-acts.scr",
       "A-VERY-LONG-FILE-NAME-FOR-A-DRAFT-OF-A-P"},
  };
  for (const auto& c : kTitles) EXPECT_EQ(app::TitleFromFileName(c.path), c.title) << c.path;

  // A title from the command line keeps its case, unlike one taken from a file name; E2 95 90 is
  // the double line, CD in code page 437.
  EXPECT_EQ(app::TitleInCp437("Caf\xC3\xA9 \xE2\x95\x90"), "Caf\x82 \xCD");
  EXPECT_EQ(app::TitleInCp437(std::string(41, 'x')), std::string(40, 'x'));
  // A control character or broken UTF-8 refuses the whole title here, where a file name would get
  // a '?' in its place. Too long a title is cut, not refused.
  EXPECT_EQ(app::TitleInCp437("tab\there"), std::nullopt);
  EXPECT_EQ(app::TitleInCp437("\xC3"), std::nullopt);
}

// The input is already in code page 437, so it is changed byte by byte, with no UTF-8 decoding.
TEST(PlayByNameDefaults, ARecordedTitleIsShownAsAFileNameIs) {
  EXPECT_EQ(app::TitleFromPlayFile("The Ledger of Gulls"), "THE LEDGER OF GULLS");
  // é ä ö in capitals; ë has none in the code page.
  EXPECT_EQ(app::TitleFromPlayFile("Caf\x82 \x84 \x94 \x89"), "CAF\x90 \x8E \x99 \x89");
  // The tab, a control byte, becomes '?', while 7F is kept.
  EXPECT_EQ(app::TitleFromPlayFile("tab\there\x7F"), "TAB?HERE\x7F");
  EXPECT_EQ(app::TitleFromPlayFile(std::string(41, 'x')), std::string(40, 'X'));
}

TEST(PlayByNameDefaults, TheLastSceneIsTheHighestOfferedTopicWithATextBelowTheBound) {
  // Offered: 2, 5 (no text), 3, 401; topic 7 has a text but is not offered.
  const std::vector<std::uint8_t> file = MustBuild(
      "@list 2 5 3 401 7\n@offer 4\n@topic 2 B\nb\n@topic 3 C\nc\n@name 5 E\n"
      "@topic 7 G\ng\n@topic 401 Z\nz\n");
  // 401 lies above the bound, 5 has no text and 7 stands fifth in a list that offers four, which
  // leaves 3.
  EXPECT_EQ(app::LastOfferedScene(file, 400), 3);
  // 0x10000 is one more than the largest 16-bit topic number, so it rules out no topic. The bound
  // has to be wider than 16 bits, or this value would wrap to 0.
  EXPECT_EQ(app::LastOfferedScene(file, 0x10000), 401);
  // The one offered topic has no text and the one with a text is not listed: 0 stands for no
  // scene.
  EXPECT_EQ(app::LastOfferedScene(MustBuild("@list 1\n@name 1 A\n@topic 2 B\nb\n"), 400), 0);
  // 44 bytes, more than the 28 of a header, so the file is not merely too short. It gives 0 as
  // well, not an error of its own.
  const std::string notAPlay = "TPH3" + std::string(40, '\0');
  EXPECT_EQ(
      app::LastOfferedScene(
          std::span(reinterpret_cast<const std::uint8_t*>(notAPlay.data()), notAPlay.size()), 400),
      0);
}

// Plays are written to a file system in memory, keys are queued on the console, and Run reads
// until the program ends. The presented screens pile up over several runs within one test.
class PlayByNameReading : public testsupport::HeadlessScreenTest {
 protected:
  // Runs the reader on the command line's file to its end.
  ProgramEnded Run(std::vector<std::string_view> args) {
    const app::CommandLine line = app::ParseCommandLine(args);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    EXPECT_EQ(line.action, Action::kReadFile);
    try {
      // The reader ends by throwing ProgramEnded, which is handed back as the result. Any
      // exception of another kind leaves Run and fails the test.
      app::RunPlayByName(screen, files, app::PlayFromCommandLine(line));
    } catch (const ProgramEnded& end) {
      return end;
    }
  }
  // The viewer headers seen, in order, each once for a run of screens.
  std::vector<std::string> ScenesShown() const {
    std::vector<std::string> shown;
    for (const auto& s : console.Presented()) {
      const std::string top = RowText(s, 1, 1, 80);
      const auto at = top.find(" Scene ");
      if (at == std::string::npos) continue;
      // Seven characters hold "Scene " and one digit, so plays in these tests must keep to scenes
      // 1 to 9: "Scene 12" would be taken for "Scene 1".
      const std::string name = top.substr(at + 1, 7);
      // Screens without a scene header were skipped above, so a scene shown again after a return
      // to the topic list adds nothing either.
      if (shown.empty() || shown.back() != name) shown.push_back(name);
    }
    return shown;
  }
  platform::MemoryFileSystem files;
  tui::ScopedSetting<decltype(playfile::ViewerKeyTable)> viewerKeys{playfile::ViewerKeyTable};
  // A run leaves its title in this global, where the tests read it afterwards; the scoped setting
  // keeps it from reaching the next test.
  tui::ScopedSetting<std::string> topicListHeader{playfile::TopicListHeader};
  tui::ScopedSetting<app::ColourSetValues> colours{app::ColourSet, app::kDefaultColours};
};

TEST_F(PlayByNameReading, TheTopicListUnderTheTitleThenEscEndsWithZero) {
  // Topic 401 is offered and has a text, but the next-scene step stops at 2.
  const std::vector<std::uint8_t> play = MustBuild(
      "@list 1 2 401 400\n@topic 1 Scene 1\nThe first.\n@topic 2 Scene 2\nThe second.\n"
      "@topic 401 Notes\nNot a scene.\n@name 400 Next Act/Scene\n");
  files.WriteFile("drafts/my_first_play.scr", std::string(play.begin(), play.end()));
  // Three steps down lead from the first of the four offered entries to the fourth, topic 400,
  // whose Enter takes the next-scene step; Esc then returns to the list.
  const std::vector<KeyWord> next = {kKeyDown, kKeyDown, kKeyDown, kKeyEnter, kKeyEsc};
  // Three rounds for two scenes: the third meets the stop at scene 2.
  for (int i = 0; i < 3; ++i) console.AddKeys(next);
  console.AddKeys({kKeyEsc});
  const ProgramEnded end = Run({"drafts/my_first_play.scr"});
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.message, "");
  // Had any earlier Esc ended the program, keys would be left over.
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(playfile::TopicListHeader, " MY FIRST PLAY ");
  // The screen at the first key read: the title is there before any key is pressed.
  EXPECT_NE(RowText(AtRead(0), 1, 1, 80).find("═ MY FIRST PLAY ═"), std::string::npos)
      << RowText(AtRead(0), 1, 1, 80);
  EXPECT_EQ(ScenesShown(), (std::vector<std::string>{"Scene 1", "Scene 2"}));

  // --last: the next-scene step stops there.
  for (int i = 0; i < 2; ++i) console.AddKeys(next);
  console.AddKeys({kKeyEsc});
  EXPECT_EQ(Run({"drafts/my_first_play.scr", "--last", "1"}).exitCode, 0);
  // The screens of the first run are still counted, so only the final "Scene 1" belongs to the
  // second. Its two rounds would have added a "Scene 2" without the limit.
  EXPECT_EQ(ScenesShown(), (std::vector<std::string>{"Scene 1", "Scene 2", "Scene 1"}));

  // A title of 40 characters: the header is cut to its 39.
  console.AddKeys({kKeyEsc});
  // The argument is a view of a temporary string, which lives until the end of this statement and
  // so outlasts the run.
  Run({"drafts/my_first_play.scr", "--title", std::string(40, 'T')});
  // With a space on either side the title takes 42 characters; cutting to 39 keeps the leading
  // space and 38 letters and drops the closing space.
  EXPECT_EQ(playfile::TopicListHeader, " " + std::string(38, 'T'));
}

// An imported script is shown under its title page's Title, its first line;
// --title still wins, and the file name heads a play that records none.
TEST_F(PlayByNameReading, TheTitlePagesTitleHeadsTheTopicList) {
  std::vector<std::uint8_t> play;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  ASSERT_TRUE(scrtool::ImportFountainFile(
      "Title: The Ledger\n    of Gulls\nAuthor: Us\n\nINT. HALL - NIGHT\n\nBRAM\nHello.\n",
      "ledger.fountain", {}, play, summary, errors));
  files.WriteFile("ledger.SCR", std::string(play.begin(), play.end()));
  const struct {
    std::vector<std::string_view> args;
    // The recorded title is put in capitals, the one from --title stays as typed.
    std::string header;
  } kCases[] = {
      {{"ledger.SCR"}, " THE LEDGER "},
      {{"ledger.SCR", "--title", "Mine"}, " Mine "},
  };
  for (const auto& c : kCases) {
    console.AddKeys({kKeyEsc});
    EXPECT_EQ(Run(c.args).exitCode, 0);
    EXPECT_EQ(playfile::TopicListHeader, c.header);
    // The last screen, not the first read: the first read would still be that of the first case in
    // the second round.
    EXPECT_NE(RowText(console.Presented().back(), 1, 1, 80).find("═" + c.header + "═"),
              std::string::npos)
        << RowText(console.Presented().back(), 1, 1, 80);
  }
}

// Only Esc in the topic list ends with 0: a play whose list cannot be shown
// ends at once with 1, on a cleared screen, the reason for stderr.
TEST_F(PlayByNameReading, APlayWhoseTopicListCannotBeShownEndsWithOneAndWhy) {
  const std::vector<std::uint8_t> play =
      MustBuild("@namesize 16\n@list 1 2\n@topic 1 Scene 1\nOne.\n@topic 2 Scene 2\nTwo.\n");
  // 28 bytes of header, two names of 16 and two index entries of 6 put the list at 72. The cut at
  // listAt + 3 therefore leaves one whole entry of 2 bytes and half of the next.
  const std::size_t listAt = format::TopicListOffset(format::PlayFileView(play).Header());
  using Bytes = std::vector<std::uint8_t>;
  // Only the three header fields change and the tables stay as built, so a case can claim more
  // than the file holds: 4096 names of 16 bytes make 65536, one over the limit.
  const auto header = [&](std::uint16_t topics, std::uint8_t nameSize, std::uint16_t offered) {
    Bytes b = play;
    scrtool::PutU16(b, format::kTopicCountOffset, topics);
    b[format::kNameSizeOffset] = nameSize;
    scrtool::PutU16(b, format::kListCountOffset, offered);
    return b;
  };
  const auto cut = [&](std::size_t size) { return Bytes(play.begin(), play.begin() + size); };
  Bytes wideList = header(32768, 1, 1);  // names of 1 byte: the list, 2 a topic, is too large
  // The file must hold the whole name table, or the reason given would be that it ends there. The
  // list is refused by its size, 2 * 32768 = 65536, though none of it is in the file.
  wideList.resize(28 + 32768);
  const std::string cannot = "its topic list cannot be shown: ";
  const struct {
    const char* what;
    Bytes file;
    std::string reason;
  } kCases[] = {
      {"no entry offered", header(2, 16, 0), "the play offers no topic list"},
      {"a name table over 65,535 bytes", header(4096, 16, 2),
       cannot + "the name table of 65536 bytes is larger than 65535"},
      {"a topic list over 65,535 bytes", wideList,
       cannot + "the topic list of 65536 bytes is larger than 65535"},
      {"the file cut in its name table", cut(28 + 20),
       cannot + "the file ends inside the name table"},
      {"the file cut in its topic list", cut(listAt + 3),
       cannot + "the file ends inside the topic list"},
  };
  for (const auto& c : kCases) {
    files.WriteFile("drafts/p.scr", std::string(c.file.begin(), c.file.end()));
    const ProgramEnded end = Run({"drafts/p.scr"});  // no key: one read would throw
    EXPECT_EQ(end.exitCode, 1) << c.what;
    EXPECT_EQ(end.message, "playreader: drafts/p.scr: " + c.reason) << c.what;
    // Nothing may stay on the screen, as the reason goes into the message instead.
    EXPECT_EQ(platform::PlainScreenText(screen.Buffer()), "") << c.what;
  }
}

// Unlike a play whose list cannot be shown, a missing file keeps its error on the screen as well
// as in the message. Both end with 1.
TEST_F(PlayByNameReading, AMissingFileEndsAsACataloguePlayDoes) {
  const ProgramEnded end = Run({"drafts/none.scr"});
  EXPECT_EQ(end.exitCode, 1);
  EXPECT_TRUE(end.keepScreenText);
  EXPECT_EQ(end.message, "playreader: drafts/none.scr: file not found (error 2)");
  // 44 columns are exactly the length of the error text with its closing space.
  EXPECT_EQ(RowText(screen.Buffer(), 1, 1, 44), "!!!! ERROR - drafts/none.scr file not found ");
}

}  // namespace
