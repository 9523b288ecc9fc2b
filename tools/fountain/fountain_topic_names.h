// The names an imported script's topics go by. The topic list shows 18
// characters of a name, and every name fits them: the scene's number (after
// its act's, in Roman numerals, where the script gives none) and the words
// of its heading that tell it from the other scenes, shortened to fit
// ("I.2 Kitchen, night" for act 1's "INT. KITCHEN - NIGHT"). The whole
// heading is the first line of the scene's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scrtool {

// 1 → "I", 14 → "XIV"; numbers above 3999 in decimal digits.
std::string RomanNumeral(int n);

// The words of a heading that tell its scene from the others, in code page
// 437: without the INT./EXT. prefix and without a leading "Scene 2" (or
// "Act Two", "Sc. 4:"), its " - " parts joined with ", ", blanks collapsed,
// and in sentence case when the heading has no lower-case letter: "INT.
// KITCHEN - NIGHT" → "Kitchen, night", "SCENE 3: THE QUAY" → "The quay".
std::string DistinguishingWords(std::string_view heading);

// The number a heading gives its scene ("SCENE 4. THE QUAY", "Scene Four",
// "SC. IV:", "Scene 12A"): in digits as written, a Roman numeral or a
// number word in decimal digits; empty when it gives none.
std::string StatedSceneNumber(std::string_view heading);

// The characters of a name the topic list's cells show: four cells in the 78
// columns inside its frame, each a blank and the name.
inline constexpr std::size_t kTopicListCell = 18;

// What a topic's name is made of: "I.3/2 Kitchen, night" is label "I.3",
// part 2 of more, words "Kitchen, night".
struct NamePieces {
  std::string label;  // the scene's number; empty for a topic without one
  std::string words;  // as DistinguishingWords gives them
  int part = 1, parts = 1;
  bool scene = false;  // a scene's topic (its words are measured against the others)
};

// The name within `room` characters: the label, "/part" after it where the
// topic has parts ("Characters/2" after the words without a label), then
// the words shortened to what is left by ShortenWords.
std::string FitName(const NamePieces& pieces, std::size_t room);

// The names of a script's text topics, each within `room` characters: in a
// scene's words those every scene's words hold are left out (where two
// scenes or more have words and something is left), and where a name is too
// long, words are dropped while the scene's remaining words still tell it
// from every scene whose words differ; what is then still too long is
// shortened by ShortenWords.
std::vector<std::string> TextTopicNames(const std::vector<NamePieces>& topics, std::size_t room);

// Words shortened to at most `room` characters, each step only while they do
// not fit: the longest word cut to what is needed with a dot after it (at
// least its first four letters), again for the next longest; then the ", "
// between parts as a blank; then cut at the last word edge that fits (mid
// word where none does).
std::string ShortenWords(std::string_view words, std::size_t room);

}  // namespace scrtool
