// scrtool: builds play files from their sources, dumps them back to source,
// checks them, shows them in the reader's own screens, and writes and
// searches their text from the shell (docs/scrtool.1).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/installed_plays.h"
#include "app/play_by_name.h"
#include "app/program.h"
#include "build_config.h"
#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/read_status.h"
#include "format/text_search.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/glyph_encoding.h"
#include "platform/option_parser.h"
#include "platform/pending_replacement.h"
#include "platform/posix_file_system.h"
#include "platform/program_location.h"
#include "platform/shown_name.h"
#include "platform/terminal_console.h"
#include "platform/typed_text.h"
#include "platform/whole_file.h"
#include "tools/fountain/fountain_import.h"
#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_file_checker.h"
#include "tools/scr_file/shown_text.h"
#include "tools/scr_file/speech_counts.h"
#include "tools/scrtool/play_preview.h"
#include "tools/source/play_file_builder.h"
#include "tools/source/play_file_dumper.h"
#include "tools/source/play_source_format.h"

namespace {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // build errors, a damaged file for dump, errors found by check
constexpr int kExitUsage = 2;
// search exits as grep does: 0 with a hit, 1 with none, 2 on an error.
constexpr int kExitNoHit = 1;
// The same value as kExitUsage, so a usage error in search, which leaves through CommandUsage,
// also ends with search's error status.
constexpr int kExitSearchError = 2;
constexpr int kExitNotATerminal = 64;  // view: not started on a terminal, as the reader

// The most each command reads of a file. A play file: the longest the format
// can describe. A play source or a Fountain script: 64 MiB, some hundreds of
// times the longest play written for the stage, and few enough bytes for the
// build's and the import's work on them to stay within memory.
constexpr platform::SizeLimit kPlayFileLimit = {format::kLongestPlayFile, "the longest play file"};
constexpr platform::SizeLimit kSourceLimit = {64u << 20, "the longest source scrtool reads"};
constexpr platform::SizeLimit kScriptLimit = {64u << 20, "the longest script scrtool reads"};

// A name or path in a message (platform/shown_name.h).
std::string Shown(std::string_view name) { return platform::ShownName(name); }

// One row of the command table. RunScrtool matches `name` and calls `run` with the words after it;
// PrintUsage lists the synopses. `help` must end with its own line end, as none is added when it
// is printed.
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
int Text(platform::FileSystem& files, const std::vector<std::string>& args);
int Search(platform::FileSystem& files, const std::vector<std::string>& args);
int Speeches(platform::FileSystem& files, const std::vector<std::string>& args);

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
     "pages, characters replaced, and any letters written without their accents (a\n"
     "letter with an accent code page 437 lacks is written as its base letter).\n"
     "--width: the viewer window's width, frame included (20 to 80; default 80).\n"
     "--notes: keeps the script's notes, in brackets and in an emphasis colour.\n"
     "--replace: writes '?' for each character without a code page 437 form, in\n"
     "place of failing.\n",
     Import},
    {"text", "scrtool text FILE.SCR [TOPIC...]",
     "Writes the text of the topics as the reader shows it, each after a line with\n"
     "its number and name: every topic that has a text, or those named by number\n"
     "(1 to the number of topics) or by name, letter case aside: a whole name, or\n"
     "the first whole words of one (I.1 names \"I.1 Quay\", not \"I.10 Dock\";\n"
     "a start that several names share lists them, exit status 2). Each shown line\n"
     "ends with a line end; a page break is a line holding a form feed, and so is\n"
     "the gap between two topics. In UTF-8, or in the reader's ASCII forms where\n"
     "the locale's character set is not UTF-8.\n",
     Text},
    {"search", "scrtool search [-c | --hits] TEXT FILE.SCR...",
     "Prints each shown line that holds a hit of TEXT (UTF-8) once, as\n"
     "FILE:TOPIC NAME:PAGE:LINE: followed by that whole line, PAGE and LINE where\n"
     "its first hit begins. Letter case is ignored; a letter typed without an\n"
     "accent finds it with any accent, one typed with an accent that one only;\n"
     "codes are not there, and a line end or a run of blanks is one blank. -c\n"
     "prints the number of those lines of each file as FILE:COUNT instead;\n"
     "--hits prints one such row for each hit, a line with two hits twice.\n"
     "-- ends the options. A character that no play can hold is an error. Exit\n"
     "status 0 with a hit, 1 with none, 2 on an error.\n",
     Search},
    {"speeches", "scrtool speeches FILE.SCR [--tsv]",
     "Lists the characters who speak in FILE.SCR, most speeches first: each one's\n"
     "name, speeches, words spoken and topics spoken in. The speeches are read from\n"
     "the layout of each text, a stage play's or an imported screenplay's\n"
     "(scrtool(1) says how). Then the estimated playing time of each scene (a topic\n"
     "with speeches) and of the play, in minutes: the words spoken at 140 a minute,\n"
     "all other words but the cues at 200. --tsv writes the four fields of each\n"
     "character tab-separated under the header line, and nothing else. In UTF-8,\n"
     "or in the reader's ASCII forms where the locale's character set is not UTF-8.\n",
     Speeches},
};

// Goes to standard output when help was asked for and to standard error when the command is
// missing, so the stream is the caller's choice.
void PrintUsage(std::FILE* out) {
  std::fputs("usage: ", out);
  bool first = true;
  for (const Command& c : kCommands) {
    // Synopses after the first are indented by seven blanks, the width of "usage: ", so that they
    // line up.
    std::fprintf(out, "%s%s\n", first ? "" : "       ", c.synopsis);
    first = false;
  }
  std::fputs("       scrtool COMMAND --help | --help | --version\n", out);
  std::fputs("\nThe authors' tool for the play files of playreader.\n", out);
  // This copy's manual and documents, where it has them.
  const app::DataFolders& folders = app::ThisCopysFolders();
  // The two folders are tested separately: a copy may have its manual page but no documents, or
  // the other way round.
  if (folders.toolPage.empty())
    std::fputs("Manual: man scrtool\n", out);
  else
    std::fprintf(out, "Manual: man scrtool, or man -l %s\n", Shown(folders.toolPage).c_str());
  if (!folders.docs.empty())
    std::fprintf(out, "The source format: %s/play-source-format.md\n", Shown(folders.docs).c_str());
}

// A null `problem` prints the usage text alone.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "scrtool: %s\n", problem);
  PrintUsage(stderr);
  return kExitUsage;
}

// A fault in a command's arguments: one line naming it, and where to read more.
int CommandUsage(const char* name, const std::string& problem) {
  std::fprintf(stderr, "scrtool: %s: %s\nTry 'scrtool %s --help' for more information.\n", name,
               problem.c_str(), name);
  return kExitUsage;
}

// Gives a row in every case, so it suits names known to be in the table, as the commands' own are.
// A word typed by the user is looked up in RunScrtool instead, which can say that it is unknown.
const Command& CommandNamed(std::string_view name) {
  for (const Command& c : kCommands)
    if (name == c.name) return c;
  return kCommands[0];
}

// Kept apart from the commands' own rules and added by ReadCommandLine, so that no command has to
// list it or handle it.
constexpr platform::OptionRule kHelpOption = {"help", 'h', false};

// Reads a command's words by `rules` (--help added). Gives the exit code
// when the command is not to run: its help printed, or a usage error.
std::optional<int> ReadCommandLine(const char* name, const std::vector<std::string>& args,
                                   std::vector<platform::OptionRule> rules,
                                   platform::ParsedOptions& parsed) {
  // `rules` is this function's own copy, so adding to it leaves the caller's list alone.
  rules.push_back(kHelpOption);
  std::string error;
  if (!platform::ParseOptions(args, rules, parsed, error)) return CommandUsage(name, error);
  // Help is looked at before operands and values are checked, so "scrtool build --help" works
  // without a SOURCE. An option that cannot be parsed is still reported first.
  if (parsed.Has("help")) {
    const Command& c = CommandNamed(name);
    std::printf("usage: %s\n\n%s", c.synopsis, c.help);
    // Output is buffered, so a failure to write the help may show only at this flush.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }
  // Options with a value may stand once and not with an empty value. Dump and Import rely on this
  // when they take an empty output name to mean that -o was not given.
  for (const platform::OptionRule& rule : rules) {
    if (!rule.takesValue) continue;
    if (parsed.Count(rule.name) > 1)
      return CommandUsage(name, std::string("option '--") + rule.name + "' given twice");
    // An option that was not given holds no value and compares unequal to "", so it passes.
    if (parsed.Value(rule.name) == "")
      return CommandUsage(name, std::string("option '--") + rule.name + "' needs a value");
  }
  // No exit code means that the command goes on with `parsed` filled in.
  return std::nullopt;
}

// The one operand a command takes (`what` names it in a message).
std::optional<int> OneOperand(const char* name, const platform::ParsedOptions& parsed,
                              const char* what) {
  // Tested in this order so that operands[0] and operands[1] exist by the time they are used.
  if (parsed.operands.empty()) return CommandUsage(name, std::string("no ") + what + " given");
  if (parsed.operands.size() > 1)
    return CommandUsage(name, std::string("one ") + what + " at a time: '" +
                                  Shown(parsed.operands[0]) + "' and '" +
                                  Shown(parsed.operands[1]) + "'");
  // An empty word, as an unset shell variable in quotes gives, is stopped here before it is used
  // as a path.
  if (parsed.operands[0].empty()) return CommandUsage(name, std::string("an empty ") + what);
  return std::nullopt;
}

// Reads the file whole through the file service's rules: a regular file
// only, opened without blocking, and no longer than `limit`. A refusal or a
// failure is said on standard error with its reason.
bool ReadWholeFile(const platform::FileSystem& files, const std::string& path,
                   platform::SizeLimit limit, std::string& bytes) {
  // The message is printed here, so callers only choose what follows: the commands for one file
  // end, while Check and Search go on to the next file.
  const platform::Status status = platform::ReadWholeFile(files, path, limit, bytes);
  if (!status.Ok())
    std::fprintf(stderr, "scrtool: cannot read %s: %s\n", Shown(path).c_str(),
                 status.reason.c_str());
  return status.Ok();
}

// A view, not a copy: the string must outlive it and stay unchanged while it is in use.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Whether `output` is the file `input` was read from, found as its write
// would find it (the letter-case rule, through links; a hard link is the
// same file): said on stderr, as writing it would lose the input.
bool OutputIsInput(const platform::FileSystem& files, const std::string& input,
                   const std::string& output) {
  if (!platform::SameFile(files, output, input)) return false;
  std::fprintf(stderr, "scrtool: %s: is the input %s; name another output with -o\n",
               Shown(output).c_str(), Shown(input).c_str());
  return true;
}

// Writes a command's output file through the replacement-file service; a
// failure is said on stderr, and the old file stays. `beforeCommit` as
// WriteFileAtomically takes it: a step that says its own failure.
bool WriteOutput(platform::FileSystem& files, const std::string& path,
                 std::span<const std::uint8_t> bytes,
                 const std::function<bool()>& beforeCommit = {}) {
  std::string error;
  if (scrtool::WriteFileAtomically(files, path, bytes, error, beforeCommit)) return true;
  if (!error.empty()) std::fprintf(stderr, "scrtool: %s\n", error.c_str());
  return false;
}

// True means that the stream took the bytes, not that they reached the file; FlushOut settles
// that. The length is passed on, so a zero byte in the text does not end it.
bool WriteOut(const std::string& s) {
  return std::fwrite(s.data(), 1, s.size(), stdout) == s.size();
}

// A failed write is seen at the flush: the stream keeps its error. `what`
// names the output in the message.
bool FlushOut(const char* what = "the output") {
  // Both tests are needed: a write that failed earlier leaves the stream's error mark set even
  // when this last flush has nothing left to fail on.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "scrtool: cannot write %s: %s\n", what, std::strerror(errno));
  return false;
}

// Each finding as "NAME: error: where: what" (or warning).
void PrintFindings(std::FILE* out, const std::string& name, const scrtool::CheckReport& report) {
  // The caller chooses the stream: for check the findings are the output itself, for import they
  // are an error message.
  for (const scrtool::CheckFinding& f : report.findings)
    std::fprintf(out, "%s: %s\n", Shown(name).c_str(), scrtool::FormatCheckFinding(f).c_str());
}

// Each diagnostic on a line of its own, after `prefix` ("scrtool: " or
// nothing).
void PrintDiagnostics(std::FILE* out, const char* prefix,
                      const std::vector<scrtool::Diagnostic>& diagnostics) {
  for (const scrtool::Diagnostic& d : diagnostics)
    std::fprintf(out, "%s%s\n", prefix, scrtool::FormatDiagnostic(d).c_str());
}

// "1 error", but "0 errors" and "2 errors"; `what` must be a noun that takes a plain s.
std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

int Build(platform::FileSystem& files, const std::vector<std::string>& args) {
  platform::ParsedOptions parsed;
  if (auto done =
          ReadCommandLine("build", args, {{"output", 'o', true}, {"force", 0, false}}, parsed))
    return *done;
  if (auto done = OneOperand("build", parsed, "SOURCE")) return *done;
  if (!parsed.Has("output")) return CommandUsage("build", "no -o FILE.SCR given");
  const std::string input = parsed.operands[0];
  const std::string output = *parsed.Value("output");
  const bool force = parsed.Has("force");
  std::string source;
  if (!ReadWholeFile(files, input, kSourceLimit, source)) return kExitFailed;
  if (OutputIsInput(files, input, output)) return kExitFailed;
  scrtool::BuiltPlay built;
  std::vector<scrtool::Diagnostic> errors;
  if (!scrtool::BuildPlayFile(source, input, built, errors)) {
    PrintDiagnostics(stderr, "", errors);
    return kExitFailed;
  }
  PrintDiagnostics(stderr, "", built.warnings);
  // What the source allows but the reader would fail on, or show less of,
  // under the name the file is written to; each finding with its source line.
  const std::vector<std::uint8_t>& file = built.file;
  const scrtool::CheckReport report = scrtool::CheckPlayFile(file, output);
  for (const scrtool::CheckFinding& f : report.findings)
    std::fprintf(stderr, "%s\n", scrtool::FormatBuildFinding(input, f, built.play).c_str());
  if (!report.Passed() && !force) {
    std::fprintf(stderr, "%s: %s found by the check; %s not written (--force writes it)\n",
                 Shown(input).c_str(), Count(report.ErrorCount(), "error").c_str(),
                 Shown(output).c_str());
    return kExitFailed;
  }
  if (!WriteOutput(files, output, file)) return kExitFailed;
  return kExitOk;
}

int Dump(platform::FileSystem& files, const std::vector<std::string>& args) {
  platform::ParsedOptions parsed;
  if (auto done = ReadCommandLine("dump", args, {{"output", 'o', true}}, parsed)) return *done;
  if (auto done = OneOperand("dump", parsed, "FILE.SCR")) return *done;
  const std::string input = parsed.operands[0];
  const std::string output = parsed.Value("output").value_or("");
  std::string file;
  if (!ReadWholeFile(files, input, kPlayFileLimit, file)) return kExitFailed;
  if (!output.empty() && OutputIsInput(files, input, output)) return kExitFailed;
  std::string source;
  std::vector<std::string> errors;
  const bool whole = scrtool::DumpPlayFile(AsBytes(file), source, errors);
  for (const std::string& e : errors)
    std::fprintf(stderr, "%s: %s\n", Shown(input).c_str(), e.c_str());
  if (output.empty()) {
    WriteOut(source);  // a failed write is seen by the flush
    if (!FlushOut("the dump")) return kExitFailed;
  } else if (!WriteOutput(files, output, AsBytes(source))) {
    return kExitFailed;
  }
  return whole ? kExitOk : kExitFailed;
}

// Each file is judged by itself, and the status covers them all: one bad file makes it 1, and
// later good ones do not set it back.
int Check(platform::FileSystem& files, const std::vector<std::string>& args) {
  platform::ParsedOptions parsed;
  if (auto done = ReadCommandLine("check", args, {}, parsed)) return *done;
  if (parsed.operands.empty()) return CommandUsage("check", "no FILE.SCR given");
  int result = kExitOk;
  for (const std::string& path : parsed.operands) {
    std::string file;
    if (!ReadWholeFile(files, path, kPlayFileLimit, file)) {
      // A file that cannot be read gets no count line, only the message on standard error.
      result = kExitFailed;
      continue;
    }
    scrtool::CheckReport report = scrtool::CheckPlayFile(AsBytes(file), path);
    PrintFindings(stdout, path, report);
    // Findings that are not errors are warnings, so five findings with two errors print as "2
    // errors, 3 warnings".
    const std::size_t errors = report.ErrorCount();
    std::printf("%s: %s, %s\n", Shown(path).c_str(), Count(errors, "error").c_str(),
                Count(report.findings.size() - errors, "warning").c_str());
    if (!report.Passed()) result = kExitFailed;
  }
  return result;
}

int View(platform::FileSystem& files, const std::vector<std::string>& args) {
  platform::ParsedOptions parsed;
  if (auto done = ReadCommandLine("view", args, {{"title", 0, true}, {"last", 0, true}}, parsed))
    return *done;
  if (auto done = OneOperand("view", parsed, "FILE.SCR")) return *done;
  const std::string path = parsed.operands[0];
  std::optional<std::string> title;
  std::optional<std::uint16_t> last;
  if (const std::optional<std::string> value = parsed.Value("title")) {
    // Converted at once, so a title that code page 437 cannot hold is a usage error before the
    // file is read.
    title = app::TitleInCp437(*value);
    if (!title) return CommandUsage("view", "--title has a character without a code page 437 form");
  }
  if (const std::optional<std::string> value = parsed.Value("last")) {
    const std::optional<unsigned> n = scrtool::ParseNumber(*value);
    // The bound keeps the cast below exact: 70000 would otherwise become topic 4464.
    if (!n || *n > 0xFFFF)
      return CommandUsage("view", "--last needs a topic number from 0 to 65535");
    last = static_cast<std::uint16_t>(*n);
  }
  std::string file;
  if (!ReadWholeFile(files, path, kPlayFileLimit, file)) return kExitFailed;

  // What was given on the command line wins over what is worked out from the path and the file.
  // The test is for presence, so "--last 0" is kept as 0.
  const std::string shownTitle = title ? *title : scrtool::PreviewTitle(path);
  const std::uint16_t lastScene = last ? *last : scrtool::PreviewLastScene(path, AsBytes(file));

  std::string error;
  // Opened only after the options and the file have passed, so that a wrong option or an
  // unreadable file is reported without a terminal being needed.
  std::unique_ptr<platform::Console> console = platform::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "scrtool: view: %s\n", error.c_str());
    return kExitNotATerminal;
  }
  app::RunPlayByName(*console, files, {path, app::CatalogueHeader(shownTitle), lastScene});
}

int Import(platform::FileSystem& files, const std::vector<std::string>& args) {
  platform::ParsedOptions parsed;
  if (auto done = ReadCommandLine(
          "import", args,
          {{"output", 'o', true}, {"width", 0, true}, {"notes", 0, false}, {"replace", 0, false}},
          parsed))
    return *done;
  if (auto done = OneOperand("import", parsed, "SCRIPT")) return *done;
  const std::string input = parsed.operands[0];
  std::string output = parsed.Value("output").value_or("");
  scrtool::ImportOptions options;
  options.keepNotes = parsed.Has("notes");
  options.replaceMissing = parsed.Has("replace");
  if (const std::optional<std::string> value = parsed.Value("width")) {
    const std::optional<unsigned> width = scrtool::ParseNumber(*value);
    if (!width || *width < scrtool::kMinImportWidth || *width > scrtool::kMaxImportWidth)
      return CommandUsage("import", "--width needs a number from " +
                                        std::to_string(scrtool::kMinImportWidth) + " to " +
                                        std::to_string(scrtool::kMaxImportWidth));
    options.windowWidth = static_cast<int>(*width);
  }
  if (output.empty()) output = scrtool::DefaultImportOutput(input);
  std::string script;
  if (!ReadWholeFile(files, input, kScriptLimit, script)) return kExitFailed;
  if (OutputIsInput(files, input, output)) return kExitFailed;
  std::vector<std::uint8_t> file;
  std::vector<scrtool::Diagnostic> errors;
  scrtool::ImportSummary summary;
  if (!scrtool::ImportFountainFile(script, input, options, file, summary, errors)) {
    PrintDiagnostics(stderr, "scrtool: ", errors);
    return kExitFailed;
  }
  // The import makes only files the reader reads whole, and so passes the
  // check by how it is made (its tests and its fuzz target check every file
  // it makes): the file is not read back here.
  // The summary is written once the new file is whole on the disk, and the
  // file takes its name only after the summary could be written: either
  // both are there, or the old file is as it was (exit 1, nothing written).
  const std::string line = Shown(output) + ": " + scrtool::FormatImportSummary(summary) + "\n";
  const bool written = WriteOutput(files, output, file, [&line] {
    WriteOut(line);  // a failed write is seen by the flush
    return FlushOut("to standard output");
  });
  return written ? kExitOk : kExitFailed;
}

// The play file of `path` for text and search: false, said on standard
// error, for bytes that are not one.
bool IsPlayFile(const std::string& path, const platform::Status& headerStatus) {
  if (headerStatus.Ok()) return true;
  std::fprintf(stderr, "scrtool: %s: not a play file (%s)\n", Shown(path).c_str(),
               headerStatus.code == format::kShortHeader ? "shorter than a header"
                                                         : "it does not begin with TPH2");
  return false;
}

// The topics a TOPIC of the command line names (scrtool::TopicsNamed); nothing,
// said on standard error, for none, or for a start that several names share,
// which are listed (number and name, a line each) to choose from.
std::optional<std::vector<std::uint16_t>> NamedOnCommandLine(const format::PlayFileView& view,
                                                             const std::string& path,
                                                             const std::string& arg) {
  const std::optional<std::string> name = platform::Utf8ToCp437(arg);
  const scrtool::NamedTopics named =
      name ? scrtool::TopicsNamed(view, *name) : scrtool::NamedTopics{};
  if (!named.topics.empty()) return named.topics;
  if (named.candidates.empty()) {
    std::fprintf(stderr, "scrtool: %s: no topic '%s'\n", Shown(path).c_str(), Shown(arg).c_str());
    return std::nullopt;
  }
  std::string said = "scrtool: " + Shown(path) + ": '" + Shown(arg) + "' begins the names of " +
                     std::to_string(named.candidates.size()) + " topics:\n";
  const bool utf8 = platform::LocaleIsUtf8();
  for (const std::uint16_t t : named.candidates)
    said +=
        scrtool::ForOutput(std::to_string(t) + " " + scrtool::TopicNameOf(view, t), utf8) + "\n";
  std::fputs(said.c_str(), stderr);
  return std::nullopt;
}

int Text(platform::FileSystem& files, const std::vector<std::string>& words) {
  platform::ParsedOptions parsed;
  if (auto done = ReadCommandLine("text", words, {}, parsed)) return *done;
  if (parsed.operands.empty() || parsed.operands[0].empty())
    return CommandUsage("text", "no FILE.SCR given");
  const std::vector<std::string>& args = parsed.operands;
  const std::string& path = args[0];
  std::string file;
  if (!ReadWholeFile(files, path, kPlayFileLimit, file)) return kExitFailed;
  const format::PlayFileView view(AsBytes(file));
  if (!IsPlayFile(path, view.Status())) return kExitFailed;

  int result = kExitOk;
  std::vector<std::uint16_t> topics;
  if (args.size() == 1) {
    for (unsigned t = 1; t <= view.Header().topicCount; ++t) {
      const auto entry = view.IndexEntry(static_cast<std::uint16_t>(t));
      if (entry && entry->HasText()) topics.push_back(static_cast<std::uint16_t>(t));
    }
  }
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::optional<std::vector<std::uint16_t>> named = NamedOnCommandLine(view, path, args[k]);
    if (named)
      topics.insert(topics.end(), named->begin(), named->end());
    else
      result = kExitUsage;
  }

  const bool utf8 = platform::LocaleIsUtf8();
  bool first = true;
  for (const std::uint16_t t : topics) {
    const std::optional<std::vector<std::uint8_t>> text = scrtool::LoadShownText(view, t);
    if (!text) {
      const auto entry = view.IndexEntry(t);
      std::fprintf(stderr, "scrtool: %s: topic %u %s\n", Shown(path).c_str(), unsigned{t},
                   entry && entry->HasText()
                       ? "has a text the reader cannot load (scrtool check says why)"
                       : "has no text");
      if (result == kExitOk) result = kExitFailed;
      continue;
    }
    std::string out = first ? "" : "\f\n";
    first = false;
    out += scrtool::ForOutput(std::to_string(t) + " " + scrtool::TopicNameOf(view, t), utf8) + "\n";
    out += scrtool::PagesAsText(scrtool::ShownPages(*text, view.Header().windowWidth), utf8);
    if (!WriteOut(out)) break;
  }
  return FlushOut() ? result : kExitFailed;
}

int Search(platform::FileSystem& files, const std::vector<std::string>& words) {
  platform::ParsedOptions parsed;
  if (auto done =
          ReadCommandLine("search", words, {{"count", 'c', false}, {"hits", 0, false}}, parsed))
    return *done;
  const bool countOnly = parsed.Has("count");
  if (countOnly && parsed.Has("hits")) return CommandUsage("search", "-c and --hits together");
  const scrtool::SearchOutput output = countOnly            ? scrtool::SearchOutput::kLineCount
                                       : parsed.Has("hits") ? scrtool::SearchOutput::kEveryHit
                                                            : scrtool::SearchOutput::kEachLine;
  const std::vector<std::string>& args = parsed.operands;
  std::size_t k = 0;
  if (args.size() < 2) return CommandUsage("search", "no TEXT and FILE.SCR given");
  const platform::TypedText typed = platform::TypedTextForm(args[k]);
  if (typed.malformed) return CommandUsage("search", "TEXT is not UTF-8");
  if (typed.withoutForm != 0) {
    std::fprintf(
        stderr, "scrtool: search: %s\n",
        platform::NotInAlphabetMessage(typed.withoutForm, platform::LocaleIsUtf8()).c_str());
    return kExitSearchError;
  }
  const format::SearchPattern pattern(typed.cp437);
  if (pattern.Empty()) return CommandUsage("search", "TEXT has no character to find");

  const bool utf8 = platform::LocaleIsUtf8();
  bool hit = false;
  bool error = false;
  for (++k; k < args.size(); ++k) {
    const std::string& path = args[k];
    std::string file;
    if (!ReadWholeFile(files, path, kPlayFileLimit, file)) {
      error = true;
      continue;
    }
    const scrtool::PlaySearch found = scrtool::SearchPlayFile(AsBytes(file), pattern, output);
    if (!IsPlayFile(path, found.headerStatus)) {
      error = true;
      continue;
    }
    hit = hit || !found.hits.empty() || found.lines > 0;
    const std::string shownPath = Shown(path);
    std::string out;
    if (countOnly) {
      out = shownPath + ":" + std::to_string(found.lines) + "\n";
    } else {
      for (const scrtool::ShownHit& h : found.hits)
        out += shownPath + ":" + std::to_string(h.topic) + " " + scrtool::ForOutput(h.name, utf8) +
               ":" + std::to_string(h.page) + ":" + std::to_string(h.line) + ": " +
               scrtool::ForOutput(h.shownLine, utf8) + "\n";
    }
    WriteOut(out);
  }
  if (!FlushOut()) error = true;
  return error ? kExitSearchError : hit ? kExitOk : kExitNoHit;
}

// The characters' lines of `speeches`, their fields in columns.
std::string SpeakerLines(const std::vector<scrtool::SpeakerCount>& speakers, bool utf8) {
  std::size_t width = 0;
  for (const scrtool::SpeakerCount& s : speakers) width = std::max(width, s.name.size());
  std::string out;
  for (const scrtool::SpeakerCount& s : speakers) {
    char fields[96];
    std::snprintf(fields, sizeof fields, "%6zu %-8s %6zu %-5s %4zu %s\n", s.speeches,
                  s.speeches == 1 ? "speech" : "speeches", s.words, s.words == 1 ? "word" : "words",
                  s.topics, s.topics == 1 ? "topic" : "topics");
    out += scrtool::ForOutput(s.name, utf8) + std::string(width - s.name.size(), ' ') + fields;
  }
  return out;
}

// The playing time of each scene and of the play.
std::string PlayingTimes(const format::PlayFileView& view,
                         const std::vector<scrtool::SceneCount>& scenes, bool utf8) {
  char line[64];
  std::snprintf(line, sizeof line, "\nPlaying time (%d words spoken, %d read a minute):\n",
                scrtool::kSpokenWordsPerMinute, scrtool::kReadWordsPerMinute);
  std::string out = line;
  double total = 0;
  for (const scrtool::SceneCount& scene : scenes) {
    const double minutes = scrtool::PlayingMinutes(scene);
    total += minutes;
    std::snprintf(line, sizeof line, "%7.1f  ", minutes);
    out += line +
           scrtool::ForOutput(
               std::to_string(scene.topic) + " " + scrtool::TopicNameOf(view, scene.topic), utf8) +
           "\n";
  }
  std::snprintf(line, sizeof line, "%7.1f  the play\n", total);
  return out + line;
}

int Speeches(platform::FileSystem& files, const std::vector<std::string>& words) {
  platform::ParsedOptions parsed;
  if (auto done = ReadCommandLine("speeches", words, {{"tsv", 0, false}}, parsed)) return *done;
  if (parsed.operands.empty() || parsed.operands[0].empty())
    return CommandUsage("speeches", "no FILE.SCR given");
  if (parsed.operands.size() > 1) return CommandUsage("speeches", "one FILE.SCR only");
  const std::string& path = parsed.operands[0];
  std::string file;
  if (!ReadWholeFile(files, path, kPlayFileLimit, file)) return kExitFailed;
  const format::PlayFileView view(AsBytes(file));
  if (!IsPlayFile(path, view.Status())) return kExitFailed;

  const scrtool::PlaySpeechCounts counts = scrtool::CountPlaySpeeches(view);
  for (const std::uint16_t t : counts.unloadable)
    std::fprintf(stderr,
                 "scrtool: %s: topic %u has a text the reader cannot load (scrtool check says "
                 "why)\n",
                 Shown(path).c_str(), unsigned{t});
  const bool utf8 = platform::LocaleIsUtf8();
  std::string out;
  if (parsed.Has("tsv")) {
    out = "character\tspeeches\twords\ttopics\n";
    for (const scrtool::SpeakerCount& s : counts.speakers)
      out += scrtool::ForOutput(s.name, utf8) + "\t" + std::to_string(s.speeches) + "\t" +
             std::to_string(s.words) + "\t" + std::to_string(s.topics) + "\n";
  } else {
    out = SpeakerLines(counts.speakers, utf8) + PlayingTimes(view, counts.scenes, utf8);
  }
  WriteOut(out);
  if (!FlushOut()) return kExitFailed;
  return counts.unloadable.empty() ? kExitOk : kExitFailed;
}

int RunScrtool(int argc, char** argv) {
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
    // A signal that ends the program leaves no new file of a write behind;
    // a file size limit fails the write (SIGXFSZ ignored), as a full disk does.
    platform::RemoveReplacementOnEndingSignals();
    platform::PosixFileSystem files;
    return c.run(files, args);
  }
  std::fprintf(stderr,
               "scrtool: unknown command '%s'\nTry 'scrtool --help' for more information.\n",
               Shown(command).c_str());
  return kExitUsage;
}

}  // namespace

// Every failure is a status within the commands; a C++ exception reaching
// here (memory short inside the library's containers, say) still ends the
// program with its message and status 1, not with an abort.
int main(int argc, char** argv) {
  if (argc > 0) platform::RememberProgramName(argv[0]);
  try {
    return RunScrtool(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("scrtool: not enough memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scrtool: stopped by an internal error: %s\n", e.what());
  } catch (...) {
    std::fputs("scrtool: stopped by an internal error\n", stderr);
  }
  return kExitFailed;
}
