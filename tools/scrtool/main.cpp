// scrtool: builds play files from their sources, dumps them back to source,
// checks them and shows them in the reader's own screens (docs/scrtool.1).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/play_by_name.h"
#include "app/program.h"
#include "build_config.h"
#include "platform/console.h"
#include "platform/posix_file_system.h"
#include "platform/terminal_console.h"
#include "tools/scrtool/fountain_import.h"
#include "tools/scrtool/play_file_builder.h"
#include "tools/scrtool/play_file_checker.h"
#include "tools/scrtool/play_file_dumper.h"
#include "tools/scrtool/play_preview.h"
#include "tools/scrtool/play_source_format.h"

namespace {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // build errors, a damaged file for dump, errors found by check
constexpr int kExitUsage = 2;
constexpr int kExitNotATerminal = 64;  // view: not started on a terminal, as the reader

struct Command {
  const char* name;
  const char* synopsis;
  const char* help;  // what --help after the command says below its synopsis
  int (*run)(platform::FileSystem& files, const std::vector<std::string>& args);
};

int Build(platform::FileSystem& files, const std::vector<std::string>& args);
int Dump(platform::FileSystem& files, const std::vector<std::string>& args);
int Check(platform::FileSystem& files, const std::vector<std::string>& args);
int View(platform::FileSystem& files, const std::vector<std::string>& args);
int Import(platform::FileSystem& files, const std::vector<std::string>& args);

constexpr Command kCommands[] = {
    {"build", "scrtool build SOURCE -o FILE.SCR [--force]",
     "Builds the play source SOURCE into the play file FILE.SCR and checks it as\n"
     "scrtool check does. Source errors, and errors the check finds, are printed\n"
     "and nothing is written; --force writes the file in spite of check errors.\n"
     "Warnings are printed and the file is written.\n",
     Build},
    {"dump", "scrtool dump FILE.SCR [-o SOURCE]",
     "Prints FILE.SCR as a play source, or writes it to SOURCE; building that\n"
     "source gives the same play. A damaged file is dumped as far as it can be\n"
     "read, and what cannot be read is said on standard error.\n",
     Dump},
    {"check", "scrtool check FILE.SCR...",
     "Lists, for each file, everything the reader would fail on (errors) or show\n"
     "less of (warnings), then the number of each. Exit status 1 on any error.\n",
     Check},
    {"view", "scrtool view FILE.SCR [--title TEXT] [--last N]",
     "Shows FILE.SCR, under any file name, in the reader's own topic list and\n"
     "scene viewer, in the colours of the Config.qlm of the current directory.\n"
     "--title: the title in the topic list's header (default: the catalogue's\n"
     "title for its file name, else the file name without extension in capitals).\n"
     "--last: the last scene of Next Act/Scene (default: the catalogue's, else the\n"
     "highest topic the topic list offers that has a text). Esc in the topic list\n"
     "ends the preview. Needs a terminal.\n",
     View},
    {"import", "scrtool import SCRIPT.fountain [-o FILE.SCR] [--width W] [--notes] [--replace]",
     "Imports the Fountain script SCRIPT as a play file: a topic for each scene (the\n"
     "parts of a scene too long for one), its title page, its characters and a topic\n"
     "for each, and the next-scene entry (docs/fountain-import.md). FILE.SCR defaults\n"
     "to SCRIPT with the extension .SCR. Prints one line: scenes, characters, topics,\n"
     "pages, characters replaced.\n"
     "--width: the viewer window's width, frame included (20 to 80; default 80).\n"
     "--notes: keeps the script's notes, in brackets and in an emphasis colour.\n"
     "--replace: writes '?' for each character code page 437 lacks, in place of\n"
     "failing.\n",
     Import},
};

void PrintUsage(std::FILE* out) {
  std::fputs("usage: ", out);
  bool first = true;
  for (const Command& c : kCommands) {
    std::fprintf(out, "%s%s\n", first ? "" : "       ", c.synopsis);
    first = false;
  }
  std::fputs("       scrtool COMMAND --help | --help | --version\n", out);
  std::fprintf(out,
               "\nThe authors' tool for the play files of playreader. The manual: man scrtool;\n"
               "the source format: %s/play-source-format.md\n",
               PLAYREADER_DOC_DIR);
}

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "scrtool: %s\n", problem);
  PrintUsage(stderr);
  return kExitUsage;
}

// A command's own usage on stderr after a problem with its arguments.
int CommandUsage(const char* name, const std::string& problem) {
  std::fprintf(stderr, "scrtool: %s\n", problem.c_str());
  for (const Command& c : kCommands)
    if (std::string_view(c.name) == name) std::fprintf(stderr, "usage: %s\n", c.synopsis);
  return kExitUsage;
}

// Reads until the end, whatever the file is; a failure to open or to read
// (a directory, say) is said on standard error.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int failure = fd < 0 ? errno : 0;
  while (failure == 0) {
    char buffer[64 * 1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  if (failure != 0)
    std::fprintf(stderr, "scrtool: cannot read %s: %s\n", path.c_str(), std::strerror(failure));
  return failure == 0;
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Splits "FILE -o OUT" in either order; false on anything else (an empty OUT too).
bool ParseInOut(const std::vector<std::string>& args, std::string& input, std::string& output) {
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "-o") {
      if (k + 1 == args.size() || args[k + 1].empty() || !output.empty()) return false;
      output = args[++k];
    } else if (input.empty() && !args[k].empty() && args[k][0] != '-') {
      input = args[k];
    } else {
      return false;
    }
  }
  return !input.empty();
}

// Each finding as "NAME: error: where: what" (or warning).
void PrintFindings(std::FILE* out, const std::string& name, const scrtool::CheckReport& report) {
  for (const scrtool::CheckFinding& f : report.findings)
    std::fprintf(out, "%s: %s\n", name.c_str(), scrtool::FormatCheckFinding(f).c_str());
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

int Build(platform::FileSystem& files, const std::vector<std::string>& args) {
  bool force = false;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a == "--force")
      force = true;
    else
      names.push_back(a);
  }
  std::string input, output;
  if (!ParseInOut(names, input, output) || output.empty())
    return CommandUsage("build", "build needs SOURCE and -o FILE.SCR");
  std::string source;
  if (!ReadWholeFile(input, source)) return kExitFailed;
  scrtool::BuiltPlay built;
  std::vector<std::string> errors;
  if (!scrtool::BuildPlayFile(source, input, built, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return kExitFailed;
  }
  for (const std::string& w : built.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  // What the source allows but the reader would fail on, or show less of,
  // under the name the file is written to; each finding with its source line.
  const std::vector<std::uint8_t>& file = built.file;
  const scrtool::CheckReport report = scrtool::CheckPlayFile(file, output);
  for (const scrtool::CheckFinding& f : report.findings)
    std::fprintf(stderr, "%s\n", scrtool::FormatBuildFinding(input, f, built.play).c_str());
  if (!report.Passed() && !force) {
    std::fprintf(stderr, "%s: %s found by the check; %s not written (--force writes it)\n",
                 input.c_str(), Count(report.ErrorCount(), "error").c_str(), output.c_str());
    return kExitFailed;
  }
  std::string error;
  if (!scrtool::WriteFileAtomically(files, output, file, error)) {
    std::fprintf(stderr, "scrtool: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

int Dump(platform::FileSystem& files, const std::vector<std::string>& args) {
  std::string input, output;
  if (!ParseInOut(args, input, output)) return CommandUsage("dump", "dump needs FILE.SCR");
  std::string file;
  if (!ReadWholeFile(input, file)) return kExitFailed;
  std::string source;
  std::vector<std::string> errors;
  const bool whole = scrtool::DumpPlayFile(AsBytes(file), source, errors);
  for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", input.c_str(), e.c_str());
  if (output.empty()) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "scrtool: cannot write the dump: %s\n", std::strerror(errno));
      return kExitFailed;
    }
  } else {
    std::string error;
    if (!scrtool::WriteFileAtomically(files, output, AsBytes(source), error)) {
      std::fprintf(stderr, "scrtool: %s\n", error.c_str());
      return kExitFailed;
    }
  }
  return whole ? kExitOk : kExitFailed;
}

int Check(platform::FileSystem&, const std::vector<std::string>& args) {
  if (args.empty()) return CommandUsage("check", "check needs FILE.SCR");
  int result = kExitOk;
  for (const std::string& path : args) {
    std::string file;
    if (!ReadWholeFile(path, file)) {
      result = kExitFailed;
      continue;
    }
    scrtool::CheckReport report = scrtool::CheckPlayFile(AsBytes(file), path);
    PrintFindings(stdout, path, report);
    const std::size_t errors = report.ErrorCount();
    std::printf("%s: %s, %s\n", path.c_str(), Count(errors, "error").c_str(),
                Count(report.findings.size() - errors, "warning").c_str());
    if (!report.Passed()) result = kExitFailed;
  }
  return result;
}

int View(platform::FileSystem& files, const std::vector<std::string>& args) {
  std::string path;
  std::optional<std::string> title;
  std::optional<std::uint16_t> last;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if ((a == "--title" || a == "--last") && k + 1 < args.size()) {
      const std::string& value = args[++k];
      if (a == "--title") {
        title = app::TitleInCp437(value);
        if (!title)
          return CommandUsage("view", "--title has a character without a code page 437 form");
        continue;
      }
      const bool digits = !value.empty() && value.size() <= 5 &&
                          value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoul(value) > 0xFFFF)
        return CommandUsage("view", "--last needs a topic number from 0 to 65535");
      last = static_cast<std::uint16_t>(std::stoul(value));
    } else if (path.empty() && !a.empty() && a[0] != '-') {
      path = a;
    } else {
      return CommandUsage("view", "view needs FILE.SCR, and --title and --last a value each");
    }
  }
  if (path.empty()) return CommandUsage("view", "view needs FILE.SCR");
  std::string file;
  if (!ReadWholeFile(path, file)) return kExitFailed;

  const std::string shownTitle = title ? *title : scrtool::PreviewTitle(path);
  const std::uint16_t lastScene = last ? *last : scrtool::PreviewLastScene(path, AsBytes(file));

  std::string error;
  std::unique_ptr<platform::Console> console = platform::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "scrtool: view: %s\n", error.c_str());
    return kExitNotATerminal;
  }
  app::RunPlayByName(*console, files, {path, app::CatalogueHeader(shownTitle), lastScene});
}

int Import(platform::FileSystem& files, const std::vector<std::string>& args) {
  std::string input, output;
  scrtool::ImportOptions options;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--notes") {
      options.keepNotes = true;
    } else if (a == "--replace") {
      options.replaceMissing = true;
    } else if (a == "--width" || a == "-o") {
      if (k + 1 == args.size() || args[k + 1].empty())
        return CommandUsage("import", a + " needs a value");
      const std::string& value = args[++k];
      if (a == "-o") {
        if (!output.empty()) return CommandUsage("import", "-o is given twice");
        output = value;
        continue;
      }
      const std::optional<unsigned> width = scrtool::ParseNumber(value);
      if (!width || *width < scrtool::kMinImportWidth || *width > scrtool::kMaxImportWidth)
        return CommandUsage("import", "--width needs a number from " +
                                          std::to_string(scrtool::kMinImportWidth) + " to " +
                                          std::to_string(scrtool::kMaxImportWidth));
      options.windowWidth = static_cast<int>(*width);
    } else if (input.empty() && !a.empty() && a[0] != '-') {
      input = a;
    } else {
      return CommandUsage("import", "unknown argument '" + a + "'");
    }
  }
  if (input.empty()) return CommandUsage("import", "import needs SCRIPT.fountain");
  if (output.empty()) output = scrtool::DefaultImportOutput(input);
  std::string script;
  if (!ReadWholeFile(input, script)) return kExitFailed;
  std::vector<std::uint8_t> file;
  std::vector<std::string> errors;
  scrtool::ImportSummary summary;
  if (!scrtool::ImportFountainFile(script, input, options, file, summary, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "scrtool: %s\n", e.c_str());
    return kExitFailed;
  }
  // The import makes only files the reader reads whole; an error here is
  // the importer's fault, and the file is not written. Its warnings (names
  // the topic list cuts, a name outside the catalogue) are by design.
  const scrtool::CheckReport report = scrtool::CheckPlayFile(file, output);
  if (!report.Passed()) {
    PrintFindings(stderr, output, report);
    std::fprintf(stderr, "scrtool: %s: the imported play fails its check; nothing written\n",
                 input.c_str());
    return kExitFailed;
  }
  std::string error;
  if (!scrtool::WriteFileAtomically(files, output, file, error)) {
    std::fprintf(stderr, "scrtool: %s\n", error.c_str());
    return kExitFailed;
  }
  std::printf("%s: %s\n", output.c_str(), scrtool::FormatImportSummary(summary).c_str());
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  const std::string_view command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (argc == 2 && (command == "-h" || command == "--help" || command == "help")) {
    PrintUsage(stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }
  if (argc == 2 && command == "--version") {
    std::printf("scrtool %s\n", PLAYREADER_VERSION);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
      std::printf("usage: %s\n\n%s", c.synopsis, c.help);
      return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
    }
    platform::PosixFileSystem files;
    return c.run(files, args);
  }
  return Usage(("unknown command '" + std::string(command) + "'").c_str());
}
