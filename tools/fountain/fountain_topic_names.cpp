/*
 * Builds short names for the topics cut from a script, out of the words and numbers of its
 * headings, in code page 437 with one byte a character. DistinguishingWords and StatedSceneNumber
 * read a heading: the first gives the words worth naming it by, the second the number it states.
 * TextTopicNames then takes all topics at once, since what may be left out of one scene's name
 * depends on the words of the others. It first takes away words common to the scenes, then drops
 * words singly while a name is too long, and leaves the rest to FitName and ShortenWords, which
 * cut to the room whatever is left.
 */
#include "tools/fountain/fountain_topic_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "format/cp437_letters.h"

namespace scrtool {
namespace {

// The cast comes first because a plain char may be signed, and the letters above 127 would then be
// negative.
std::uint8_t Upper(char c) { return format::Cp437ToUpper(static_cast<std::uint8_t>(c)); }

std::string UpperCopy(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(Upper(c));
  return out;
}

// Takes separators off the front but only blanks off the end, so what follows a matched word, as
// in ". KITCHEN", comes out bare while a closing '.' stays.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '.' || s.front() == ':' ||
                        s.front() == '-' || s.front() == ','))
    s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The length of `word` at the start of `s` (letter case aside) when a
// blank, a '.', ':' or the end follows; 0 otherwise.
std::size_t WordAt(std::string_view s, std::string_view word) {
  // `word` must be given in capitals, as only `s` is raised before the comparison.
  if (s.size() < word.size()) return 0;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Upper(s[i]) != static_cast<std::uint8_t>(word[i])) return 0;
  if (s.size() > word.size()) {
    // A '/' ends a word too, so INT matches at the start of "INT/EXT"; lists with both must try
    // the longer one first.
    const char next = s[word.size()];
    if (next != ' ' && next != '.' && next != ':' && next != '/') return 0;
  }
  return word.size();
}

// The order carries the meaning: a word's value is its index plus 1.
constexpr std::array<std::string_view, 20> kNumberWords = {
    "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",      "SEVEN",
    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN", "FOURTEEN",
    "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY"};

// The value of a Roman numeral (letter case aside); 0 when it is not one.
int RomanValue(std::string_view s) {
  int total = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto value = [](char c) {
      switch (Upper(c)) {
        case 'I':
          return 1;
        case 'V':
          return 5;
        case 'X':
          return 10;
        case 'L':
          return 50;
        case 'C':
          return 100;
        default:
          return 0;
      }
    };
    const int v = value(s[i]);
    if (v == 0) return 0;
    // A digit before a larger one counts against the total: XIV is 10 - 1 + 5 = 14.
    total += i + 1 < s.size() && value(s[i + 1]) > v ? -v : v;
  }
  // Writing the total back and comparing turns down letters in an irregular order: IIII adds up to
  // 4, but 4 is written IV, so the result is 0.
  return total > 0 && scrtool::RomanNumeral(total) == UpperCopy(s) ? total : 0;
}

// A scene or act number at the start of `s`: digits (with letters after, as
// in 12A), a Roman numeral or a number word; its length, 0 for none.
std::size_t NumberAt(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  if (n > 0) {
    while (n < s.size() && ((s[n] >= 'A' && s[n] <= 'Z') || (s[n] >= 'a' && s[n] <= 'z'))) ++n;
  } else {
    while (n < s.size() && std::string_view("IVXLCivxlc").find(s[n]) != std::string_view::npos) ++n;
  }
  // The run counts only when a separator or the end follows. "Island" gives a run of one letter,
  // I, but the 's' after it sends the search on to the number words.
  if (n > 0 &&
      (n == s.size() || s[n] == ' ' || s[n] == '.' || s[n] == ':' || s[n] == '-' || s[n] == ','))
    return n;
  std::size_t best = 0;
  for (std::string_view w : kNumberWords) {
    const std::size_t k = WordAt(s, w);
    if (k > best) best = k;
  }
  if (best == 0) return 0;
  // WordAt lets a '/' follow the word, which does not end a number here, so "ONE/TWO" gives 0.
  return (best == s.size() || s[best] == ' ' || s[best] == '.' || s[best] == ':' ||
          s[best] == '-' || s[best] == ',')
             ? best
             : 0;
}

bool HasLower(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return format::IsCp437Lower(static_cast<std::uint8_t>(c)); });
}

}  // namespace

// Numbers outside 1 to 3999 come out in decimal digits. Otherwise the largest value that fits is
// taken again and again, which needs the table in falling order with the subtractive pairs in it:
// 1994 gives M, CM, XC, IV.
std::string RomanNumeral(int n) {
  if (n < 1 || n > 3999) return std::to_string(n);
  static constexpr std::array<std::pair<int, std::string_view>, 13> kDigits = {{{1000, "M"},
                                                                                {900, "CM"},
                                                                                {500, "D"},
                                                                                {400, "CD"},
                                                                                {100, "C"},
                                                                                {90, "XC"},
                                                                                {50, "L"},
                                                                                {40, "XL"},
                                                                                {10, "X"},
                                                                                {9, "IX"},
                                                                                {5, "V"},
                                                                                {4, "IV"},
                                                                                {1, "I"}}};
  std::string out;
  for (const auto& [value, digits] : kDigits)
    for (; n >= value; n -= value) out += digits;
  return out;
}

// Works in a fixed order: the place mark goes first, then a number with its keyword, then the
// dashes become commas, and last the case is set. "INT. KITCHEN - NIGHT" becomes "KITCHEN -
// NIGHT", "KITCHEN, NIGHT" and at last "Kitchen, night". A heading that is nothing but "SCENE 3"
// gives an empty string.
std::string DistinguishingWords(std::string_view heading) {
  std::string_view s = Trim(heading);
  // The double forms stand before INT and EXT: with INT tried first, "INT./EXT. CAR" would keep
  // "/EXT. CAR".
  static constexpr std::array<std::string_view, 8> kPlaces = {
      "INT./EXT", "EXT./INT", "INT/EXT", "EXT/INT", "I/E", "INT", "EXT", "EST"};
  for (std::string_view p : kPlaces)
    if (const std::size_t k = WordAt(s, p)) {
      s = Trim(s.substr(k));
      break;
    }
  static constexpr std::array<std::string_view, 5> kNumbered = {"SCENE", "SC", "ACT", "PART",
                                                                "EPISODE"};
  for (std::string_view w : kNumbered)
    if (const std::size_t k = WordAt(s, w)) {
      const std::string_view rest = Trim(s.substr(k));
      // The keyword goes only together with a number, so "ACT TWO: THE GARDEN" is left with "THE
      // GARDEN" while "ACT OF WAR" stays whole.
      if (const std::size_t number = NumberAt(rest)) {
        s = Trim(rest.substr(number));
        break;
      }
    }
  // " - " parts joined with ", ", blanks collapsed.
  std::string words;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A dash parts the text only with a blank before it and a blank or second dash after it; the
    // hyphen in "TWO-WAY" stays. Blanks already copied are taken back, so that the comma follows
    // the word directly.
    if (s[i] == ' ' && i + 2 < s.size() && s[i + 1] == '-' &&
        (s[i + 2] == ' ' || s[i + 2] == '-')) {
      while (i + 1 < s.size() && (s[i + 1] == '-' || s[i + 1] == ' ')) ++i;
      while (!words.empty() && words.back() == ' ') words.pop_back();
      words += ", ";
      continue;
    }
    if (s[i] == ' ' && !words.empty() && words.back() == ' ') continue;
    words += s[i];
  }
  // Only a heading without any small letter is recased, since mixed case may hold names worth
  // keeping. Characters that are not letters do not use up the capital: "12 MAIN STREET" becomes
  // "12 Main street".
  if (!HasLower(words)) {
    bool first = true;
    for (char& c : words) {
      const std::uint8_t b = static_cast<std::uint8_t>(c);
      if (!format::IsCp437Letter(b)) continue;
      c = static_cast<char>(first ? format::Cp437ToUpper(b) : format::Cp437ToLower(b));
      first = false;
    }
  }
  return words;
}

// Digits are returned as written, with their letters, while Roman numerals and number words are
// turned into digits: "SCENE 12A" gives "12A", "Scene iv" and "SCENE FOUR" both give "4". The
// keyword must begin the heading, after Trim; without it, or without a number after it, the result
// is empty.
std::string StatedSceneNumber(std::string_view heading) {
  std::string_view s = Trim(heading);
  for (std::string_view w : {std::string_view("SCENE"), std::string_view("SC")}) {
    const std::size_t k = WordAt(s, w);
    if (k == 0) continue;
    const std::string_view rest = Trim(s.substr(k));
    const std::size_t n = NumberAt(rest);
    if (n == 0) return {};
    const std::string_view number = rest.substr(0, n);
    if (number[0] >= '0' && number[0] <= '9') return std::string(number);
    // NumberAt looks only at which letters occur, so a run that is no proper numeral gets this
    // far; RomanValue gives 0 for it and the number words are tried next.
    if (const int roman = RomanValue(number)) return std::to_string(roman);
    for (std::size_t i = 0; i < kNumberWords.size(); ++i)
      if (UpperCopy(number) == kNumberWords[i]) return std::to_string(i + 1);
    return {};
  }
  return {};
}

namespace {

// A word of a name's words, and the part (between ", ") it is in.
struct NameWord {
  std::string text;
  int part;
};

// A comma at a word's end closes the part, whether it came from a dash or stood in the heading:
// "Kitchen, night" gives Kitchen in part 0 and night in part 1. A comma standing alone adds no
// word but still moves the part on, so part numbers can have gaps and serve only for comparison.
std::vector<NameWord> SplitWords(std::string_view words) {
  std::vector<NameWord> out;
  int part = 0;
  std::size_t i = 0;
  while (i < words.size()) {
    if (words[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < words.size() && words[end] != ' ') ++end;
    std::string_view word = words.substr(i, end - i);
    const bool endsPart = word.back() == ',';
    if (endsPart) word.remove_suffix(1);
    if (!word.empty()) out.push_back({std::string(word), part});
    if (endsPart) ++part;
    i = end;
  }
  return out;
}

// The words again, ", " between parts (or a blank with `joinParts`), the
// first letter a capital where the words began with one.
std::string JoinWords(const std::vector<NameWord>& words, bool capital, bool joinParts = false) {
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += !joinParts && words[k].part != words[k - 1].part ? ", " : " ";
    out += words[k].text;
  }
  // The word that held the capital may have been dropped: "The old mill" without its first word
  // becomes "Old mill".
  if (capital && !out.empty()) out[0] = static_cast<char>(Upper(out[0]));
  return out;
}

bool StartsCapital(std::string_view words) {
  return !words.empty() && format::IsCp437Letter(static_cast<std::uint8_t>(words[0])) &&
         !format::IsCp437Lower(static_cast<std::uint8_t>(words[0]));
}

// A word as compared with others: its letters and digits in capitals.
std::string WordKey(std::string_view word) {
  std::string key;
  for (char c : word) {
    const std::uint8_t b = static_cast<std::uint8_t>(c);
    if (format::IsCp437Letter(b) || (c >= '0' && c <= '9')) key += static_cast<char>(Upper(c));
  }
  return key;
}

bool IsSmallWord(std::string_view key) {
  static constexpr std::array<std::string_view, 13> kSmall = {
      "A", "AN", "THE", "OF", "AT", "IN", "ON", "TO", "BY", "AND", "FOR", "WITH", "FROM"};
  return std::find(kSmall.begin(), kSmall.end(), key) != kSmall.end();
}

using KeySet = std::vector<std::string>;  // sorted, each once

// The sorting is needed by set_intersection, includes and binary_search, which the callers use on
// these keys.
KeySet KeysOf(const std::vector<NameWord>& words) {
  KeySet keys;
  for (const NameWord& w : words) keys.push_back(WordKey(w.text));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The order words are dropped in while a name is too long: the small words,
// then the time of day's words but its last (the last of two parts or more),
// then the place's from the front, but its last word.
std::vector<std::size_t> DropOrder(const std::vector<NameWord>& words) {
  std::vector<std::size_t> order;
  if (words.empty()) return order;
  const int last = words.back().part;
  for (std::size_t k = 0; k < words.size(); ++k)
    if (IsSmallWord(WordKey(words[k].text))) order.push_back(k);
  auto add = [&](std::size_t k) {
    if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
  };
  if (last > 0)
    for (std::size_t k = 0; k + 1 < words.size(); ++k)
      if (words[k].part == last) add(k);
  // With a single part the whole name is the place, so the step back over the last part is
  // skipped; it would otherwise leave no place words to offer.
  std::size_t placeEnd = words.size();  // after the place's last word
  while (last > 0 && placeEnd > 0 && words[placeEnd - 1].part == last) --placeEnd;
  for (std::size_t k = 0; k + 1 < placeEnd; ++k) add(k);
  return order;
}

// The words shorn of those every scene holds, where two scenes or more have
// words and a scene keeps some.
void LeaveOutShared(std::vector<std::vector<NameWord>>& words,
                    const std::vector<NamePieces>& topics) {
  std::vector<std::size_t> scenes;
  for (std::size_t k = 0; k < topics.size(); ++k)
    if (topics[k].scene && !words[k].empty()) scenes.push_back(k);
  // The intersection starts from the first scene's words, so there must be one; with a single
  // scene there is nothing to compare.
  if (scenes.size() < 2) return;
  KeySet shared = KeysOf(words[scenes[0]]);
  for (std::size_t s : scenes) {
    const KeySet keys = KeysOf(words[s]);
    KeySet both;
    std::set_intersection(shared.begin(), shared.end(), keys.begin(), keys.end(),
                          std::back_inserter(both));
    shared = std::move(both);
  }
  for (std::size_t s : scenes) {
    std::vector<NameWord> kept;
    for (const NameWord& w : words[s])
      if (!std::binary_search(shared.begin(), shared.end(), WordKey(w.text))) kept.push_back(w);
    // A scene made up wholly of shared words keeps them all, or it would have no words left: of
    // "Mill", "Mill, dawn" and "Mill, night", the first stays and the others become "dawn" and
    // "night".
    if (!kept.empty()) words[s] = std::move(kept);
  }
}

// The scene's words with words dropped, in DropOrder, while they pass `room`
// and what is left still tells the scene from every other whose words
// differ (`keys`: each topic's words).
void DropWords(std::vector<NameWord>& words, std::size_t k, const std::vector<KeySet>& keys,
               const std::vector<NamePieces>& topics, bool capital, std::size_t room) {
  // What is kept must hold a word the other scene lacks. The test uses the other's full words, not
  // its shortened ones, so it holds whatever that scene drops in its own turn. Scenes with equal
  // words are passed over, as no choice of words could part them. A scene whose words all occur in
  // another's fails from the start and drops nothing here.
  auto tellsApart = [&](const KeySet& kept) {
    for (std::size_t j = 0; j < topics.size(); ++j)
      if (j != k && topics[j].scene && keys[j] != keys[k] &&
          std::includes(keys[j].begin(), keys[j].end(), kept.begin(), kept.end()))
        return false;
    return true;
  };
  bool dropped = true;
  while (dropped && JoinWords(words, capital).size() > room) {
    dropped = false;
    // One word goes in each pass, the first in the order whose loss is allowed; the order is then
    // made anew because the indexes have shifted. The loop ends when the name fits or no word may
    // go.
    for (std::size_t d : DropOrder(words)) {
      std::vector<NameWord> fewer = words;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(d));
      if (!tellsApart(KeysOf(fewer))) continue;
      words = std::move(fewer);
      dropped = true;
      break;
    }
  }
}

}  // namespace

// Shortens in steps, each used only if the one before was not enough: long words are abbreviated,
// then the commas between parts go, then the end is cut off.
std::string ShortenWords(std::string_view text, std::size_t room) {
  std::vector<NameWord> words = SplitWords(text);
  const bool capital = StartsCapital(text);
  std::string joined = JoinWords(words, capital);
  std::vector<bool> cut(words.size(), false);
  while (joined.size() > room) {
    std::size_t longest = words.size();
    // Words of up to 5 characters are left alone, since the shortest abbreviation, 4 characters
    // and a '.', would gain nothing. Each word is cut once at most, which also ends the loop.
    for (std::size_t k = 0; k < words.size(); ++k)
      if (!cut[k] && words[k].text.size() > 5 &&
          (longest == words.size() || words[k].text.size() > words[longest].text.size()))
        longest = k;
    if (longest == words.size()) break;
    std::string& word = words[longest].text;
    const std::size_t excess = joined.size() - room;
    // The extra 1 pays for the '.'. With room 16, "Conservatory, evening" is 5 too long, so 12 - 5
    // - 1 = 6 characters stay: "Conser., evening" has exactly 16. The comparison before the
    // subtraction keeps the unsigned value from wrapping round.
    const std::size_t keep = word.size() > excess + 1 ? word.size() - excess - 1 : 0;
    word = word.substr(0, std::max<std::size_t>(4, keep)) + ".";
    cut[longest] = true;
    joined = JoinWords(words, capital);
  }
  if (joined.size() > room) joined = JoinWords(words, capital, true);
  if (joined.size() <= room) return joined;
  // The search begins at `room` itself, so a last word that ends exactly there is kept whole.
  // Without a blank to cut at, the cut falls inside the word.
  const std::size_t edge = joined.rfind(' ', room);
  std::string name = joined.substr(0, edge == std::string::npos || edge == 0 ? room : edge);
  while (!name.empty() && (name.back() == ' ' || name.back() == ',')) name.pop_back();
  return name;
}

// The part number goes after the label, or after the words when there is no label: "12/2 Kitchen"
// or "Kitchen/2". Its length is set aside before the words are shortened, and the result is never
// longer than `room`.
std::string FitName(const NamePieces& pieces, std::size_t room) {
  const std::string part = pieces.parts > 1 ? "/" + std::to_string(pieces.part) : std::string();
  if (pieces.label.empty()) {
    const std::size_t wordsRoom = room > part.size() ? room - part.size() : 0;
    return (ShortenWords(pieces.words, wordsRoom) + part).substr(0, room);
  }
  std::string name = (pieces.label + part).substr(0, room);
  // Words need a blank and at least one character more; this also keeps the subtraction below from
  // going under zero.
  if (pieces.words.empty() || name.size() + 1 >= room) return name;
  const std::string words = ShortenWords(pieces.words, room - name.size() - 1);
  return words.empty() ? name : name + " " + words;
}

std::vector<std::string> TextTopicNames(const std::vector<NamePieces>& topics, std::size_t room) {
  std::vector<std::vector<NameWord>> words;
  for (const NamePieces& t : topics) words.push_back(SplitWords(t.words));
  LeaveOutShared(words, topics);
  // Taken after the shared words are gone and before any scene drops its own, so each scene is
  // compared with the same sets whatever its place in the order.
  std::vector<KeySet> keys;
  for (const std::vector<NameWord>& w : words) keys.push_back(KeysOf(w));
  std::vector<std::string> names;
  for (std::size_t k = 0; k < topics.size(); ++k) {
    NamePieces pieces = topics[k];
    // Read from the words as given, because the first of them may be gone by now.
    const bool capital = StartsCapital(pieces.words);
    // FitName without words gives the length of the fixed part, label and part number, already
    // held to `room`, so the subtraction below cannot wrap.
    const std::size_t label =
        FitName({pieces.label, "", pieces.part, pieces.parts, false}, room).size();
    const std::size_t wordsRoom = pieces.label.empty() ? room - label
                                  : room > label + 1   ? room - label - 1
                                                       : 0;
    if (pieces.scene) DropWords(words[k], k, keys, topics, capital, wordsRoom);
    pieces.words = JoinWords(words[k], capital);
    // Words that could not be dropped may still be too long, and topics that are not scenes have
    // dropped none; FitName abbreviates or cuts them here.
    names.push_back(FitName(pieces, room));
  }
  return names;
}

}  // namespace scrtool
