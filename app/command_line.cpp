/*
 * Turns the program's arguments into one CommandLine value, then that value into the play to read.
 * The option parser splits words into operands and options, and the checks after it run in a fixed
 * order, each returning at the first fault. That order decides which message the user sees when
 * several things are wrong.
 */
#include "app/command_line.h"

#include <vector>

#include "app/play_by_name.h"
#include "platform/option_parser.h"
#include "platform/shown_name.h"

namespace app {
namespace {

// 1 to 65535 in decimal digits; nothing for anything else.
std::optional<std::uint16_t> SceneNumber(std::string_view value) {
  // Five digits keep n at 99999 or less, so the sum cannot overflow before the range check;
  // "70000" gets that far and is refused there. Leading zeros count towards the length.
  if (value.empty() || value.size() > 5) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n < 1 || n > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

// Starts from a fresh CommandLine, so nothing gathered before the fault reaches the caller.
CommandLine WrongUse(std::string fault) {
  CommandLine wrong;
  wrong.action = CommandLine::Action::kWrongUse;
  wrong.fault = std::move(fault);
  return wrong;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  static constexpr platform::OptionRule kOptions[] = {
      {"help", 'h', false}, {"version", 0, false}, {"title", 0, true}, {"last", 0, true}};
  const std::vector<std::string> words(args.begin(), args.end());
  platform::ParsedOptions parsed;
  std::string error;
  if (!platform::ParseOptions(words, kOptions, parsed, error)) return WrongUse(error);

  CommandLine line;
  for (const std::string& operand : parsed.operands) {
    // Refusing an empty operand here lets an empty fileName mean "no file yet" in the rest of the
    // function.
    if (operand.empty() || operand == "-") return WrongUse("unknown argument '" + operand + "'");
    if (!line.fileName.empty())
      return WrongUse("one play file at a time: '" + platform::ShownName(line.fileName) +
                      "' and '" + platform::ShownName(operand) + "'");
    line.fileName = operand;
  }
  // Counts repeats too, so "--help --help" gives 2 and is refused like "--help --version".
  const int standAlone = parsed.Count("help") + parsed.Count("version");
  if (standAlone > 1) return WrongUse("one option at a time");
  if (standAlone == 1) {
    const bool help = parsed.Has("help");
    // Compares against the raw argument count, so a file or another option beside --help is
    // refused as well.
    if (args.size() > 1)
      return WrongUse(std::string(help ? "--help" : "--version") + " takes no other argument");
    line.action = help ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
    return line;
  }
  for (const char* option : {"title", "last"})
    if (parsed.Count(option) > 1) return WrongUse(std::string("--") + option + " given twice");
  if (const std::optional<std::string> title = parsed.Value("title")) {
    line.title = TitleInCp437(*title);
    if (!line.title) return WrongUse("--title has a character without a code page 437 form");
  }
  if (const std::optional<std::string> last = parsed.Value("last")) {
    line.lastScene = SceneNumber(*last);
    if (!line.lastScene) return WrongUse("--last needs a scene number from 1 to 65535");
  }
  const bool haveFile = !line.fileName.empty();
  if (!haveFile && (line.title || line.lastScene))
    return WrongUse("--title and --last need a FILE.SCR");
  line.action = haveFile ? CommandLine::Action::kReadFile : CommandLine::Action::kMainMenu;
  return line;
}

// Expects a kReadFile line, whose fileName is not empty. The last value is true when no --title
// was given, marking the title as one derived from the file name.
PlayToRead PlayFromCommandLine(const CommandLine& commandLine) {
  const std::string title =
      commandLine.title ? *commandLine.title : TitleFromFileName(commandLine.fileName);
  return {commandLine.fileName, TitleHeader(title), commandLine.lastScene,
          !commandLine.title.has_value()};
}

}  // namespace app
