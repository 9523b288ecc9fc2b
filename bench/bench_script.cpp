/*
 * Builds a Fountain script as one string, from fixed phrase tables and a pseudo-random generator.
 * Two things shape it: the scene and speech numbers decide by remainders where acts, side-by-side
 * speeches, songs and transitions fall, and the generator picks the words, the sentence counts and
 * the asides. All draws come from one Dice in a fixed order, so adding, dropping or moving a draw,
 * or resizing a table, changes the text that follows and with it what the benchmarks measure.
 */
#include "bench/bench_script.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace bench {
namespace {

constexpr std::array<std::string_view, 8> kCast = {"HESTER VALE",   "ODO FINCH",  "MARLOW",
                                                   "IVY TREW",      "CORBIN ASH", "NELL",
                                                   "BARNABY QUILL", "SABLE"};

constexpr std::array<std::string_view, 10> kPlaces = {
    "ROPEWALK",    "TALLOW SHED", "WEIR COTTAGE", "SIGNAL BOX",  "ORCHARD LOFT",
    "FERRY STAIR", "KILN YARD",   "BACK PARLOUR", "GRAIN BARGE", "BELL HOUSE"};

constexpr std::array<std::string_view, 4> kTimes = {"NIGHT", "DAY", "DAWN", "EVENING"};

constexpr std::array<std::string_view, 12> kAction = {
    "A lamp gutters on the sill.",
    "Somewhere below, a pump handle squeals and stops.",
    "The floor is strewn with *wet* sawdust and coils of tarred twine.",
    "Wind worries at the shutters; one of them bangs twice.",
    "A kettle sits on a cold stove, its lid askew.",
    "Through the far door we glimpse the river, grey and very high.",
    "Two chairs face each other across a table too small for either.",
    "A child's drum lies on its side, the skin split.",
    "The clock on the wall has stopped at a quarter past _nothing_.",
    "Rain begins, thin at first, then in earnest.",
    "Crates stencilled with the mill's mark are stacked to the rafters.",
    "A bell rings once, far off, and is not answered.",
};

constexpr std::array<std::string_view, 16> kDialogue = {
    "You said the tide would hold till morning.",
    "I said it might. Might is a long word in this house.",
    "Bring the ledger down. **All** of it, not just the clean pages.",
    "Nobody has walked that bank since the flood year.",
    "Then somebody ought to, before the water does it for us.",
    "I counted the sacks twice and came out short both times.",
    "Short by how many?",
    "Enough that the miller will notice, and not enough to hang a man for.",
    "Keep your voice down. The walls here are thinner than your excuses.",
    "She left at first light with a bundle and no goodbye.",
    "I've mended that net so often it's more knot than net.",
    "Don't look at me like that. I'm *not* the one who sold the boat.",
    "We could go inland. There are towns that have never seen a heron.",
    "And do what there? Mend their nets?",
    "If the lamp's lit by the time I reach the bridge, I'll know.",
    "Know what?",
};

constexpr std::array<std::string_view, 6> kAsides = {
    "(quietly)", "(not looking up)", "(to the room)", "(beat)", "(wiping her hands)", "(laughing)"};

constexpr std::array<std::string_view, 4> kSong = {
    "~Down by the weir the water's wide,", "~and nobody sleeps on the landward side;",
    "~row me over, row me home,", "~the river keeps what the river's grown."};

// A small generator with a fixed start, so that every run makes the same script.
class Dice {
 public:
  // A xorshift step: from a state other than zero it never reaches zero, whereas a zero state
  // would give zero for ever. The start value must therefore not be 0.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  template <typename T, std::size_t N>
  std::string_view Pick(const std::array<T, N>& from) {
    return from[Next() % N];
  }

 private:
  std::uint32_t state_ = 0x2545F491u;
};

// Puts `count` phrases on one line, with blanks between them and a line end after; the same phrase
// may come up twice.
void Sentences(std::string& out, Dice& dice, const auto& from, int count) {
  for (int k = 0; k < count; ++k) {
    if (k > 0) out += ' ';
    out += dice.Pick(from);
  }
  out += '\n';
}

}  // namespace

// With no scenes the result is the title page alone; with no speeches each scene is a heading and
// its action.
std::string MakeScript(int scenes, int speeches) {
  Dice dice;
  std::string s =
      "Title: **The Weir Ledger**\n"
      "Credit: A play for the bench, written by\n"
      "Author: the playreader company\n"
      "Draft date: generated\n"
      "Contact:\n"
      "    The Bench Room\n"
      "    Nowhere Lane\n\n";
  for (int scene = 1; scene <= scenes; ++scene) {
    // Opens an act at scenes 1, 21, 41 and so on: 21 / 20 + 1 gives "# ACT 2".
    if (scene % 20 == 1) s += "# ACT " + std::to_string(scene / 20 + 1) + "\n\n";
    s += (scene % 3 == 0 ? "EXT. " : "INT. ");
    s += dice.Pick(kPlaces);
    s += " " + std::to_string(scene) + " - ";
    s += dice.Pick(kTimes);
    s += "\n\n";
    // The count is drawn before the sentences themselves: two to four of them.
    Sentences(s, dice, kAction, 2 + static_cast<int>(dice.Next() % 3));
    s += '\n';
    for (int k = 0; k < speeches; ++k) {
      // Action falls before speeches 4, 9, 14 and so on, counted from 0, but not where the speech
      // is a simultaneous one, which has to follow the speech it is paired with directly. The two
      // first meet at k = 44. Of twelve speeches, 4 and 9 get action before them, 8 is
      // simultaneous and 6 has the song.
      if (k % 5 == 4 && k % 9 != 8) {
        Sentences(s, dice, kAction, 1 + static_cast<int>(dice.Next() % 3));
        s += '\n';
      }
      s += dice.Pick(kCast);
      // Now and then the next speech is spoken at the same time.
      if (k % 9 == 8) s += " ^";
      s += '\n';
      if (dice.Next() % 3 == 0) {
        s += dice.Pick(kAsides);
        s += '\n';
      }
      Sentences(s, dice, kDialogue, 1 + static_cast<int>(dice.Next() % 3));
      // The song belongs to speeches 6, 19, 32 and so on, and follows their dialogue with no empty
      // line between, so it stays part of the speech.
      if (k % 13 == 6) {
        s += "(singing)\n";
        for (std::string_view line : kSong) (s += line) += '\n';
      }
      // The empty line ends the speech; without it the next name would be read as more dialogue.
      s += '\n';
    }
    if (scene % 5 == 0) s += "CUT TO:\n\n";
  }
  return s;
}

}  // namespace bench
