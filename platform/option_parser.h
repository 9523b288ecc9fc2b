// The command lines of both programs, read with getopt_long: long options
// as --name value or --name=value, short ones as -x value or -xvalue, flags
// together (-cx), options and operands in any order, -- ending the options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct OptionRule {
  const char* name;  // the long name, without its "--"
  char letter;       // the short name; 0 for none
  bool takesValue;
};

struct ParsedOptions {
  std::vector<std::pair<std::string, std::string>> given;  // long name and value, in order
  std::vector<std::string> operands;

  bool Has(std::string_view name) const;
  int Count(std::string_view name) const;
  // The value given last.
  std::optional<std::string> Value(std::string_view name) const;
};

// Parses `args` (the words after the program's name, or after a command's).
// On a fault, false and `error` names it: "unknown option '--bogus'",
// "unknown option '-q'", "option '--width' needs a value", "option '--force'
// takes no value".
bool ParseOptions(const std::vector<std::string>& args, std::span<const OptionRule> rules,
                  ParsedOptions& parsed, std::string& error);

}  // namespace platform
