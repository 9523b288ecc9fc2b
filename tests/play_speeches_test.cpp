/*
 * Checks how speeches are read out of play texts in two layouts, stage play and screenplay. Each
 * table case holds a text in a short notation, which is encoded into topic bytes, passed to the
 * speech reader and rendered back as one line a speech, so that a single string comparison covers
 * speaker, word count and ranges. The ranges are offsets into the encoded bytes, so rendering
 * needs the same bytes that were read. Two further tests look at the cue ranges of a speech
 * continued over a page and at texts that break off or are empty.
 */
#include "format/play_speeches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/topic_text_walker.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A text as the tests write it: "\n" a line end, "\f" a page break, "<" a
// cross-reference to topic 300 with its words' switch, ">" the closing
// switch.
Bytes Text(std::string_view s) {
  Bytes out;
  for (const char c : s) {
    if (c == '\n') {
      out.push_back(13);
    } else if (c == '\f') {
      out.push_back(12);
    } else if (c == '<') {
      // The topic number is stored low byte first: 44 + 1 * 256 = 300. The last 5 is the opening
      // switch, so a "<" without its ">" leaves the switch on.
      out.insert(out.end(), {4, 44, 1, 5});
    } else if (c == '>') {
      out.push_back(5);
    } else {
      out.push_back(static_cast<std::uint8_t>(c));
    }
  }
  // The end code is added here, so a case's text never writes it; a test that needs a text without
  // one has to build its bytes by hand.
  out.push_back(0);
  return out;
}

// The characters of a range, its codes left out.
std::string Chars(const Bytes& text, format::SpeechRange r) {
  // The walker gets the whole text and only a starting offset, so the range's end has to be
  // checked by the loop.
  format::TopicTextWalker walker(text, r.begin);
  format::TextEvent e{};
  std::string out;
  // Next must run before the offset is compared, since it fills the event. The end is exclusive:
  // an event at r.end is already outside. Line ends and switches add nothing, so a range wrongly
  // running over a line end would show its words joined.
  while (walker.Next(e) && e.offset < r.end)
    if (e.kind == format::TextEventKind::kCharacter) out += static_cast<char>(e.byte);
  return out;
}

// The speeches as lines "SPEAKER [words]: range / range".
std::string Speeches(const Bytes& text) {
  std::string out;
  for (const format::Speech& s : format::ReadSpeeches(text)) {
    // The count is taken over all ranges of the speech together. In the first stage case it is 6 +
    // 1 + 3 = 10, the "--" not counting as a word.
    out += s.speaker + " [" + std::to_string(format::CountWords(text, s.words)) + "]:";
    // The " / " makes the borders between ranges visible, so a speech split in the wrong place
    // fails even when its characters are right.
    for (std::size_t k = 0; k < s.words.size(); ++k)
      out += (k == 0 ? " " : " / ") + Chars(text, s.words[k]);
    out += "\n";
  }
  return out;
}

// The expected string must match the output of Speeches exactly, including the line end after
// every speech.
struct Case {
  const char* what;
  const char* text;
  const char* speeches;
};

// The column where the words start decides what belongs to a speech: Dodd's begin at column 10, so
// the next line, indented by only 4, is left out. Directions in parentheses are dropped even when
// they run over a line end.
const Case kStageCases[] = {
    {"a speech with directions inside, and further lines",
     "(Darkness. A bell.)\n\n"
     "PIKE      Evening. You came by the <causeway>,\n"
     "          then. (He looks at his lamp,\n"
     "          unlit.) Everybody does -- once.\n"
     "          (The light fades.)\n"
     "MOTHER GRIST  (off) Pike!\n\n"
     "          (A pause.)\n",
     "PIKE [10]: Evening. You came by the causeway, / then. / Everybody does -- once.\n"
     "MOTHER GRIST [1]: Pike!\n"},
    {"a speech ends at a line not indented to its column",
     "DODD      Is that good?\n"
     "    Uncle says so.\n",
     "DODD [3]: Is that good?\n"},
    {"a cast list, a heading and a sentence in capitals are not speeches",
     "THE PERSONS OF THE PLAY\n\n"
     "  MERRIN ASHCOMBE   the lampwright\n"
     "    HOBB VARN ........... the Mewmaster\n"
     "ACT I, SCENE 1\n"
     "VACANT DAYS. The nine days.\n"
     "THE SILVER LANTERN, its town, its people\n",
     ""},
    {"a direction one blank after a long name, the speech further in",
     "TOWNSFOLK (singing)\n"
     "              Come home, come home,\n"
     "              The reeds are tall.\n",
     "TOWNSFOLK [8]: Come home, come home, / The reeds are tall.\n"},
    {"a direction alone is not a speech", "TAMSIN    (She nods.)\nTOWNSFOLK (a cheer)\n", ""},
};

// Here the cue stands on its own line, further in than the words below it; on the narrow page the
// indents are just 5 and 2. Speeches side by side are expected one after the other, the left one
// complete before the right. After a (MORE) the same name continues the speech, with or without
// (CONT'D).
const Case kScreenplayCases[] = {
    {"a cue with an extension and a parenthetical",
     "She goes in.\n\n"
     "                           MARET (V.O.)\n"
     "                    (quietly, to\n"
     "                     herself)\n"
     "            What's the paper?\n"
     "            Tell me.\n\n"
     "She goes in.\n",
     "MARET [5]: What's the paper? / Tell me.\n"},
    {"a lower-case letter in a cue's name, blanks after it",
     "                           McCREEDY  \n"
     "            Miss Dorval.\n",
     "McCREEDY [2]: Miss Dorval.\n"},
    {"speeches side by side",
     "           MARET                                 KIT (O.S.)\n"
     "  Abel does.                            Abel.\n"
     "  He always has.                           (shouting)\n"
     "                                        Forty years.\n\n"
     "                           ABEL\n"
     "            Forty-three.\n",
     "MARET [5]: Abel does. / He always has.\n"
     "KIT [3]: Abel. / Forty years.\n"
     "ABEL [1]: Forty-three.\n"},
    {"a speech cut by a page's end is one speech",
     "                           McCREEDY\n"
     "            Nobody is being\n"
     "                           (MORE)\n"
     "                           McCREEDY (CONT'D)\n"
     "            turned out.\n\n"
     "                           KIT\n"
     "            Mam --\n"
     "                           (MORE)\n\f"
     "                           KIT\n"
     "            there's two.\n",
     "McCREEDY [5]: Nobody is being / turned out.\n"
     "KIT [3]: Mam -- / there's two.\n"},
    {"a (MORE) under another's cue ends the speech",
     "                           MARET\n"
     "            Go on.\n"
     "                           (MORE)\n"
     "                           KIT\n"
     "            I will.\n",
     "MARET [2]: Go on.\n"
     "KIT [2]: I will.\n"},
    {"a blank line within a speech",
     "                           ABEL\n"
     "            Rake it white.\n\n"
     "            Rake it fine.\n\n"
     "                                                                LIGHTS FADE.\n",
     "ABEL [6]: Rake it white. / Rake it fine.\n"},
    {"a narrow page's cue and parenthetical wrap under the cue's column",
     "     ABEL\n"
     "     (CONT'D)\n"
     "    (looki\n"
     "     ng out)\n"
     "  There's a\n"
     "     (MORE)\n\f"
     "     ABEL\n"
     "     (CONT'D)\n"
     "  lantern.\n",
     "ABEL [3]: There's a / lantern.\n"},
    {"a line in capitals at a page's end is no cue",
     "                                         LIGHTS UP\f"
     "                     INTERVAL\n",
     ""},
    {"a transition is no cue, whatever follows it",
     "                                         BLACKOUT.\n"
     "                     INTERVAL\n",
     ""},
    {"a centred heading and a transition are not cues",
     "                                  ACT ONE\n\n"
     "                           THE END\n"
     "\n"
     "                                                                CUT TO:\n",
     ""},
};

TEST(PlaySpeeches, StagePlayLayout) {
  // A mismatch does not stop the loop; the case's description tells which entry failed.
  for (const Case& c : kStageCases) EXPECT_EQ(Speeches(Text(c.text)), c.speeches) << c.what;
}

TEST(PlaySpeeches, ScreenplayLayout) {
  for (const Case& c : kScreenplayCases) EXPECT_EQ(Speeches(Text(c.text)), c.speeches) << c.what;
}

TEST(PlaySpeeches, CuesOfASpeechCutByAPage) {
  const Bytes text = Text(
      "                           KIT\n"
      "            Mam --\n"
      "                           (MORE)\n"
      "                           KIT (CONT'D)\n"
      "            there's two.\n");
  const std::vector<format::Speech> speeches = format::ReadSpeeches(text);
  // An assertion that ends the test, because speeches[0] is used below.
  ASSERT_EQ(speeches.size(), 1u);
  std::vector<std::string> cues;
  // The cues are kept apart from the words: the (MORE) and the repeated name belong to them, in
  // the order of the text.
  for (const format::SpeechRange& r : speeches[0].cues) cues.push_back(Chars(text, r));
  EXPECT_EQ(cues, (std::vector<std::string>{"KIT", "(MORE)", "KIT (CONT'D)"}));
}

TEST(PlaySpeeches, AnyBytesAndNoEndCode) {
  // Code 4 takes two bytes for its topic number and only one is left, so reading has to stop at
  // the vector's size.
  Bytes text = {'A', 'B', ' ', ' ', 4, 1};  // a cross-reference cut by the end
  EXPECT_TRUE(format::ReadSpeeches(text).empty());
  // A cue as the last thing in the text, with no words after it, gives no speech.
  text = Text("                           KIT");
  EXPECT_TRUE(format::ReadSpeeches(text).empty());
  EXPECT_TRUE(format::ReadSpeeches({}).empty());
}

}  // namespace
