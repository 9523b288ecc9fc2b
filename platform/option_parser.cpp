/*
 * Builds getopt_long's tables from the rules, runs the scan over a copy of the words, and records
 * each option under its long name, whichever form was typed. The queries then search that list in
 * the order given. The scan keeps its state in getopt's globals (optind, optarg, optopt), so two
 * parses must not overlap.
 */
#include "platform/option_parser.h"

#include <getopt.h>

#include <algorithm>

#include "platform/shown_name.h"

namespace platform {
namespace {

// Above every char value, so a long option's number cannot be taken for a letter: rule 2 returns
// 258.
constexpr int kLongBase = 256;  // getopt_long's value for long option k: kLongBase + k

}  // namespace

bool ParsedOptions::Has(std::string_view name) const { return Count(name) > 0; }

int ParsedOptions::Count(std::string_view name) const {
  return static_cast<int>(
      std::count_if(given.begin(), given.end(), [&](const auto& g) { return g.first == name; }));
}

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
  // Searched from the back, so a repeated option's last value wins.
  for (auto it = given.rbegin(); it != given.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

bool ParseOptions(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                  ParsedOptions& parsed, std::string& error) {
  parsed = {};
  // getopt_long permutes the words it is given: a copy of them.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("command");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must not grow or change from here on.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::string shortOptions =
      ":";  // ':' first: a missing value is told apart from an unknown option
  std::vector<option> longOptions;
  for (std::size_t k = 0; k < rules.size(); ++k) {
    const OptionRule& s = rules[k];
    if (s.letter != 0) {
      shortOptions += s.letter;
      if (s.takesValue) shortOptions += ':';
    }
    longOptions.push_back({s.name, s.takesValue ? required_argument : no_argument, nullptr,
                           kLongBase + static_cast<int>(k)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;
  optind = 0;  // a fresh scan, also after an earlier one
  const int argc = static_cast<int>(words.size());
  for (;;) {
    const int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    // The word getopt_long stopped at, for the messages.
    const std::string word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    if (c == '?' || c == ':') {
      std::string name;
      // optopt tells what was at fault: a number from kLongBase up is a known long option, another
      // nonzero value is a letter, and 0 is an unknown long option, whose name is cut from the
      // word: "--bogus=1" gives "--bogus".
      if (optopt >= kLongBase) {
        name = std::string("--") + rules[static_cast<std::size_t>(optopt - kLongBase)].name;
      } else if (optopt != 0) {
        name = std::string("-") + static_cast<char>(optopt);
      } else {
        name = word.substr(0, word.find('='));
      }
      // The word is the user's: shown as text (shown_name.h).
      name = ShownName(name);
      if (c == ':')
        error = "option '" + name + "' needs a value";
      else if (optopt >= kLongBase || word.find('=') != std::string::npos)
        error = "option '" + name + "' takes no value";
      else
        error = "unknown option '" + name + "'";
      return false;
    }
    const OptionRule* rule = nullptr;
    if (c >= kLongBase) {
      rule = &rules[static_cast<std::size_t>(c - kLongBase)];
    } else {
      for (const OptionRule& s : rules)
        if (s.letter == c) rule = &s;
    }
    if (rule == nullptr) {
      error = "unknown option '" + ShownName(word) + "'";
      return false;
    }
    parsed.given.emplace_back(rule->name, rule->takesValue && optarg ? optarg : "");
  }
  // By now getopt_long has moved the operands behind the options, so they are the words from
  // optind on.
  for (int k = optind; k < argc; ++k)
    parsed.operands.emplace_back(argv[static_cast<std::size_t>(k)]);
  return true;
}

}  // namespace platform
