// The base letters of Latin letters with diacritics: what a letter is written
// as where its accents cannot be shown, or are not to count (a search that
// finds "Zoe" in "Zoë").
#pragma once

#include <string_view>

namespace platform {

// The plain ASCII letters of a Latin letter with a diacritic, in its case:
// 'Ë' "E", 'ł' "l", 'ą' "a", 'ő' "o", 'Ø' "O", 'Đ' "D". A ligature, or a
// letter with no one base letter, is written as it is usually spelt in
// plain letters: 'Œ' "OE", 'Æ' "AE", 'Þ' "TH", 'ß' "ss", 'ﬁ' "fi". Covers
// the letters of Latin-1, Latin Extended-A and B and Latin Extended
// Additional (Vietnamese) that have such a form; empty for any other
// character, the ASCII letters included.
std::string_view BaseLetters(char32_t c);

}  // namespace platform
