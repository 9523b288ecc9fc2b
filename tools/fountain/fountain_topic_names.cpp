#include "tools/fountain/fountain_topic_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "format/cp437_letters.h"

namespace scrtool {
namespace {

std::uint8_t Upper(char c) { return format::Cp437ToUpper(static_cast<std::uint8_t>(c)); }

std::string UpperCopy(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(Upper(c));
  return out;
}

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
  if (s.size() < word.size()) return 0;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Upper(s[i]) != static_cast<std::uint8_t>(word[i])) return 0;
  if (s.size() > word.size()) {
    const char next = s[word.size()];
    if (next != ' ' && next != '.' && next != ':' && next != '/') return 0;
  }
  return word.size();
}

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
    total += i + 1 < s.size() && value(s[i + 1]) > v ? -v : v;
  }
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
  if (n > 0 &&
      (n == s.size() || s[n] == ' ' || s[n] == '.' || s[n] == ':' || s[n] == '-' || s[n] == ','))
    return n;
  std::size_t best = 0;
  for (std::string_view w : kNumberWords) {
    const std::size_t k = WordAt(s, w);
    if (k > best) best = k;
  }
  if (best == 0) return 0;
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

std::string DistinguishingWords(std::string_view heading) {
  std::string_view s = Trim(heading);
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
      if (const std::size_t number = NumberAt(rest)) {
        s = Trim(rest.substr(number));
        break;
      }
    }
  // " - " parts joined with ", ", blanks collapsed.
  std::string words;
  for (std::size_t i = 0; i < s.size(); ++i) {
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
    if (const int roman = RomanValue(number)) return std::to_string(roman);
    for (std::size_t i = 0; i < kNumberWords.size(); ++i)
      if (UpperCopy(number) == kNumberWords[i]) return std::to_string(i + 1);
    return {};
  }
  return {};
}

bool SameWords(std::string_view a, std::string_view b) {
  auto next = [](std::string_view s, std::size_t& i) -> int {
    if (i >= s.size()) return -1;
    if (s[i] == ' ') {
      while (i < s.size() && s[i] == ' ') ++i;
      return i >= s.size() ? -1 : ' ';
    }
    return Upper(s[i++]);
  };
  std::size_t i = 0, j = 0;
  while (i < a.size() && a[i] == ' ') ++i;
  while (j < b.size() && b[j] == ' ') ++j;
  for (;;) {
    const int x = next(a, i), y = next(b, j);
    if (x != y) return false;
    if (x < 0) return true;
  }
}

std::string TopicName(std::string_view label, std::string_view words, std::string_view heading,
                      std::size_t maxLength) {
  std::string name(label);
  if (!words.empty()) {
    if (!name.empty()) name += ' ';
    name += words;
  }
  if (!heading.empty() && !SameWords(words, heading)) {
    if (!name.empty()) name += " \xFA ";  // the middle dot
    name += heading;
  }
  if (name.size() > maxLength) name.resize(maxLength);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\xFA')) name.pop_back();
  return name;
}

}  // namespace scrtool
