// The names an imported script's topics go by. The topic list shows about
// 18 characters of each name, so a name begins with what tells the scenes
// apart: the scene's number (after its act's, in Roman numerals) and the
// distinguishing words of its heading ("I.2 Kitchen, night" for act 1's
// "INT. KITCHEN - NIGHT"); the whole heading follows, for the viewer's frame.
#pragma once

#include <string>
#include <string_view>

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

// "label words", or the label alone; then " · heading" when the heading says
// more than the words (letter case and blanks aside); at most maxLength
// characters.
std::string TopicName(std::string_view label, std::string_view words, std::string_view heading,
                      std::size_t maxLength);

// Whether two code page 437 texts are the same but for letter case and runs of blanks.
bool SameWords(std::string_view a, std::string_view b);

}  // namespace scrtool
