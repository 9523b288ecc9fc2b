#include "tools/fountain/fountain_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/topic_layout.h"
#include "format/topic_text_walker.h"
#include "platform/cp437.h"
#include "platform/screen_buffer.h"
#include "tools/fountain/fountain_topic_names.h"
#include "tools/scr_file/play_file_checker.h"

namespace {

using scrtool::ImportOptions;
using scrtool::PlayDefinition;

// The most characters of a name the reader's topic list shows: its four
// cells a row share the screen's 80 columns.
constexpr std::size_t kListCellCharacters = 18;

struct Imported {
  bool ok = false;
  PlayDefinition play;
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  std::vector<std::uint8_t> file;  // written and checked when ok
};

Imported Import(std::string_view script, ImportOptions options = {}) {
  Imported r;
  r.ok = scrtool::ImportFountain(script, options, r.play, r.summary, r.errors);
  if (r.ok) {
    std::vector<scrtool::Diagnostic> errors;
    std::vector<std::uint8_t> file;
    EXPECT_TRUE(
        scrtool::ImportFountainFile(script, "t.fountain", options, file, r.summary, errors));
    // A fresh import passes the check without a finding (its file name, not
    // given here, aside), and every name fits the topic list's cell.
    for (const scrtool::CheckFinding& f : scrtool::CheckPlayFile(file).findings)
      ADD_FAILURE() << scrtool::FormatCheckFinding(f) << "\nscript:\n" << script;
    for (const scrtool::TopicDefinition& t : r.play.topics)
      EXPECT_LE(t.name.size(), kListCellCharacters) << t.name << "\nscript:\n" << script;
    r.file = std::move(file);
  }
  return r;
}

// Topic `topic`'s text as the written file holds it, read by the format's
// decoder; empty for a topic without text.
std::vector<std::uint8_t> FileText(const Imported& r, std::size_t topic) {
  if (topic == 0 || topic > 0xFFFF) return {};
  const format::PlayFileView file(r.file);
  const std::optional<format::TopicIndexEntry> entry =
      file.IndexEntry(static_cast<std::uint16_t>(topic));
  if (!entry) return {};
  const std::optional<std::span<const std::uint8_t>> block = file.Block(*entry);
  if (!block) return {};
  return format::DecodeBlock(*block, file.Header().charTable);
}

// A topic's text as the format's walker reads it from the written file:
// the switches as {1} {2} {3}, a cross-reference as [[words|topic]], a page
// break as <page>, line ends as newlines; the end code and what follows it
// left out.
std::string Shown(const Imported& r, std::size_t topic) {
  const std::vector<std::uint8_t> text = FileText(r, topic);
  if (text.empty()) return "(none)";
  std::string out;
  format::TopicTextWalker walk(text);
  format::TextEvent e;
  std::uint16_t target = 0;
  bool opening = false;  // after a cross-reference start, before the switch that opens its words
  while (walk.Next(e)) {
    switch (e.kind) {
      case format::TextEventKind::kCrossRef:
        target = e.target;
        opening = true;
        out += "[[";
        break;
      case format::TextEventKind::kSwitch:
        if (e.byte != format::kCrossRefSwitch)
          out += "{" + std::to_string(e.byte) + "}";
        else if (opening)
          opening = false;
        else
          out += "|" + std::to_string(target) + "]]";
        break;
      case format::TextEventKind::kNewLine:
        out += '\n';
        break;
      case format::TextEventKind::kNewPage:
        out += "<page>";
        break;
      case format::TextEventKind::kCharacter:
        out += static_cast<char>(e.byte);
        break;
    }
  }
  return out;
}

// An empty string means the topic exists but has no name; "(none)" means there is no such topic.
std::string Name(const PlayDefinition& play, std::size_t topic) {
  return topic > 0 && topic <= play.topics.size() ? play.topics[topic - 1].name : "(none)";
}

// n must not be negative: the cast would turn it into a huge length.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// At width 40 the text has 36 columns: the cue at 13, the speech at 6 and
// 21 wide, parentheticals at 9 and 14 wide; two speeches at once go one
// after the other. A script without headings or sections is one topic.
struct ElementCase {
  // Printed with a failure, to tell which row of the table it came from.
  const char* rule;
  const char* script;
  std::string text;  // of topic 1
  // In order: the width, whether notes are kept, and whether characters without a form are
  // replaced by '?'.
  ImportOptions options = {40, false, false};
};

TEST(FountainImport, EachElementIsLaidOutAsAPrintedPage) {
  const ElementCase kCases[] = {
      {"action as written", "A cat sits.\nIt yawns.\n", "A cat sits.\nIt yawns.\n"},
      {"action wrapped at blanks, a long word broken",
       "one two three four five six seven eight nine\n"
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop end\n",
       "one two three four five six seven\neight nine\n"
       "abcdefghijklmnopqrstuvwxyzabcdefghij\nklmnop end\n"},
      {"indentation of action kept, a tab to column 4, continuation lines indented alike",
       "  two\n\tTab\n      indented words that run on past the end\n",
       "  two\n    Tab\n      indented words that run on\n      past the end\n"},
      {"blank lines between paragraphs; one only", "One.\n\n\n\nTwo.\n", "One.\n\nTwo.\n"},
      {"cue and speech", "\nMARY\nHello there.\n",
       Blanks(13) + "MARY\n" + Blanks(6) + "Hello there.\n"},
      {"speech wrapped narrower", "MARY\nThe tide is out and the road is open for an hour.\n",
       Blanks(13) + "MARY\n" + Blanks(6) + "The tide is out and\n" + Blanks(6) +
           "the road is open for\n" + Blanks(6) + "an hour.\n"},
      {"parenthetical further in; cue extension kept", "MARY (V.O.)\n(softly)\nHi.\n",
       Blanks(13) + "MARY (V.O.)\n" + Blanks(9) + "(softly)\n" + Blanks(6) + "Hi.\n"},
      {"a parenthetical that wraps hangs under its bracket, as wide to the right",
       "MARY\n(softly, to the sea, gulls and all)\nHi.\n",
       Blanks(13) + "MARY\n" + Blanks(9) + "(softly, to\n" + Blanks(10) + "the sea,\n" +
           Blanks(10) + "gulls and\n" + Blanks(10) + "all)\n" + Blanks(6) + "Hi.\n"},
      {"a speech goes on across a line of two blanks", "MARY\nOne.\n  \nTwo.\n",
       Blanks(13) + "MARY\n" + Blanks(6) + "One.\n\n" + Blanks(6) + "Two.\n"},
      {"a line with lower case is no cue", "Mary\nHi.\n", "Mary\nHi.\n"},
      {"a capital line without a line under it is action", "BANG.\n\nQuiet.\n",
       "BANG.\n\nQuiet.\n"},
      {"@ forces a cue", "@McBride\nNo.\n", Blanks(13) + "McBride\n" + Blanks(6) + "No.\n"},
      {"! forces action", "!SHOUT\nagain\n", "SHOUT\nagain\n"},
      {"transition to the right", "Out.\n\nCUT TO:\n\nIn.\n",
       "Out.\n\n" + Blanks(29) + "CUT TO:\n\nIn.\n"},
      {"> forces a transition", "> FADE OUT.\n", Blanks(27) + "FADE OUT.\n"},
      {"centred text", ">THE END<\n", Blanks(14) + "THE END\n"},
      {"lyrics indented, in the italic switch", "~La la la\n~Fa la\n",
       Blanks(6) + "{2}La la la{2}\n" + Blanks(6) + "{2}Fa la{2}\n"},
      {"page break", "One.\n\n===\n\nTwo.\n", "One.\n<page>Two.\n"},
      {"emphasis: italic, bold, bold italic, underline", "*it* **bo** ***bi*** _un_\n",
       "{2}it{2} {1}bo{1} {1}bi{1} {3}un{3}\n"},
      {"nested emphasis: the stronger switch, never nested",
       "**bold *both* bold** *it **both** it*\n",
       "{1}bold both bold{1} {2}it {2}{1}both{1}{2} it{2}\n"},
      {"escaped and unpaired markers stay", "\\*not\\* 5 * 3 snake_case\n",
       "*not* 5 * 3 snake_case\n"},
      {"emphasis closes at a wrap and opens again", "*one two three four five six seven eight*\n",
       "{2}one two three four five six seven{2}\n{2}eight{2}\n"},
      {"notes left out", "Text [[a note]] more.\n[[alone]]\nEnd.\n", "Text  more.\nEnd.\n"},
      {"--notes keeps them in brackets",
       "Text [[a note]] more.\n",
       "Text {3}[a note]{3} more.\n",
       {40, true, false}},
      {"boneyard left out, across lines", "Keep /* gone\nstill gone */ this.\n", "Keep  this.\n"},
      {"synopsis left out; ... is no heading", "= what happens\n...and then.\n", "...and then.\n"},
      {"nearest forms",
       "\xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x80\x93 a \xE2\x80\x94 b\xE2\x80\xA6 "
       "\xE2\x80\x98x\xE2\x80\x99 caf\xC3\xA9\xC2\xA0!\n",
       "\"Quote\" - a -- b... 'x' caf\x82 !\n"},
      {"--replace writes ? for a character code page 437 lacks",
       "Ma\xD0\x96y\n",
       "Ma?y\n",
       {40, false, true}},
      {"lines ending in a CR alone, as old Mac files have them, or mixed",
       "MARY\rOne.\r  \r\nTwo.\r\n\rBANG.\r",
       Blanks(13) + "MARY\n" + Blanks(6) + "One.\n\n" + Blanks(6) + "Two.\n\nBANG.\n"},
      {"two speeches at once go one after the other where they do not fit",
       "ANN\nYes.\n\nBEN ^\nNo.\n",
       Blanks(13) + "ANN\n" + Blanks(6) + "Yes.\n\n" + Blanks(13) + "BEN\n" + Blanks(6) + "No.\n"},
  };
  for (const ElementCase& c : kCases) {
    const Imported r = Import(c.script, c.options);
    ASSERT_TRUE(r.ok) << c.rule;
    EXPECT_EQ(Shown(r, 1), c.text) << c.rule;
  }
}

TEST(FountainImport, TwoSpeechesAtOnceStandSideBySideWhereTheyFit) {
  // At width 80: 76 columns, two of 36, the left one from column 2 and the
  // right one from column 40, each set off by two blank columns; a
  // parenthetical at 3 in its column, its wrapped lines under the character
  // after its bracket.
  const Imported r =
      Import("ANN\nYes, now.\n\nBEN ^\n(firmly, and without looking up from the nets)\nNo.\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Shown(r, 1), Blanks(11) + "ANN" + Blanks(35) + "BEN\n" + Blanks(2) + "Yes, now." +
                             Blanks(32) + "(firmly, and without looking up\n" + Blanks(44) +
                             "from the nets)\n" + Blanks(40) + "No.\n");
  // Both are counted as speeches of their characters.
  EXPECT_EQ(Shown(r, 402),
            "{1}ANN{1}\n\n1 speech in 1 scene:\n\n  [[The script|1]] \xFA 1 speech\n");
  EXPECT_EQ(Shown(r, 403),
            "{1}BEN{1}\n\n1 speech in 1 scene:\n\n  [[The script|1]] \xFA 1 speech\n");
}

TEST(FountainImport, ScenesAreCutAtHeadingsAndNamedToBeToldApart) {
  const char* script =
      "Title: The *Quay*\nAuthor: Ann Example\nContact:\n    1 Dock Row\n\tHarbour\n\n"
      "FADE IN:\n\n"
      "# ACT ONE\n\n"
      "INT. KITCHEN - NIGHT\n\nMARY\nTea?\n\n"
      "EXT. YARD - DAY #7B#\n\nMARY\nCold.\n\nJOHN\nYes.\n\n"
      "# Act Two\n\nThe curtain rises.\n\n"
      ".SCENE 3. THE QUAY\n\nJOHN\nBoats.\n\n"
      "INT. Kitchen\nnot a heading without a blank line after it\n";
  const Imported r = Import(script);
  ASSERT_TRUE(r.ok);
  // The text before the first cut, then the scenes; acts number them, a
  // scene's own number stands as it is, a forced heading's stated number
  // after its act's numeral.
  EXPECT_EQ(Name(r.play, 1), "Opening");
  EXPECT_EQ(Name(r.play, 2), "I.1 Kitchen, night");
  EXPECT_EQ(Name(r.play, 3), "7B Yard, day");
  EXPECT_EQ(Name(r.play, 4), "II Act Two");
  EXPECT_EQ(Name(r.play, 5), "II.3 The quay");
  EXPECT_TRUE(Name(r.play, 6).empty());  // no text: the next-scene walk ends at 5
  EXPECT_EQ(Name(r.play, 400), "Next Act/Scene");
  EXPECT_FALSE(r.play.topics[399].hasText);
  EXPECT_EQ(Name(r.play, 401), "Title Page");
  EXPECT_EQ(Name(r.play, 402), "Characters");
  EXPECT_EQ(Name(r.play, 403), "MARY");
  EXPECT_EQ(Name(r.play, 404), "JOHN");
  // The list: the text in order, the title page and the characters, the next-scene entry.
  ASSERT_EQ(r.play.listCount, 8);
  EXPECT_EQ(std::vector<std::uint16_t>(r.play.topicList.begin(), r.play.topicList.begin() + 8),
            (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 401, 402, 400}));

  EXPECT_EQ(Shown(r, 1), "FADE IN:\n");
  EXPECT_EQ(Shown(r, 2), Blanks(34) + "{1}ACT ONE{1}\n\n{1}INT. KITCHEN - NIGHT{1}\n\n" +
                             Blanks(27) + "MARY\n" + Blanks(12) + "Tea?\n");
  EXPECT_EQ(Shown(r, 3).substr(0, 31), "{1}7B  EXT. YARD - DAY{1}\n\n" + Blanks(4));
  EXPECT_EQ(Shown(r, 4), Blanks(34) + "{1}Act Two{1}\n\nThe curtain rises.\n");
  EXPECT_NE(Shown(r, 5).find("INT. Kitchen\nnot a heading"), std::string::npos);

  // The title page's values in the script's order, the keys left out.
  EXPECT_EQ(Shown(r, 401), Blanks(34) + "{1}The Quay{1}\n\n" + Blanks(32) +
                               "Ann Example\n\n1 Dock Row\nHarbour\n");
  // The characters in order of their first cue, each leading to their scenes.
  EXPECT_EQ(Shown(r, 402),
            "{1}Characters{1}\n\nIn the order they first speak:\n\n"
            "  [[MARY|403]] \xFA 2 speeches\n  [[JOHN|404]] \xFA 2 speeches\n");
  EXPECT_EQ(Shown(r, 404),
            "{1}JOHN{1}\n\n2 speeches in 2 scenes:\n\n"
            "  [[7B Yard, day|3]] \xFA 1 speech\n  [[II.3 The quay|5]] \xFA 1 speech\n");
  EXPECT_EQ(r.summary.scenes, 3);
  EXPECT_EQ(r.summary.characters, 2);
  EXPECT_EQ(r.summary.topics, 9);
}

TEST(FountainImport, WithoutHeadingsTheDeepestSectionsThatHoldTextCut) {
  const Imported r = Import(
      "# Act One\n## Scene 1: The Garden\nText.\n### a beat with no text\n## SCENE TWO\nMore.\n"
      "# Act Two\n## Scene 1\nLast.\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Name(r.play, 1), "I.1 The Garden");
  EXPECT_EQ(Name(r.play, 2), "I.2");
  EXPECT_EQ(Name(r.play, 3), "II.1");
  // The section of no text is shown where it stands.
  EXPECT_NE(Shown(r, 1).find("Text.\n\n" + Blanks(28) + "{1}a beat with no text{1}"),
            std::string::npos);
  EXPECT_EQ(r.summary.scenes, 3);
}

TEST(FountainImport, ASectionRightBeforeAHeadingHeadsItsScene) {
  const Imported r = Import(
      "# ACT ONE\n\n.SCENE 1. THE QUAY\n\nA line.\n\n## The evening\n\n.SCENE 2. THE HOUSE\n\n"
      "Another.\n\n## Later\n\nStill the house.\n");
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(Shown(r, 1).ends_with("A line.\n"));
  EXPECT_TRUE(Shown(r, 2).starts_with(Blanks(32) + "{1}The evening{1}\n\n{1}SCENE 2."))
      << Shown(r, 2);
  // Inside a scene, before more of its text, a section stands where it is.
  EXPECT_NE(Shown(r, 2).find("Another.\n\n" + Blanks(35) + "{1}Later{1}\n\nStill"),
            std::string::npos);
}

// Section words are printed text: where no text follows them they stand
// centred in bold at the end of the last topic, and a script of sections
// only is a topic of them.
TEST(FountainImport, SectionWordsAfterTheLastTextStandAtItsEnd) {
  struct Case {
    const char* rule;
    const char* script;
    std::string text;  // of topic 1
    const char* name;  // of topic 1
  };
  const Case kCases[] = {
      {"an act's section after the last scene", "INT. A - DAY\n\nHello.\n\n# Epilogue words\n",
       "{1}INT. A - DAY{1}\n\nHello.\n\n" + Blanks(31) + "{1}Epilogue words{1}\n", "1 A, day"},
      {"a section with a page break after it", "Hello.\n\n## Closing words\n\n===\n",
       "Hello.\n\n" + Blanks(31) + "{1}Closing words{1}\n", "The script"},
      {"the script's last line, without a line end", "INT. A - DAY\n\nHello.\n\n# Last words",
       "{1}INT. A - DAY{1}\n\nHello.\n\n" + Blanks(33) + "{1}Last words{1}\n", "1 A, day"},
      {"after a page break: on the next page", "Hello.\n\n===\n\n# After the break\n",
       "Hello.\n<page>" + Blanks(30) + "{1}After the break{1}\n", "The script"},
      {"two levels, one after the other", "INT. A - DAY\n\nHello.\n\n# Part two\n\n## The end\n",
       "{1}INT. A - DAY{1}\n\nHello.\n\n" + Blanks(34) + "{1}Part two{1}\n" + Blanks(34) +
           "{1}The end{1}\n",
       "1 A, day"},
      {"nothing but a section", "# Only words\n", Blanks(33) + "{1}Only words{1}\n",
       "I Only words"},
  };
  for (const Case& c : kCases) {
    const Imported r = Import(c.script);
    ASSERT_TRUE(r.ok) << c.rule;
    EXPECT_EQ(Shown(r, 1), c.text) << c.rule;
    EXPECT_EQ(Name(r.play, 1), c.name) << c.rule;
    EXPECT_EQ(Shown(r, 2), "(none)") << c.rule;
  }
}

TEST(FountainImport, TopicNames) {
  struct Case {
    const char* heading;
    const char* words;
  };
  const Case kCases[] = {
      {"INT. KITCHEN - NIGHT", "Kitchen, night"},
      {"EXT./INT. CAR -- MOVING", "Car, moving"},
      {"INT./EXT. CAR - MOVING", "Car, moving"},
      {"I/E  PORCH   - DAWN", "Porch, dawn"},
      {"SCENE 3: THE QUAY", "The quay"},
      {"Scene Four. The Mill", "The Mill"},
      {"Sc. IV - The loft", "The loft"},
      {"SCENE CLOSE TO HOME", "Scene close to home"},
      {"EXT. \x90"
       "COLE - JOUR",
       "\x90"
       "cole, jour"},  // code page 437: É, é
  };
  for (const Case& c : kCases)
    EXPECT_EQ(scrtool::DistinguishingWords(c.heading), c.words) << c.heading;
  EXPECT_EQ(scrtool::StatedSceneNumber("SCENE 12A. THE HALL"), "12A");
  EXPECT_EQ(scrtool::StatedSceneNumber("Scene Four"), "4");
  EXPECT_EQ(scrtool::StatedSceneNumber("SC. XIV: X"), "14");
  EXPECT_EQ(scrtool::StatedSceneNumber("SCENE IIII"), "");  // not a numeral
  EXPECT_EQ(scrtool::StatedSceneNumber("INT. HOUSE"), "");
  EXPECT_EQ(scrtool::RomanNumeral(1994), "MCMXCIV");
}

// The names of a script's scenes from their headings: each within the
// topic list's cell, the words that tell it from the others kept.
TEST(FountainImport, SceneNamesFitTheCellAndTellTheScenesApart) {
  struct Case {
    const char* rule;
    std::vector<const char*> headings;  // act one's
    std::vector<const char*> names;
  };
  const Case kCases[] = {
      {"words every heading shares left out; the time's last word and the place's kept",
       {"SCENE 1. THE QUAY, BEFORE DAWN", "SCENE 2. THE BOILING HOUSE, LATER THE SAME MORNING",
        "SCENE 3. THE SALT ROAD, AT THE SEVENTH POST, DUSK",
        "SCENE 4. THE BOILING HOUSE, THAT NIGHT", "SCENE 5. THE QUAY, THE NEXT MORNING"},
       {"I.1 Quay, dawn", "I.2 House, morning", "I.3 Post, dusk", "I.4 House, night",
        "I.5 Quay, morning"}},
      {"a place two headings share kept where the time alone would not tell them apart",
       {"EXT. LIGHTHOUSE OFFICE - NIGHT", "INT. HALL - NIGHT", "EXT. LIGHTHOUSE OFFICE - DUSK",
        "INT. HALL - DUSK"},
       {"I.1 Office, night", "I.2 Hall, night", "I.3 Office, dusk", "I.4 Hall, dusk"}},
      {"names that fit are kept whole",
       {"INT. KITCHEN - NIGHT", "EXT. THE YARD - DAY"},
       {"I.1 Kitchen, night", "I.2 The yard, day"}},
      {"one long word cut with a dot; the parts then joined by a blank",
       {"INT. CONSERVATORIES - AFTERNOON", "INT. HALL - DAY"},
       {"I.1 Cons., aftern.", "I.2 Hall, day"}},
      {"a small word goes before a word that tells, though it tells nothing itself",
       {"SCENE 1. THE BEACH AT MIDNIGHT", "SCENE 2. THE BEACH LATER THAT MIDNIGHT",
        "SCENE 3. THE LAMP ROOM"},
       {"I.1 Beach midnight", "I.2 That midnight", "I.3 Lamp room"}},
      {"the same heading twice: both keep their words",
       {"INT. HALL - DAY", "INT. HALL - DAY"},
       {"I.1 Hall, day", "I.2 Hall, day"}},
  };
  for (const Case& c : kCases) {
    std::vector<scrtool::NamePieces> pieces;
    for (std::size_t k = 0; k < c.headings.size(); ++k)
      pieces.push_back(
          {"I." + std::to_string(k + 1), scrtool::DistinguishingWords(c.headings[k]), 1, 1, true});
    const std::vector<std::string> names = scrtool::TextTopicNames(pieces, scrtool::kTopicListCell);
    EXPECT_EQ(names, std::vector<std::string>(c.names.begin(), c.names.end())) << c.rule;
    for (const std::string& n : names) EXPECT_LE(n.size(), kListCellCharacters) << n;
  }
  // The script's own number stands without the act's numeral; ours take it.
  const Imported r = Import(
      "# ACT ONE\n\n.HALL\n\nA.\n\n# ACT TWO\n\n.THE ROOM\n\nB.\n\nINT. YARD - DAY #3#\n\nC.\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Name(r.play, 1), "I.1 Hall");
  EXPECT_EQ(Name(r.play, 2), "II.1 The room");
  EXPECT_EQ(Name(r.play, 3), "3 Yard, day");
  // Parts keep the number with their part; a topic without one puts it last.
  EXPECT_EQ(scrtool::FitName({"II.13", "Lighthouse office, night", 12, 14, true}, 18),
            "II.13/12 Ligh.");
  EXPECT_EQ(scrtool::FitName({"", "Characters", 2, 3, false}, 18), "Characters/2");
  EXPECT_EQ(scrtool::FitName({"", "BARNABY FITZWILLIAM-HORNCASTLE", 1, 1, false}, 18),
            "BARNABY FITZWILLI.");
}

TEST(FountainImport, ASceneTooLongForOneTopicIsSplitIntoLinkedParts) {
  std::string script = "INT. LONG HALL - DAY\n\n";
  for (int k = 0; k < 1300; ++k) script += "Line " + std::to_string(k) + " of the hall.\n";
  script += "\nINT. NEXT ROOM - DAY\n\nShort.\n";
  const Imported r = Import(script);
  ASSERT_TRUE(r.ok);
  // 1300 lines and a heading make 57 pages: two parts, then the next scene;
  // the day both scenes share is left out of their names.
  EXPECT_EQ(Name(r.play, 1), "1/1 Long hall");
  EXPECT_EQ(Name(r.play, 2), "1/2 Long hall");
  EXPECT_EQ(Name(r.play, 3), "2 Next room");
  const std::string first = Shown(r, 1), second = Shown(r, 2);
  EXPECT_EQ(first.substr(0, 43), "{1}INT. LONG HALL - DAY (part 1 of 2){1}\n\nL");
  EXPECT_EQ(second.substr(0, 43), "{1}INT. LONG HALL - DAY (part 2 of 2){1}\n\nL");
  EXPECT_TRUE(first.ends_with(" of the hall.\n\n[[Continued in part 2 of 2|2]]\n"));
  EXPECT_TRUE(second.ends_with("Line 1299 of the hall.\n"));
  // Every line stands once, in order, across the parts.
  std::string all = first + second;
  std::size_t at = 0;
  for (int k = 0; k < 1300; ++k) {
    const std::string line = "\nLine " + std::to_string(k) + " of the hall.\n";
    at = all.find(line, at);
    ASSERT_NE(at, std::string::npos) << k;
  }
  for (std::size_t t : {1, 2}) {
    format::TopicLayout layout{};
    const format::LayoutEnd end =
        format::LayOutTopic(r.play.topics[t - 1].text, {80, 25}, {7, 11, {14, 14, 14}}, layout);
    EXPECT_EQ(end.reason, format::LayoutStop::kEndCode);
    EXPECT_LE(layout.pageCount, 49);
  }
  EXPECT_EQ(r.summary.scenes, 2);

  // A character's speeches in the parts of one scene are of one scene.
  std::string speeches = ".SCENE 1\n\n";
  for (int k = 0; k < 400; ++k) speeches += "ANNA\nA line.\n\n";
  const Imported split = Import(speeches);
  ASSERT_TRUE(split.ok);
  EXPECT_EQ(Name(split.play, 2), "1/2");
  EXPECT_TRUE(Shown(split, 402).starts_with("{1}ANNA{1}\n\n400 speeches in 1 scene:\n"))
      << Shown(split, 402);
}

// A scene of `lines` lines of action, one a line, with a page break after
// line `breakAfter` (none at 0).
std::string LongScene(int lines, int breakAfter) {
  std::string script = "INT. PIER - NIGHT\n\n";
  for (int k = 1; k <= lines; ++k) {
    script += "Line " + std::to_string(k) + " of the pier.\n";
    if (k == breakAfter) script += "===\n";
  }
  return script;
}

// Topic `topic` of the written file laid out by the format's layout for the
// reader's window.
format::TopicLayout LaidOut(const Imported& r, std::size_t topic) {
  const std::vector<std::uint8_t> text = FileText(r, topic);
  format::TopicLayout layout{};
  const format::LayoutEnd end = format::LayOutTopic(
      text, {r.play.windowWidth, static_cast<std::uint8_t>(platform::ScreenRows)},
      {7, 11, {14, 14, 14}}, layout);
  // Every page of it is one the reader can turn to.
  EXPECT_EQ(end.reason, format::LayoutStop::kEndCode) << "topic " << topic;
  return layout;
}

// The reader's pages of each topic of the written file, 0 for one without text.
std::vector<int> LaidOutPages(const Imported& r) {
  std::vector<int> pages;
  for (std::size_t t = 1; t <= r.play.topics.size(); ++t)
    pages.push_back(r.play.topics[t - 1].hasText ? LaidOut(r, t).pageCount : 0);
  return pages;
}

// The summary's page count and the parts a long scene is cut into are what
// the format's layout counts for the topics written: a part of 49 pages is
// whole, a line more makes two; a page break ends its page early, but not
// at a page's edge, at the end of a part or just after a part's edge.
TEST(FountainImport, PartsAndPagesAreTheLayoutsOwn) {
  // The heading and a blank line top each part; 23 lines make a page, so a
  // part of 49 pages holds 1,127 lines: 1,125 of the scene alone, 1,123
  // with the blank line and the link to a next part.
  struct Case {
    const char* what;
    int lines, breakAfter;
    std::vector<int> pages;  // of each part
    int lastOfFirst = 0;     // the last line in the first part; 0: not looked at
  };
  const Case kCases[] = {
      {"a part exactly full", 1125, 0, {49}},
      {"one line over", 1126, 0, {49, 1}},
      {"a page break at a page's edge", 1125, 21, {49}},
      {"a page break a line before a page's edge", 1125, 20, {49, 1}},
      {"a page break at the end of a full part", 1125, 1125, {49}},
      {"a page break a line after the edge of a part", 1300, 1124, {49, 9}},
      {"a page break at the edge of a part, the link on its page", 1300, 1123, {49, 8}, 1123},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Imported r = Import(LongScene(c.lines, c.breakAfter));
    ASSERT_TRUE(r.ok);
    const std::vector<int> pages = LaidOutPages(r);
    std::vector<int> partPages;
    std::string text;
    for (std::size_t t = 1; t <= c.pages.size(); ++t) {
      partPages.push_back(pages[t - 1]);
      text += Shown(r, t);
    }
    EXPECT_EQ(partPages, c.pages);
    if (c.lastOfFirst > 0) {
      EXPECT_TRUE(Shown(r, 1).ends_with("Line " + std::to_string(c.lastOfFirst) +
                                        " of the pier.\n\n[[Continued in part 2 of 2|2]]\n"))
          << Shown(r, 1).substr(Shown(r, 1).size() - 80);
    }
    EXPECT_EQ(r.summary.topics, static_cast<int>(c.pages.size()));
    int total = 0;
    for (int p : pages) total += p;
    EXPECT_EQ(r.summary.pages, total);
    // Each line stands once, in order.
    std::size_t at = 0;
    for (int k = 1; k <= c.lines; ++k) {
      at = text.find("Line " + std::to_string(k) + " of the pier.\n", at);
      ASSERT_NE(at, std::string::npos) << k;
    }
  }
}

// A script in which `count` characters speak once each, in one scene.
std::string Cast(int count) {
  std::string script = "INT. HALL - DAY\n\n";
  for (int k = 0; k < count; ++k) {
    std::string name = "CAST ";
    for (int n = k, digit = 0; digit < 4; ++digit, n /= 26) name += static_cast<char>('A' + n % 26);
    script += name + "\nHi.\n\n";
  }
  return script;
}

// A part takes at most 60 cross-references, the link to the next part
// among them: the list of characters is cut where its entries reach them.
TEST(FountainImport, APartIsCutAtSixtyCrossReferences) {
  struct Case {
    int characters;
    std::vector<int> crossRefs;  // of each part of the list
  };
  const Case kCases[] = {{60, {60}}, {61, {60, 2}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.characters) + " characters");
    const Imported r = Import(Cast(c.characters));
    ASSERT_TRUE(r.ok);
    const std::size_t parts = c.crossRefs.size();
    std::vector<int> crossRefs;
    for (std::size_t p = 0; p < parts; ++p) {
      const format::TopicLayout layout = LaidOut(r, 401 + p);
      crossRefs.push_back(layout.crossRefCount);
      EXPECT_LT(layout.pageCount, format::kMaxPages);  // the references cut it, not the pages
    }
    EXPECT_EQ(crossRefs, c.crossRefs);
    EXPECT_EQ(Name(r.play, 401), parts == 1 ? "Characters" : "Characters/1");
    // The first character's topic follows the list's last part.
    EXPECT_EQ(Name(r.play, 401 + parts), "CAST AAAA");
    EXPECT_NE(Shown(r, 401).find("[[CAST AAAA|" + std::to_string(401 + parts) + "]]"),
              std::string::npos);
  }
}

// The lines of each page of topic `topic`, the pages as the format's layout
// divides its text: each line without its switches and cross-reference
// codes, trimmed, its runs of blanks as one.
std::vector<std::vector<std::string>> PagesOf(const Imported& r, std::size_t topic) {
  const std::vector<std::uint8_t> text = FileText(r, topic);
  const format::TopicLayout layout = LaidOut(r, topic);
  std::vector<std::vector<std::string>> pages;
  for (int p = 1; p <= layout.pageCount; ++p) {
    std::vector<std::string>& lines = pages.emplace_back();
    std::string line;
    const auto close = [&] {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.clear();
    };
    for (std::size_t i = layout.pageStart[p]; i < layout.pageStart[p + 1] && i < text.size(); ++i) {
      const std::uint8_t c = text[i];
      if (c == format::kCrossRefStart) {
        i += 2;
      } else if (c == format::kLineEnd) {
        close();
      } else if (c == format::kEndOfText) {
        if (!line.empty()) close();
        break;
      } else if (c == ' ') {
        if (!line.empty() && line.back() != ' ') line += ' ';
      } else if (c >= ' ') {
        line += static_cast<char>(c);
      }
    }
  }
  return pages;
}

// A paragraph of action of `lines` lines ("Line 1." on), and the blank line after it.
std::string Filler(int lines) {
  std::string script;
  for (int k = 1; k <= lines; ++k) script += "Line " + std::to_string(k) + ".\n";
  return script + "\n";
}

// A speech of `lines` lines ("Word 1." on) after the cue.
std::string Speech(const std::string& cue, int lines) {
  std::string script = cue + "\n";
  for (int k = 1; k <= lines; ++k) script += "Word " + std::to_string(k) + ".\n";
  return script + "\n";
}

// A script without headings is one topic with nothing above its text: 23
// lines make its page. Each case shows the foot of page 1 and the top of
// page 2 (the last two lines and the first two), as the layout divides them.
TEST(FountainImport, PagesEndWhereAPrintedScriptEndsThem) {
  struct Case {
    const char* rule;
    std::string script;
    std::vector<std::string> foot, top;
    ImportOptions options = {40, false, false};
  };
  const Case kCases[] = {
      {"a cue never ends a page: it goes with its speech",
       Filler(21) + Speech("BRAM", 2),
       {"Line 20.", "Line 21."},
       {"BRAM", "Word 1."}},
      {"a speech cut: (MORE) under it, the cue again with (CONT'D)",
       Filler(15) + Speech("BRAM (V.O.)", 9),
       {"Word 5.", "(MORE)"},
       {"BRAM (V.O.) (CONT'D)", "Word 6."}},
      {"where the width is too narrow for (CONT'D), the cue alone",
       Filler(15) + Speech("BRAM", 9),
       {"Word 5.", "(MORE)"},
       {"BRAM", "Word 6."},
       {20, false, false}},
      {"a cue that wraps to more lines than a cue has is not shown again",
       Filler(10) + Speech("@BRAM AND ALL THE CREW OF THE BOAT", 15),
       {"Word 7.", "(MORE)"},
       {"Word 8.", "Word 9."},
       {20, false, false}},
      {"a parenthetical never ends a page",
       Filler(18) + "BRAM\nWord 1.\nWord 2.\n(beat)\nWord 3.\n",
       {"Word 2.", "(MORE)"},
       {"BRAM (CONT'D)", "(beat)"}},
      {"a speech with one line left for the first page moves whole",
       Filler(19) + Speech("BRAM", 4),
       {"Line 18.", "Line 19."},
       {"BRAM", "Word 1."}},
      {"action cut with two lines or more on each side",
       Filler(19) + Filler(5),
       {"Line 2.", "Line 3."},
       {"Line 4.", "Line 5."}},
      {"action that would leave one line after the break moves whole",
       Filler(19) + Filler(4),
       {"Line 18.", "Line 19."},
       {"Line 1.", "Line 2."}},
      {"action that would leave one line before the break moves whole",
       Filler(21) + Filler(3),
       {"Line 20.", "Line 21."},
       {"Line 1.", "Line 2."}},
      {"action longer than a page leaves two lines after the break",
       Filler(24),
       {"Line 21.", "Line 22."},
       {"Line 23.", "Line 24."}},
      {"a section's line never ends a page: it goes with what follows it",
       "# One\n\nINT. HALL - DAY\n\n" + Filler(17) + "## Part two\n\nAfter.\n",
       {"Line 16.", "Line 17."},
       {"Part two"}},
      {"a verse of lyrics stays on one page",
       Filler(18) + "~La 1\n~La 2\n~La 3\n~La 4\n~La 5\n",
       {"Line 17.", "Line 18."},
       {"La 1", "La 2"}},
      {"lyrics in a speech stay together, the speech going on under its cue",
       Filler(15) + "BRAM\nWord 1.\nWord 2.\n~La 1\n~La 2\n~La 3\n~La 4\n~La 5\n",
       {"Word 2.", "(MORE)"},
       {"BRAM (CONT'D)", "La 1"}},
      {"side-by-side speeches stay on one page",
       Filler(18) + "ANNA\nOne.\nTwo.\n\nBRAM ^\nThree.\nFour.\nFive.\nSix.\n",
       {"Line 17.", "Line 18."},
       {"ANNA BRAM", "One. Three."},
       {80, false, false}},
      {"no page begins with the blank line between elements",
       Filler(23) + "Next.\n",
       {"Line 22.", "Line 23."},
       {"Next."}},
      {"nor with a blank line of a speech",
       Filler(15) + "BRAM\nWord 1.\nWord 2.\nWord 3.\n"
                    "Word 4.\nWord 5.\n  \nWord 6.\n",
       {"Word 5.", "(MORE)"},
       {"BRAM (CONT'D)", "Word 6."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rule);
    const Imported r = Import(c.script, c.options);
    ASSERT_TRUE(r.ok);
    const std::vector<std::vector<std::string>> pages = PagesOf(r, 1);
    EXPECT_EQ(pages.size(), 2u) << Shown(r, 1);
    if (pages.size() < 2) continue;
    const std::vector<std::string>& one = pages[0];
    const std::vector<std::string>& two = pages[1];
    const std::vector<std::string> foot(one.end() - std::min<long>(2, std::ssize(one)), one.end());
    const std::vector<std::string> top(
        two.begin(), two.begin() + std::min<long>(std::ssize(c.top), std::ssize(two)));
    EXPECT_EQ(foot, c.foot) << Shown(r, 1);
    EXPECT_EQ(top, c.top) << Shown(r, 1);
    EXPECT_EQ(r.summary.pages, 2 + (r.summary.characters > 0 ? 1 + r.summary.characters : 0));
    // The cue shown again is the same speech: each character speaks once.
    EXPECT_EQ(Shown(r, 401).find("speeches"), std::string::npos) << Shown(r, 401);
  }
}

// The parts of a long scene end their pages by the same rules, and each
// part holds the pages the layout counts for it: a speech cut at the end of
// a part goes on under its cue again at the top of the next.
TEST(FountainImport, APartEndsItsPagesByTheSameRules) {
  std::string script = "INT. LONG HALL - DAY\n\n";
  for (int k = 0; k < 60; ++k) script += Speech(k % 2 == 0 ? "ANNA" : "BRAM", 30);
  const Imported r = Import(script);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(Name(r.play, 2), "1/2 Long hall, day");
  int total = 0;
  for (std::size_t t = 1; t <= 2; ++t) {
    SCOPED_TRACE("part " + std::to_string(t));
    const std::vector<std::vector<std::string>> pages = PagesOf(r, t);
    EXPECT_LE(pages.size(), 49u);
    total += static_cast<int>(pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      ASSERT_FALSE(pages[p].empty());
      EXPECT_NE(pages[p].front(), "") << "page " << p + 1;
      EXPECT_NE(pages[p].back(), "ANNA") << "page " << p + 1;
      EXPECT_NE(pages[p].back(), "BRAM") << "page " << p + 1;
      if (p > 0 && pages[p - 1].back() == "(MORE)") {
        EXPECT_TRUE(pages[p].front().ends_with(" (CONT'D)")) << "page " << p + 1;
      }
    }
  }
  const std::vector<std::string> last = PagesOf(r, 1).back();
  EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()),
            (std::vector<std::string>{"(MORE)", "", "Continued in part 2 of 2"}));
  const std::vector<std::string> first = PagesOf(r, 2).front();
  EXPECT_TRUE(first[2].ends_with(" (CONT'D)")) << first[2];
  const std::vector<int> pages = LaidOutPages(r);
  for (std::size_t t = 3; t <= pages.size(); ++t) total += pages[t - 1];
  EXPECT_EQ(r.summary.pages, total);
  // The cue again at the top of a part is no speech of its own.
  EXPECT_NE(Shown(r, 401).find("[[ANNA|402]] \xFA 30 speeches\n"), std::string::npos)
      << Shown(r, 401);
  EXPECT_NE(Shown(r, 401).find("[[BRAM|403]] \xFA 30 speeches\n"), std::string::npos)
      << Shown(r, 401);
}

// A part whose last page would be full to its foot with a cut speech: that
// page ends earlier, so that the link to the next part stands on it, not on
// a page of its own.
TEST(FountainImport, ThePartsLinkStandsOnItsLastPageOfText) {
  std::string script = "INT. LONG HALL - DAY\n\n";
  for (int k = 0; k < 150; ++k) {
    script += k % 2 == 0 ? "ANNA\n" : "BRAM\n";
    for (int w = 1; w <= 12; ++w) script += "Word " + std::to_string(w) + " xxxxxxxxxxxxxxxxxxxx\n";
    script += "\n";
  }
  const Imported r = Import(script);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(Name(r.play, 3), "1/3 Long hall, day");
  for (std::size_t t = 1; t <= 2; ++t) {
    const std::vector<std::string> last = PagesOf(r, t).back();
    ASSERT_GE(last.size(), 3u) << "part " << t;
    EXPECT_EQ(last.back(), "Continued in part " + std::to_string(t + 1) + " of 3");
    EXPECT_EQ(last[last.size() - 3], "(MORE)") << "part " << t;
  }
}

// A line of 70 letters and digits in no order, which the character table
// packs a few of into half a byte and the rest into a byte and a half.
std::string ScrambledLine(std::uint32_t& seed) {
  constexpr std::string_view kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string line = "x";
  while (line.size() < 70) {
    seed = seed * 1103515245u + 12345u;
    line += kChars[(seed >> 16) % kChars.size()];
  }
  return line + "\n";
}

// Scenes are cut at 40,000 bytes where every part's block then packs into
// the reader's buffer, else every scene at 20,000; the numbers of the
// topics after a scene cut smaller, and the cross-references to them, follow.
TEST(FountainImport, APlayWhosePartWouldNotPackIsCutSmaller) {
  struct Case {
    bool scrambled;         // a second scene that packs into more bytes than it has
    std::size_t hallParts;  // of the first scene
    std::size_t topics;     // of the text
    std::size_t largest;    // the most bytes of a part
  };
  const Case kCases[] = {{false, 2, 3, 40000}, {true, 3, 7, 20000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scrambled ? "scrambled" : "plain");
    std::string script = "INT. HALL - DAY\n\nANNA\nFirst.\n\n";
    for (int k = 0; k < 800; ++k)
      script += "Line " + std::to_string(1000 + k) +
                " of the hall, where the lamps are lit one by one.\n";
    std::uint32_t seed = 7;
    if (c.scrambled) {
      script += "\nINT. CELLAR - NIGHT\n\n";
      for (int k = 0; k < 700; ++k) script += ScrambledLine(seed);
    }
    script += "\nINT. YARD - DAY\n\nANNA\nLast.\n";
    const Imported r = Import(script);
    ASSERT_TRUE(r.ok);
    const std::size_t topics = r.summary.topics - 2;  // the list and ANNA's topic after the text
    EXPECT_EQ(topics, c.topics);
    EXPECT_EQ(Name(r.play, 1), c.scrambled ? "1/1 Hall, day" : "1/1 Hall");
    EXPECT_EQ(Name(r.play, topics), c.scrambled ? "3 Yard, day" : "2 Yard");
    std::size_t largest = 0;
    for (std::size_t t = 1; t <= topics; ++t) largest = std::max(largest, FileText(r, t).size());
    EXPECT_LE(largest, c.largest);
    EXPECT_GT(largest, c.largest / 2);
    // The link to the hall's last part, and ANNA's list of scenes.
    EXPECT_NE(Shown(r, c.hallParts - 1).find("|" + std::to_string(c.hallParts) + "]]"),
              std::string::npos);
    const std::string anna = Shown(r, 402);
    EXPECT_NE(anna.find("|1]]"), std::string::npos) << anna;
    EXPECT_NE(anna.find("|" + std::to_string(topics) + "]]"), std::string::npos) << anna;
  }
}

// The text's topics counted again once cut smaller: a script that fits the
// 399 topics cut at 40,000 bytes but not at 20,000 is refused at the scene
// that passes them.
TEST(FountainImport, AScriptCutSmallerCanPassTheTopicsOfTheText) {
  std::string script;
  int line = 1;
  for (int k = 0; k < 396; ++k, line += 4) script += ".SCENE " + std::to_string(k) + "\n\nHi.\n\n";
  std::uint32_t seed = 3;
  int lastHeading = 0;
  for (int k = 0; k < 2; ++k) {
    lastHeading = line;
    script += ".CELLAR " + std::to_string(k) + "\n\n";
    line += 2;
    for (int n = 0; n < 540; ++n, ++line) script += ScrambledLine(seed);
    script += "\n";
    ++line;
  }
  const Imported r = Import(script);
  ASSERT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, lastHeading);
  EXPECT_NE(r.errors[0].reason.find("more than 399 topics"), std::string::npos);
}

// A page drops the blank line at its edge, so a scene of one-line
// paragraphs fits one part though its lines pass a part's rows: the bound
// that refuses a text early must not count it as two.
TEST(FountainImport, BlankLinesDroppedAtPageEdgesLeaveALongSceneOnePart) {
  std::string script;
  for (int k = 0; k < 398; ++k) script += ".SCENE " + std::to_string(k) + "\n\nHi.\n\n";
  script += ".LONG HALL\n\n";
  for (int n = 0; n < 570; ++n) script += "Step " + std::to_string(n) + ".\n\n";
  const Imported r = Import(script);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0].reason);
  const std::vector<std::uint8_t> last = FileText(r, 399);
  EXPECT_NE(
      std::search(last.begin(), last.end(), std::begin("Step 569."), std::end("Step 569.") - 1),
      last.end());
  EXPECT_EQ(r.summary.topics, 399);
  // Its 1,141 lines, the heading's and the blank ones counted, pass the
  // 1,127 rows of a part; as written, 47 are dropped.
  EXPECT_EQ(std::count(last.begin(), last.end(), format::kLineEnd), 1094);
}

// A title page in a script where no one speaks is offered after the text,
// before the next-scene entry; a script of one topic is named after its title.
TEST(FountainImport, ATitlePageWithoutCharacters) {
  const Imported r =
      Import("Title: The Quiet Pier\nAuthor: Wren Hollis\n\nThe tide comes in.\nGulls wheel.\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.summary.characters, 0);
  const std::vector<std::uint16_t> offered(r.play.topicList.begin(),
                                           r.play.topicList.begin() + r.play.listCount);
  EXPECT_EQ(offered, (std::vector<std::uint16_t>{1, 401, 400}));
  EXPECT_EQ(r.play.topics.size(), 401u);
  EXPECT_EQ(Name(r.play, 1), "The Quiet Pier");
  EXPECT_EQ(Shown(r, 1), "The tide comes in.\nGulls wheel.\n");
  EXPECT_EQ(Name(r.play, 401), "Title Page");
  EXPECT_EQ(Shown(r, 401), Blanks(31) + "{1}The Quiet Pier{1}\n\n" + Blanks(32) + "Wren Hollis\n");
}

// The names of all topics, the next-scene entry's too, are cut together so
// that the name table fits; a play file holds at most 10,923 topics (its
// index is addressed with 16-bit offsets), and at that count slots of 5
// bytes still fit the table: the topics, not the names, are the limit.
TEST(FountainImport, NamesAreCutTogetherSoThatTheNameTableFits) {
  // 400 + 4,000 characters + 68 parts of their list: more than 4,681 topics,
  // so names are cut below the 14 characters of "Next Act/Scene".
  const Imported r = Import(Cast(4000));
  ASSERT_TRUE(r.ok) << r.errors.at(0).reason;
  EXPECT_EQ(r.summary.characters, 4000);
  EXPECT_GT(r.play.topics.size(), 65535u / 15);
  EXPECT_LE(r.play.topics.size() * r.play.nameSize, 65535u);
  for (const scrtool::TopicDefinition& t : r.play.topics) EXPECT_LT(t.name.size(), r.play.nameSize);
  EXPECT_FALSE(Name(r.play, 400).empty());
  EXPECT_TRUE(std::string("Next Act/Scene").starts_with(Name(r.play, 400))) << Name(r.play, 400);

  // The most characters a play file holds: the 400 topics up to the
  // next-scene entry, the list of characters in 176 parts and 10,347 of
  // their own make 10,923 topics, with slots of 5 bytes (54,615).
  constexpr int kMostCharacters = 10347;
  const Imported full = Import(Cast(kMostCharacters));
  ASSERT_TRUE(full.ok) << full.errors.at(0).reason;
  EXPECT_EQ(full.play.topics.size(), 10923u);
  EXPECT_EQ(full.play.nameSize, 5);
  EXPECT_EQ(Name(full.play, 400), "Next");
  const Imported over = Import(Cast(kMostCharacters + 1));
  ASSERT_FALSE(over.ok);
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0].reason,
            "the script has 10348 speaking characters, a topic each: with its other topics the "
            "play would have 10924 topics, more than the 10923 a play file can hold");
}

// The lines shown of a topic of the written file, as the format's walker
// reads them: codes left out, a cross-reference as its words.
std::vector<std::string> ShownLines(const Imported& r, std::size_t topic) {
  const std::vector<std::uint8_t> text = FileText(r, topic);
  std::vector<std::string> lines(1);
  format::TopicTextWalker walk(text);
  format::TextEvent e;
  while (walk.Next(e)) {
    if (e.kind == format::TextEventKind::kNewLine)
      lines.emplace_back();
    else if (e.kind == format::TextEventKind::kCharacter)
      lines.back() += static_cast<char>(e.byte);
  }
  return lines;
}

// Every line the import writes fits the text columns of the width it was
// given: the characters' lists, a character's scenes and the link to a next
// part too, where their entries would not fit on one line.
TEST(FountainImport, EveryLineFitsTheWidthItWasGiven) {
  std::string script = "Title: Narrow\n\nINT. THE LONG GALLERY OF THE NORTH WING - NIGHT\n\n";
  for (int k = 0; k < 1200; ++k) script += "Line " + std::to_string(k) + ".\n";
  for (int scene = 0; scene < 3; ++scene) {
    script += "\nEXT. THE ORCHARD BEYOND THE WALL - DAWN\n\n";
    for (int k = 0; k < 12; ++k) script += "ANNABELLE-MARGUERITE (V.O.)\nStill here.\n\n";
  }
  script += Cast(70).substr(std::string("INT. HALL - DAY\n\n").size());
  for (const int width : {20, 24, 27, 28, 30, 40, 54, 80}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const Imported r = Import(script, {width, false, false});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.summary.characters, 71);
    for (std::size_t t = 1; t <= r.play.topics.size(); ++t) {
      if (!r.play.topics[t - 1].hasText) continue;
      for (const std::string& line : ShownLines(r, t)) {
        EXPECT_LE(static_cast<int>(line.size()), width - 4) << "topic " << t << ": " << line;
      }
    }
    // The long scene and the list of characters are each in two parts.
    EXPECT_NE(Shown(r, 1).find("|2]]\n"), std::string::npos);
    EXPECT_EQ(Name(r.play, 403), "Characters/2");
  }

  // At width 20 each entry that would not fit takes two lines: the words,
  // and under them the count; the link to the next part likewise.
  const Imported r =
      Import("INT. HALL - DAY\n\nANN\nOne.\n\nBARNABY\nTwo.\n\nANN\nThree.\n", {20, false, false});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Shown(r, 401),
            "{1}Characters{1}\n\nIn the order\nthey first\nspeak:\n\n"
            "  [[ANN|402]]\n    2 speeches\n  [[BARNABY|403]]\n    1 speech\n");
  EXPECT_EQ(Shown(r, 402),
            "{1}ANN{1}\n\n2 speeches in 1\nscene:\n\n  [[1 Hall, day|1]]\n    2 speeches\n");
  const Imported narrow = Import(script, {20, false, false});
  ASSERT_TRUE(narrow.ok);
  EXPECT_TRUE(Shown(narrow, 1).ends_with("\n\nContinued in\n[[part 2 of 2|2]]\n"))
      << Shown(narrow, 1).substr(Shown(narrow, 1).size() - 60);
  // Where they fit, an entry and the link keep one line.
  const Imported wide = Import(script, {80, false, false});
  ASSERT_TRUE(wide.ok);
  EXPECT_TRUE(Shown(wide, 1).ends_with("\n\n[[Continued in part 2 of 2|2]]\n"));
  EXPECT_NE(Shown(wide, 402).find("\n  [[ANNABELLE-MARGUERITE|404]] \xFA 36 speeches\n"),
            std::string::npos);
}

// Every line end a script may use: LF, CR LF, and a CR alone as old Mac
// files end their lines.
TEST(FountainImport, EveryLineEndGivesTheSamePlay) {
  const std::string script =
      "Title: The Quay\nAuthor: Nobody\n\n# ACT ONE\n\nINT. QUAY - DAWN\n\nFog. [[a note\n"
      "that spans]] More fog.\n/* left\nout */\nMARY\nOne.\n  \nTwo.\n\n===\n\nTOM ^\nNo.\n\n"
      "EXT. ROAD - DAY\n\n\tA cart.\n";
  auto withEnds = [&](std::string_view end) {
    std::string out;
    for (const char c : script)
      if (c == '\n')
        out += end;
      else
        out += c;
    return out;
  };
  for (const ImportOptions options :
       {ImportOptions{80, false, false}, ImportOptions{40, true, false}}) {
    const Imported lf = Import(script, options);
    ASSERT_TRUE(lf.ok);
    ASSERT_EQ(lf.summary.scenes, 2);
    for (const char* end : {"\r\n", "\r"}) {
      const Imported other = Import(withEnds(end), options);
      ASSERT_TRUE(other.ok) << testing::PrintToString(end) << ": " << other.errors[0].reason;
      EXPECT_EQ(other.file, lf.file) << testing::PrintToString(end);
    }
  }
}

TEST(FountainImport, FailuresNameTheLine) {
  struct Case {
    const char* rule;
    std::string script;
    ImportOptions options;
    int line;
    const char* reason;  // the start of the first error
    int column = 0;
  };
  std::string manyScenes;
  for (int k = 0; k < 400; ++k) manyScenes += "\nINT. ROOM " + std::to_string(k) + "\n\nText.\n";
  const Case kCases[] = {
      {"bytes that are not UTF-8",
       "One.\nTwo.\nBad \xFF byte.\n",
       {},
       3,
       "a byte sequence that is not UTF-8"},
      {"lines counted at each CR alone",
       "One.\rTwo.\r\rBad \xFF byte.\r",
       {},
       4,
       "a byte sequence that is not UTF-8"},
      {"a character code page 437 lacks",
       "One.\nMa\xD0\x96y and \xC5\x82.\n",
       {},
       2,
       "'\xD0\x96' (U+0416) has no code page 437 form",
       3},
      {"a control character", "One.\x1B[2J\n", {}, 1, "U+001B has no code page 437 form", 5},
      {"nothing to read", "Title: Only a title\n", {}, 1, "the script has no text to read"},
      {"forced action of no words", "!\n\n!  \n", {}, 1, "the script has no text to read"},
      {"more scenes than topics before the next-scene entry",
       manyScenes,
       {},
       1598,
       "the script's text needs more than 399 topics"},
      {"a width the reader cannot show",
       "Text.\n",
       {81, false, false},
       0,
       "the width must be from 20 to 80"},
  };
  for (const Case& c : kCases) {
    const Imported r = Import(c.script, c.options);
    ASSERT_FALSE(r.ok) << c.rule;
    ASSERT_FALSE(r.errors.empty()) << c.rule;
    EXPECT_EQ(r.errors[0].line, c.line) << c.rule;
    EXPECT_EQ(r.errors[0].column, c.column) << c.rule;
    EXPECT_EQ(r.errors[0].reason.rfind(c.reason, 0), 0u) << c.rule << ": " << r.errors[0].reason;
  }
  // Left-out text may hold characters without a form.
  EXPECT_TRUE(Import("Text [[\xD0\x96]] /* \xE2\x82\xAC */.\n").ok);
}

// A Latin letter the code page lacks is written as its base letters in its
// case, the code page's own letters staying; each is counted. At width 80:
// a cue at column 27, a speech at 12.
TEST(FountainImport, LettersTheCodePageLacksAreWrittenAsTheirBaseLetters) {
  struct Case {
    const char* rule;
    const char* script;
    std::string text;  // of topic 1
    int unaccented;
  };
  const Case kCases[] = {
      {"a cue's capital the code page lacks, the speech's small letter it has",
       "ZO\xC3\x8B\nZo\xC3\xAB is here.\n", Blanks(27) + "ZOE\n" + Blanks(12) + "Zo\x89 is here.\n",
       1},
      {"Polish",
       "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84.\n",
       "Zaz\xA2lc gesla jazn.\n", 8},
      {"Czech, Hungarian, Romanian, Turkish, Vietnamese",
       "\xC5\x98"
       "eka, \xC5\x91r, \xC8\x9B"
       "ar\xC4\x83, \xC4\xB0stanbul \xC4\x9F"
       "ece, "
       "Vi\xE1\xBB\x87t.\n",
       "Reka, or, tara, Istanbul gece, Viet.\n", 7},
      {"Nordic letters and ligatures, a capital spelt as a word begins before a small letter",
       "\xC3\x98rsted, \xC4\x90or\xC4\x91"
       "e, \xC5\x92uvre, \xC5\x92UVRE, \xC3\x9E\xC3\xB3"
       "ra.\n",
       "Orsted, Dorde, Oeuvre, OEUVRE, Th\xA2"
       "ra.\n",
       6},
      {"a letter written with combining marks counts once, the marks left out",
       "Zoe\xCC\x88 and e\xCC\x82\xCC\x81.\n", "Zoe and e.\n", 2},
  };
  for (const Case& c : kCases) {
    const Imported r = Import(c.script);
    ASSERT_TRUE(r.ok) << c.rule;
    EXPECT_EQ(Shown(r, 1), c.text) << c.rule;
    EXPECT_EQ(r.summary.unaccented, c.unaccented) << c.rule;
    EXPECT_EQ(r.summary.replaced, 0) << c.rule;
  }
}

// A cue in capitals and a forced cue in small letters name one character,
// however the code page writes each: ZOË (ZOE) and @Zoë (Zoë).
TEST(FountainImport, ACueWrittenWithoutItsAccentIsTheSameCharacter) {
  const Imported r = Import(
      "INT. HALL - NIGHT\n\nZO\xC3\x8B\nHello.\n\n@Zo\xC3\xAB\nAgain.\n\n"
      "ZO\xC3\x8B (CONT'D)\nStill me.\n\nBRAM\nZo\xC3\xAB?\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.summary.characters, 2);
  EXPECT_EQ(r.summary.unaccented, 2);
  EXPECT_NE(Shown(r, 1).find(Blanks(27) + "Zo\x89\n"), std::string::npos) << Shown(r, 1);
}

// Each different character without a form is named once, at its first use,
// with how often it is used; then how many in all, with no line.
TEST(FountainImport, CharactersWithoutAFormAreNamedOnceEach) {
  std::string manyKinds;  // 25 different characters, each twice
  for (int round = 0; round < 2; ++round)
    for (char32_t c = 0x4E00; c < 0x4E19; ++c) platform::AppendUtf8(manyKinds, c);
  struct Case {
    const char* rule;
    std::string script;
    std::vector<std::string> messages;  // "line:column: reason"
  };
  const std::string total = " in all without a code page 437 form";
  const std::string replace = "; --replace writes '?' for each";
  const Case kCases[] = {
      {"Cyrillic in a cue and its speech",
       "\xD0\x97\xD0\x9E\xD0\xAF\n\xD0\x97\xD0\xBE\xD1\x8F, \xD0\xB4\xD0\xB0.\n",
       {"1:1: '\xD0\x97' (U+0417) has no code page 437 form (2 times, the first here)",
        "1:2: '\xD0\x9E' (U+041E) has no code page 437 form (once)",
        "1:3: '\xD0\xAF' (U+042F) has no code page 437 form (once)",
        "2:2: '\xD0\xBE' (U+043E) has no code page 437 form (once)",
        "2:3: '\xD1\x8F' (U+044F) has no code page 437 form (once)",
        "2:6: '\xD0\xB4' (U+0434) has no code page 437 form (once)",
        "2:7: '\xD0\xB0' (U+0430) has no code page 437 form (once)",
        "0:0: 8 characters" + total + replace}},
      {"a symbol and an emoji among letters the code page lacks",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xE2\x82\xAC"
       "5.\n\xF0\x9F\x99\x82 \xE2\x82\xAC\n",
       {"1:6: '\xE2\x82\xAC' (U+20AC) has no code page 437 form (2 times, the first here)",
        "2:1: '\xF0\x9F\x99\x82' (U+1F642) has no code page 437 form (once)",
        "0:0: 3 characters" + total + replace}},
      {"more different ones than are named", manyKinds + "\n", {}},
  };
  for (const Case& c : kCases) {
    const Imported r = Import(c.script);
    ASSERT_FALSE(r.ok) << c.rule;
    std::vector<std::string> messages;
    for (const scrtool::Diagnostic& d : r.errors)
      messages.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.reason);
    if (!c.messages.empty()) {
      EXPECT_EQ(messages, c.messages) << c.rule;
      continue;
    }
    ASSERT_EQ(messages.size(), 21u) << c.rule;
    EXPECT_EQ(messages[19],
              "1:20: '\xE4\xB8\x93' (U+4E13) has no code page 437 form (2 times, "
              "the first here)");
    EXPECT_EQ(messages[20],
              "0:0: 50 characters" + total + ", 25 different (the first 20 named)" + replace);
  }
  // --replace writes '?' for each, the letters as their base letters still.
  const Imported replaced = Import("\xC5\x81\xD0\x96 \xE2\x82\xAC\n", {80, false, true});
  ASSERT_TRUE(replaced.ok);
  EXPECT_EQ(Shown(replaced, 1), "L? ?\n");
  EXPECT_EQ(replaced.summary.replaced, 2);
  EXPECT_EQ(replaced.summary.unaccented, 1);
}

TEST(FountainImport, OutputNameAndSummary) {
  EXPECT_EQ(scrtool::DefaultImportOutput("plays/Salt Road.fountain"), "plays/Salt Road.SCR");
  EXPECT_EQ(scrtool::DefaultImportOutput("dir.v2/script"), "dir.v2/script.SCR");
  EXPECT_EQ(scrtool::DefaultImportOutput(".fountain"), ".fountain.SCR");
  EXPECT_EQ(scrtool::FormatImportSummary({3, 1, 7, 12, 0}),
            "3 scenes, 1 character, 7 topics, 12 pages, 0 characters replaced");
  EXPECT_EQ(scrtool::FormatImportSummary({3, 1, 7, 12, 2, 1}),
            "3 scenes, 1 character, 7 topics, 12 pages, 2 characters replaced, 1 letter "
            "written without its accent");
  EXPECT_EQ(scrtool::FormatImportSummary({3, 1, 7, 12, 0, 12}),
            "3 scenes, 1 character, 7 topics, 12 pages, 0 characters replaced, 12 letters "
            "written without their accents");
}

}  // namespace
