#include "app/command_line.h"

#include "app/play_by_name.h"

namespace app {
namespace {

bool IsStandAlone(std::string_view arg) {
  return arg == "--help" || arg == "-h" || arg == "--version";
}

// 1 to 65535 in decimal digits; nothing for anything else.
std::optional<std::uint16_t> SceneNumber(std::string_view value) {
  if (value.empty() || value.size() > 5) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n < 1 || n > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

CommandLine WrongUse(std::string fault) {
  CommandLine wrong;
  wrong.action = CommandLine::Action::kWrongUse;
  wrong.fault = std::move(fault);
  return wrong;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  std::string_view standAlone;
  int standAloneCount = 0;
  bool haveFile = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    if (IsStandAlone(arg)) {
      standAlone = arg;
      ++standAloneCount;
    } else if (arg == "--title" || arg == "--last") {
      if (k + 1 == args.size()) return WrongUse(std::string(arg) + " needs a value");
      const std::string_view value = args[++k];
      if (arg == "--title") {
        if (line.title) return WrongUse("--title given twice");
        line.title = TitleInCp437(value);
        if (!line.title) return WrongUse("--title has a character without a code page 437 form");
      } else {
        if (line.lastScene) return WrongUse("--last given twice");
        line.lastScene = SceneNumber(value);
        if (!line.lastScene) return WrongUse("--last needs a scene number from 1 to 65535");
      }
    } else if (arg.empty() || arg.front() == '-') {
      return WrongUse("unknown argument '" + std::string(arg) + "'");
    } else if (haveFile) {
      return WrongUse("one play file at a time: '" + line.fileName + "' and '" + std::string(arg) +
                      "'");
    } else {
      line.fileName = arg;
      haveFile = true;
    }
  }
  if (standAloneCount > 1) return WrongUse("one option at a time");
  if (standAloneCount == 1 && args.size() > 1)
    return WrongUse(std::string(standAlone) + " takes no other argument");
  if (standAloneCount == 1) {
    line.action =
        standAlone == "--version" ? CommandLine::Action::kVersion : CommandLine::Action::kHelp;
    return line;
  }
  if (!haveFile && (line.title || line.lastScene))
    return WrongUse("--title and --last need a FILE.SCR");
  line.action = haveFile ? CommandLine::Action::kReadFile : CommandLine::Action::kMainMenu;
  return line;
}

PlayToRead PlayFromCommandLine(const CommandLine& commandLine) {
  const std::string title =
      commandLine.title ? *commandLine.title : TitleFromFileName(commandLine.fileName);
  return {commandLine.fileName, TitleHeader(title), commandLine.lastScene};
}

}  // namespace app
