// The command lines of playreader and scrtool, run without a terminal
// (standard input from /dev/null, output to pipes): what each argument list
// writes on standard output and standard error, and its exit code. Then
// scrtool build on a source that the check finds errors in, and scrtool's
// writes: never over the input, and nothing left behind by a failed write,
// a file size limit or a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kReader = PLAYREADER_PATH;
const std::string kScrtool = SCRTOOL_PATH;
const std::string kNotATerminal = "standard input and output must be a terminal\n";

struct Result {
  int exitCode;
  std::string out, err;
};
Result RunTool(const std::vector<std::string>& argv) {
  Result r;
  r.exitCode = RunCommand(argv, r.out, r.err);
  return r;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

struct CommandCase {
  std::vector<std::string> argv;
  int exitCode;
  // The output begins with this; "" means the stream stays empty.
  std::string stdoutStart;
  std::string stderrStart;
};

// Runs the case's command; its exit code and the starts of its two streams.
void ExpectCase(const CommandCase& c) {
  std::string shown;
  for (const std::string& a : c.argv) shown += "'" + a + "' ";
  SCOPED_TRACE(shown);
  const Result r = RunTool(c.argv);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  if (c.stdoutStart.empty())
    EXPECT_EQ(r.out, "");
  else
    EXPECT_TRUE(StartsWith(r.out, c.stdoutStart)) << r.out;
  if (c.stderrStart.empty())
    EXPECT_EQ(r.err, "");
  else
    EXPECT_TRUE(StartsWith(r.err, c.stderrStart)) << r.err;
}

TEST(CommandLine, ArgumentsGiveTheirOutputAndExitCode) {
  const std::string version = PLAYREADER_VERSION;
  const CommandCase kCases[] = {
      {{kReader}, 64, "", "playreader: " + kNotATerminal},
      {{kReader, "--help"}, 0, "usage: playreader [--help | --version]\n", ""},
      {{kReader, "-h"}, 0, "usage: playreader [--help | --version]\n", ""},
      {{kReader, "--version"}, 0, "playreader " + version + "\n", ""},
      {{kReader, "--bogus"},
       2,
       "",
       "playreader: unknown option '--bogus'\nTry 'playreader --help' for more information.\n"},
      // A play file by name needs the terminal as the main menu does.
      {{kReader, "LANTERN.SCR"}, 64, "", "playreader: " + kNotATerminal},
      {{kReader, "A.SCR", "--title", "T", "--last", "9"}, 64, "", "playreader: " + kNotATerminal},
      {{kReader, "--help", "extra"}, 2, "", "playreader: --help takes no other argument\nTry"},
      {{kReader, "A.SCR", "B.SCR"}, 2, "", "playreader: one play file at a time: 'A.SCR' and"},
      {{kReader, "A.SCR", "--last", "0"}, 2, "", "playreader: --last needs a scene number from 1"},
      {{kReader, "A.SCR", "--title"}, 2, "", "playreader: option '--title' needs a value\nTry"},
      {{kReader, "--version", "--help"}, 2, "", "playreader: one option at a time\nTry"},
      {{kReader, ""}, 2, "", "playreader: unknown argument ''\nTry"},
      {{kScrtool}, 2, "", "usage: scrtool build SOURCE -o FILE.SCR"},
      {{kScrtool, "--help"}, 0, "usage: scrtool build SOURCE -o FILE.SCR", ""},
      {{kScrtool, "-h"}, 0, "usage: scrtool build SOURCE -o FILE.SCR", ""},
      {{kScrtool, "--version"}, 0, "scrtool " + version + "\n", ""},
      {{kScrtool, "frob"},
       2,
       "",
       "scrtool: unknown command 'frob'\nTry 'scrtool --help' for more information.\n"},
      {{kScrtool, "--version", "x"}, 2, "", "scrtool: unknown command '--version'\nTry"},
      {{kScrtool, "build", "--help"},
       0,
       "usage: scrtool build SOURCE -o FILE.SCR [--force]\n\n",
       ""},
      {{kScrtool, "dump", "--help"}, 0, "usage: scrtool dump FILE.SCR [-o SOURCE]\n\n", ""},
      {{kScrtool, "check", "-h"}, 0, "usage: scrtool check FILE.SCR...\n\n", ""},
      {{kScrtool, "view", "--help"},
       0,
       "usage: scrtool view FILE.SCR [--title TEXT] [--last N]\n\n",
       ""},
      // A usage error: one line naming the fault, then where to read more.
      {{kScrtool, "build", "in.play"},
       2,
       "",
       "scrtool: build: no -o FILE.SCR given\nTry 'scrtool build --help' for more information.\n"},
      {{kScrtool, "build", "x.play", "--outptu", "X.SCR"},
       2,
       "",
       "scrtool: build: unknown option '--outptu'\n"},
      {{kScrtool, "build", "a.play", "b.play", "-oX.SCR"},
       2,
       "",
       "scrtool: build: one SOURCE at a time: 'a.play' and 'b.play'\n"},
      {{kScrtool, "build", "--force=yes", "a.play", "-o", "X.SCR"},
       2,
       "",
       "scrtool: build: option '--force' takes no value\n"},
      {{kScrtool, "dump", "FROST.SCR", "-o"},
       2,
       "",
       "scrtool: dump: option '-o' needs a value\nTry 'scrtool dump --help'"},
      {{kScrtool, "dump", "A.SCR", "-o", "x", "--output=y"},
       2,
       "",
       "scrtool: dump: option '--output' given twice\n"},
      {{kScrtool, "dump"}, 2, "", "scrtool: dump: no FILE.SCR given\n"},
      {{kScrtool, "check"}, 2, "", "scrtool: check: no FILE.SCR given\n"},
      {{kScrtool, "view"}, 2, "", "scrtool: view: no FILE.SCR given\n"},
      {{kScrtool, "view", "A.SCR", "--last", "65536"},
       2,
       "",
       "scrtool: view: --last needs a topic number from 0 to 65535\n"},
      {{kScrtool, "view", "A.SCR", "--last=x1"}, 2, "", "scrtool: view: --last needs a topic"},
      {{kScrtool, "view", "A.SCR", "--title"},
       2,
       "",
       "scrtool: view: option '--title' needs a value\n"},
      {{kScrtool, "view", "A.SCR", "--title", "a\tb"},
       2,
       "",
       "scrtool: view: --title has a character without a code page 437 form\n"},
      {{kScrtool, "view", "/nonexistent/A.SCR"}, 1, "", "scrtool: cannot read /nonexistent/A.SCR"},
      // A directory is refused before it is read: a failure like any other, never an abort.
      {{kScrtool, "check", "/"},
       1,
       "",
       "scrtool: cannot read /: is a directory, not a regular file\n"},
      {{kScrtool, "build", "/", "-o", "A.SCR"},
       1,
       "",
       "scrtool: cannot read /: is a directory, not a regular file\n"},
      // An empty output name is no output name: never the dump on standard output instead.
      {{kScrtool, "dump", "A.SCR", "-o", ""}, 2, "", "scrtool: dump: option '--output' needs a"},
      {{kScrtool, "import"}, 2, "", "scrtool: import: no SCRIPT given\nTry 'scrtool import"},
      {{kScrtool, "import", "a.fountain", "--width", "81"},
       2,
       "",
       "scrtool: import: --width needs a number from 20 to 80\n"},
      {{kScrtool, "import", "a.fountain", "-o"}, 2, "", "scrtool: import: option '-o' needs a"},
      {{kScrtool, "import", "a.fountain", "--wide"},
       2,
       "",
       "scrtool: import: unknown option '--wide'\n"},
      {{kScrtool, "import", "/nonexistent/a.fountain"},
       1,
       "",
       "scrtool: cannot read /nonexistent/a.fountain"},
      {{kScrtool, "text", "--help"}, 0, "usage: scrtool text FILE.SCR [TOPIC...]\n\n", ""},
      {{kScrtool, "search", "-h"},
       0,
       "usage: scrtool search [-c | --hits] TEXT FILE.SCR...\n\n",
       ""},
      {{kScrtool, "text"}, 2, "", "scrtool: text: no FILE.SCR given\n"},
      {{kScrtool, "speeches", "--help"}, 0, "usage: scrtool speeches FILE.SCR [--tsv]\n\n", ""},
      {{kScrtool, "speeches"}, 2, "", "scrtool: speeches: no FILE.SCR given\n"},
      {{kScrtool, "speeches", "A.SCR", "B.SCR"}, 2, "", "scrtool: speeches: one FILE.SCR only\n"},
      {{kScrtool, "speeches", "--csv", "A.SCR"}, 2, "", "scrtool: speeches: unknown option"},
      {{kScrtool, "speeches", "/dev/null"},
       1,
       "",
       "scrtool: cannot read /dev/null: is a character device, not a regular file\n"},
      {{kScrtool, "text", "/"},
       1,
       "",
       "scrtool: cannot read /: is a directory, not a regular file\n"},
      {{kScrtool, "text", "/dev/null"},
       1,
       "",
       "scrtool: cannot read /dev/null: is a character device, not a regular file\n"},
      {{kScrtool, "search", "lamp"}, 2, "", "scrtool: search: no TEXT and FILE.SCR given\n"},
      {{kScrtool, "search", "-n", "lamp", "A.SCR"},
       2,
       "",
       "scrtool: search: unknown option '-n'\n"},
      {{kScrtool, "search", "a\tb", "A.SCR"},
       2,
       "",
       "scrtool: search: Not in the play's alphabet: U+0009\n"},
      {{kScrtool, "search", "", "A.SCR"},
       2,
       "",
       "scrtool: search: TEXT has no character to find\n"},
      // grep's statuses: an error is 2, not the 1 of no hit.
      {{kScrtool, "search", "lamp", "/nonexistent/A.SCR"},
       2,
       "",
       "scrtool: cannot read /nonexistent/A.SCR"},
      {{kScrtool, "search", "-c", "lamp", "/dev/null"},
       2,
       "",
       "scrtool: cannot read /dev/null: is a character device, not a regular file\n"},
  };
  for (const CommandCase& c : kCases) ExpectCase(c);
}

TEST(CommandLine, HelpSaysWhatItReadsAndWhereTheManualIs) {
  const Result reader = RunTool({kReader, "--help"});
  ASSERT_EQ(reader.exitCode, 0);
  // Run from the build folder: the build's plays and the source tree's pages.
  const std::string docs = SOURCE_DOCS_DIR;
  for (const std::string& part : std::vector<std::string>{
           "current directory", "playreader FILE.SCR [--title TITLE] [--last N]", "Esc", "PgUp",
           "/ searches", "Esc and then F1 or F2", "man -l " + docs + "/playreader.1",
           "Documents: " + docs, std::string("Sample plays: ") + BUILD_PLAYS_DIR})
    EXPECT_NE(reader.out.find(part), std::string::npos) << part << "\n" << reader.out;
  // The configured prefix's folders are not there: not named.
  EXPECT_EQ(reader.out.find(PLAYREADER_PLAYS_DIR), std::string::npos) << reader.out;
  const Result tool = RunTool({kScrtool, "--help"});
  ASSERT_EQ(tool.exitCode, 0);
  for (const std::string& part :
       std::vector<std::string>{"scrtool view FILE.SCR", "man -l " + docs + "/scrtool.1",
                                "The source format: " + docs + "/play-source-format.md"})
    EXPECT_NE(tool.out.find(part), std::string::npos) << part << "\n" << tool.out;
}

class ScrtoolBuildCheck : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prcli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  std::string Source(const std::string& name, const std::string& text) {
    const fs::path path = root_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
  fs::path root_;
};

TEST_F(ScrtoolBuildCheck, ErrorsFailTheBuildUnlessForcedAndWarningsDoNot) {
  // Build accepts the source, but its topic list offers topic 2, which has no
  // text. The files have catalogue names, so that the main menu would list them.
  const std::string bad = Source("bad.play", "@list 1 2\n@topic 1 One\nA line.\n@name 2 Two\n");
  const std::string out = (root_ / "FERRY.SCR").string();
  const std::string finding =
      bad + ":1: error: topic list entry 2: offers topic 2, which has no text\n";
  Result r = RunTool({kScrtool, "build", bad, "-o", out});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, finding + bad + ": 1 error found by the check; " + out +
                       " not written (--force writes it)\n");
  EXPECT_FALSE(fs::exists(out));

  r = RunTool({kScrtool, "build", "--force", bad, "-o", out});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, finding);
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(RunTool({kScrtool, "check", out}).exitCode, 1);

  // A warning (an empty text) is printed, and the file is written.
  const std::string warned =
      Source("warned.play", "@list 1 2\n@topic 1 One\nA line.\n@topic 2 Two\n");
  const std::string warnedOut = (root_ / "FROST.SCR").string();
  r = RunTool({kScrtool, "build", warned, "-o", warnedOut});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            warned + ":4: warning: topic 2: the text is empty: the viewer shows an empty page\n");
  EXPECT_TRUE(fs::exists(warnedOut));

  // A file that offers nothing is refused too: the reader would show nothing of it.
  const std::string none = Source("none.play", "@topic 1 One\nA line.\n");
  r = RunTool({kScrtool, "build", none, "-o", (root_ / "TIDEMARK.SCR").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(none + ":1: error: the play offers no topic: add an @list line\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(root_ / "TIDEMARK.SCR"));

  // view needs a terminal, like the reader.
  r = RunTool({kScrtool, "view", warnedOut});
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_EQ(r.err, "scrtool: view: " + kNotATerminal);
}

TEST_F(ScrtoolBuildCheck, ALocaleOfAnotherCharacterSetEndsCleanly) {
  const std::optional<std::vector<std::string>> locale = Latin1Locale(root_.string());
  if (!locale) GTEST_SKIP() << "no ISO-8859-1 locale can be compiled here (localedef, locales)";
  const std::string play = (root_ / "FROST.SCR").string();
  ASSERT_EQ(
      RunTool({kScrtool, "build",
               Source("caf.play", "@list 1\n@topic 1 Caf\xC3\xA9\nLe caf\xC3\xA9.\n"), "-o", play})
          .exitCode,
      0);
  // The text in the reader's ASCII forms, and nothing on stderr: a leak
  // checker would say its piece there and change the status.
  std::vector<std::string> argv = {"/usr/bin/env"};
  argv.insert(argv.end(), locale->begin(), locale->end());
  argv.insert(argv.end(), {kScrtool, "text", play});
  const Result r = RunTool(argv);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1 Cafe\nLe cafe.\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ScrtoolBuildCheck, ImportWritesThePlayBesideTheScriptOrSaysWhyNot) {
  const std::string script =
      Source("Two Rooms.fountain", "INT. HALL - DAY\n\nANN\nHello.\n\nINT. YARD - DAY\n\nRain.\n");
  Result r = RunTool({kScrtool, "import", script});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string out = (root_ / "Two Rooms.SCR").string();
  EXPECT_EQ(r.out, out + ": 2 scenes, 1 character, 4 topics, 4 pages, 0 characters replaced\n");
  EXPECT_EQ(r.err, "");
  // Its names fit the topic list's cells, and its name is its script's: the
  // check warns of the name outside the catalogue, and of nothing else.
  r = RunTool({kScrtool, "check", out});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, out +
                       ": warning: file name: 'Two Rooms.SCR' is none of the catalogue's names "
                       "(LANTERN.SCR, HARBOUR.SCR, ORCHARD.SCR, BELLTOWR.SCR, FERRY.SCR, "
                       "MILLRACE.SCR, GLASSHSE.SCR, TIDEMARK.SCR, FOX&HARE.SCR, WEAVERS.SCR, "
                       "KESTREL.SCR, FROST.SCR, in any letter case), so the main menu does not "
                       "list it; playreader " +
                       out + " reads it\n" + out + ": 0 errors, 1 warning\n");

  // A failure writes nothing and leaves the file there as it was. A letter
  // the code page lacks fails nothing; each different character without a
  // form is named once, at its first use, then how many in all, with no line.
  const std::string bad = Source(
      "bad.fountain", "INT. HALL - DAY\n\n\xC5\x81UKASZ\nMa\xD0\x96y \xD0\x96 \xE2\x82\xAC.\n");
  const std::string kept = (root_ / "KEPT.SCR").string();
  std::ofstream(kept) << "old";
  r = RunTool({kScrtool, "import", bad, "-o", kept});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "scrtool: " + bad +
                       ":4: column 3: '\xD0\x96' (U+0416) has no code page 437 form (2 times, the "
                       "first here)\nscrtool: " +
                       bad +
                       ":4: column 8: '\xE2\x82\xAC' (U+20AC) has no code page 437 form "
                       "(once)\nscrtool: " +
                       bad +
                       ": 3 characters in all without a code page 437 form; --replace writes '?' "
                       "for each\n");
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  r = RunTool({kScrtool, "import", "--replace", bad, "-o", kept});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kept +
                       ": 1 scene, 1 character, 3 topics, 3 pages, 3 characters replaced, 1 letter "
                       "written without its accent\n");
}

TEST_F(ScrtoolBuildCheck, ANarrowImportChecksCleanButForItsFileName) {
  // Short scene names, so that the topic list cuts none of them; characters
  // whose entries do not fit the 16 text columns of width 20 on one line.
  const std::string script = Source("narrow.fountain",
                                    ".HALL\n\nANNABELLE\nOne.\n\nBARNABY\nTwo.\n\n.YARD\n\n"
                                    "ANNABELLE\nThree.\n\nANNABELLE\nFour.\n");
  const std::string out = (root_ / "narrow.SCR").string();
  for (const char* width : {"20", "24", "80"}) {
    SCOPED_TRACE(width);
    Result r = RunTool({kScrtool, "import", "--width", width, script, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunTool({kScrtool, "check", out});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, out +
                         ": warning: file name: 'narrow.SCR' is none of the catalogue's names "
                         "(LANTERN.SCR, HARBOUR.SCR, ORCHARD.SCR, BELLTOWR.SCR, FERRY.SCR, "
                         "MILLRACE.SCR, GLASSHSE.SCR, TIDEMARK.SCR, FOX&HARE.SCR, WEAVERS.SCR, "
                         "KESTREL.SCR, FROST.SCR, in any letter case), so the main menu does not "
                         "list it; playreader " +
                         out + " reads it\n" + out + ": 0 errors, 1 warning\n");
  }
}

TEST_F(ScrtoolBuildCheck, TextAndSearchReadThePlayFromTheShell) {
  const std::string source = Source("quay.play",
                                    "@list 1 2\n@topic 1 The Quay\nNELL  The tide is in.\n"
                                    "@page\nJOSS  Salt\n      road.\n@topic 2 Caf\xC3\xA9\n"
                                    "The salt cellar.\n@name 3 The Gate\n");
  const std::string play = (root_ / "QUAY.SCR").string();
  ASSERT_EQ(RunTool({kScrtool, "build", source, "-o", play}).exitCode, 0);
  // The output follows the locale's character set; these cases are in UTF-8.
  const char* const before = std::getenv("LC_ALL");
  const std::string kept = before ? before : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  const CommandCase kCases[] = {
      {{kScrtool, "text", play},
       0,
       "1 The Quay\nNELL  The tide is in.\n\f\nJOSS  Salt\n      road.\n\f\n"
       "2 Caf\xC3\xA9\nThe salt cellar.\n",
       ""},
      {{kScrtool, "text", play, "CAF\xC3\xA9", "1"},
       0,
       "2 Caf\xC3\xA9\nThe salt cellar.\n\f\n1 The",
       ""},
      {{kScrtool, "text", play, "Quay"}, 2, "", "scrtool: " + play + ": no topic 'Quay'\n"},
      // The first words of a name name the topic; those of several list them.
      {{kScrtool, "text", play, "the quay"}, 0, "1 The Quay\nNELL", ""},
      {{kScrtool, "text", play, "The", "2"},
       2,
       "2 Caf\xC3\xA9\n",
       "scrtool: " + play + ": 'The' begins the names of 2 topics:\n1 The Quay\n3 The Gate\n"},
      {{kScrtool, "search", "SALT road", play}, 0, play + ":1 The Quay:2:1: JOSS  Salt\n", ""},
      {{kScrtool, "search", "salt", play, play},
       0,
       play + ":1 The Quay:2:1: JOSS  Salt\n" + play + ":2 Caf\xC3\xA9:1:1: The salt cellar.\n" +
           play + ":1",
       ""},
      {{kScrtool, "search", "-c", "salt", play}, 0, play + ":2\n", ""},
      {{kScrtool, "search", "-c", "pepper", play}, 1, play + ":0\n", ""},
      {{kScrtool, "search", "pepper", play}, 1, "", ""},
      {{kScrtool, "search", "salt", play, "/nonexistent/A.SCR"},
       2,
       play + ":1 The Quay",
       "scrtool: cannot read /nonexistent/A.SCR"},
      {{"/usr/bin/env", "LC_ALL=C", kScrtool, "search", "salt", play},
       0,
       play + ":1 The Quay:2:1: JOSS  Salt\n" + play + ":2 Cafe:1:1: The salt cellar.\n",
       ""},
      // A standard output that cannot be written is an error, not a success.
      {{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", kScrtool, "dump", play},
       1,
       "",
       "scrtool: cannot write the dump: "},
      {{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", kScrtool, "text", play},
       1,
       "",
       "scrtool: cannot write the output: "},
      {{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", kScrtool, "search", "salt", play},
       2,
       "",
       "scrtool: cannot write the output: "},
  };
  for (const CommandCase& c : kCases) ExpectCase(c);
  if (before)
    setenv("LC_ALL", kept.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

// The speakers of a play from the shell: --tsv exactly its rows, most
// speeches first (then most words), in UTF-8; the speeches of a stage play's
// layout and of a screenplay's both counted.
TEST_F(ScrtoolBuildCheck, SpeechesCountEachCharactersSpeechesWordsAndTopics) {
  const std::string source =
      Source("yard.play",
             "@list 1 2\n@topic 1 The Yard\n(Night.)\n\n"
             "NELL      The tide is in. (She looks.)\n          Go on.\n"
             "REN\xC3\x89\x45     Salt road.\nNELL      Go.\n@topic 2 The Gate\n"
             "                           REN\xC3\x89\x45 (O.S.)\n"
             "            Open it.\n");
  const std::string play = (root_ / "YARD.SCR").string();
  ASSERT_EQ(RunTool({kScrtool, "build", source, "-o", play}).exitCode, 0);
  Result r = RunTool({"/usr/bin/env", "LC_ALL=C.UTF-8", kScrtool, "speeches", play, "--tsv"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "character\tspeeches\twords\ttopics\nNELL\t2\t7\t1\nREN\xC3\x89\x45\t2\t4\t2\n");
  EXPECT_EQ(r.err, "");
  r = RunTool({"/usr/bin/env", "LC_ALL=C.UTF-8", kScrtool, "speeches", play});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(StartsWith(r.out,
                         "NELL      2 speeches      7 words    1 topic\n"
                         "REN\xC3\x89\x45     2 speeches      4 words    2 topics\n\n"
                         "Playing time (140 words spoken, 200 read a minute):\n"))
      << r.out;
}

// The sample play's speakers are the persons of its play, most speeches
// first; its scenes' playing times add up to the play's.
TEST(CommandLine, SpeechesOfTheSamplePlay) {
  const Result r = RunTool({kScrtool, "speeches", std::string(BUILD_PLAYS_DIR) + "/LANTERN.SCR"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::set<std::string> speakers;
  long before = 1L << 30;
  while (std::getline(lines, line) && !line.empty()) {
    std::istringstream fields(line);
    std::string name;
    long speeches = 0;
    fields >> name >> speeches;
    speakers.insert(name);
    EXPECT_LE(speeches, before) << line;
    before = speeches;
  }
  EXPECT_EQ(speakers, (std::set<std::string>{"TAMSIN", "MERRIN", "DODD", "GRIST", "CULLEN", "PIKE",
                                             "HAZELL", "TOWNSFOLK"}));
  double sum = 0, play = 0;
  int scenes = 0;
  std::getline(lines, line);  // the rates
  while (std::getline(lines, line)) {
    const double minutes = std::stod(line);
    if (line.ends_with("  the play")) {
      play = minutes;
    } else {
      sum += minutes;
      ++scenes;
    }
  }
  EXPECT_EQ(scenes, 12);  // the prologue, ten scenes, the epilogue
  EXPECT_NEAR(play, sum, 0.05 * scenes);
  EXPECT_GT(play, 20);
}

// Search as grep: a line once however many hits it holds, -c counting the
// lines, --hits a row for each hit; letters typed without their accents, one
// the code page lacks as its base letter, and one no play can hold.
constexpr char kGullsSource[] =
    "@list 1 2\n@topic 1 The Quay\nOh the gulls go out and the gulls come in.\n"
    "Zo\xC3\xAB waves.\n@topic 2 Zoe\nZOE  The gulls.\n";

TEST_F(ScrtoolBuildCheck, SearchPrintsEachLineOnceAndFoldsTypedLetters) {
  const std::string play = (root_ / "GULLS.SCR").string();
  ASSERT_EQ(RunTool({kScrtool, "build", Source("gulls.play", kGullsSource), "-o", play}).exitCode,
            0);
  const std::string both = play + ":1 The Quay:1:1: Oh the gulls go out and the gulls come in.\n";
  const std::string zoe = play + ":1 The Quay:1:2: Zo\xC3\xAB waves.\n";
  const std::string quay = play + ":2 Zoe:1:1: ZOE  The gulls.\n";
  const std::string env = "LC_ALL=C.UTF-8";
  const CommandCase kCases[] = {
      {{"/usr/bin/env", env, kScrtool, "search", "gulls", play}, 0, both + quay, ""},
      {{"/usr/bin/env", env, kScrtool, "search", "--hits", "gulls", play},
       0,
       both + both + quay,
       ""},
      {{"/usr/bin/env", env, kScrtool, "search", "-c", "gulls", play}, 0, play + ":2\n", ""},
      {{"/usr/bin/env", env, kScrtool, "search", "zoe", play}, 0, zoe + quay, ""},
      {{"/usr/bin/env", env, kScrtool, "search", "-c", "ZO\xC3\x8B", play}, 0, play + ":2\n", ""},
      {{"/usr/bin/env", env, kScrtool, "search", "zo\xC3\xAB", play}, 0, zoe, ""},
      {{"/usr/bin/env", env, kScrtool, "search", "\xD0\xB6", play},
       2,
       "",
       "scrtool: search: Not in the play's alphabet: \xD0\xB6\n"},
      {{kScrtool, "search", "-c", "--hits", "gulls", play},
       2,
       "",
       "scrtool: search: -c and --hits together\n"},
  };
  for (const CommandCase& c : kCases) ExpectCase(c);
}

// What scrtool may read: regular files only, none longer than its command
// reads. Anything else is refused at once, before a byte of it is read,
// with its reason and the command's failure status (a FIFO without a writer
// would block for ever, /dev/zero would never end).
TEST_F(ScrtoolBuildCheck, ReadsOnlyRegularFilesWithinItsLimit) {
  const std::string fifo = (root_ / "fifo.SCR").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (root_ / "BIG.SCR").string();
  std::ofstream(big).close();
  fs::resize_file(big, 4295032830);  // one byte past the longest play file; sparse, no disk used
  const std::string out = (root_ / "OUT.SCR").string();
  struct Refused {
    std::string path;
    std::string asPlay, asSource, asScript;  // the reason, for each kind of file read
  };
  const std::string longer = "is 4295032830 bytes long, longer than the longest ";
  const Refused kRefused[] = {
      {fifo, "is a FIFO, not a regular file", "", ""},
      {"/dev/zero", "is a character device, not a regular file", "", ""},
      {"/dev/urandom", "is a character device, not a regular file", "", ""},
      {root_.string(), "is a directory, not a regular file", "", ""},
      {big, longer + "play file (4295032829 bytes)",
       longer + "source scrtool reads (67108864 bytes)",
       longer + "script scrtool reads (67108864 bytes)"},
  };
  for (const Refused& r : kRefused) {
    auto reason = [&](const std::string& given) { return given.empty() ? r.asPlay : given; };
    const struct {
      std::vector<std::string> words;
      int exitCode;
      std::string reason;
    } kCommands[] = {
        {{"check", r.path}, 1, r.asPlay},
        {{"dump", r.path}, 1, r.asPlay},
        {{"view", r.path}, 1, r.asPlay},
        {{"text", r.path}, 1, r.asPlay},
        {{"search", "tide", r.path}, 2, r.asPlay},
        {{"build", r.path, "-o", out}, 1, reason(r.asSource)},
        {{"import", r.path, "-o", out}, 1, reason(r.asScript)},
    };
    for (const auto& c : kCommands) {
      // Bounded: a command that blocked would end by the timeout's status.
      std::vector<std::string> argv = {"/usr/bin/timeout", "60", kScrtool};
      argv.insert(argv.end(), c.words.begin(), c.words.end());
      ExpectCase({argv, c.exitCode, "", "scrtool: cannot read " + r.path + ": " + c.reason + "\n"});
    }
  }
  EXPECT_FALSE(fs::exists(out));
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a directory.
std::set<std::string> NamesIn(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// A command that would write over the very file it reads is refused before
// anything is written, whichever name leads to that file: the same name,
// another letter case, a link, a hard link, the import's default name.
TEST_F(ScrtoolBuildCheck, AnOutputThatIsTheInputIsRefused) {
  const std::string script = "INT. HALL - DAY\n\nANN\nHello.\n";
  const std::string play = "@list 1\n@topic 1 The Quay\nThe tide is in.\n";
  const std::string ledger = Source("ledger.fountain", script);
  const std::string draft = Source("draft.scr", script);
  const std::string lp = Source("lp.play", play);
  const std::string built = (root_ / "LP.SCR").string();
  ASSERT_EQ(RunTool({kScrtool, "build", lp, "-o", built}).exitCode, 0);
  const std::string playFile = FileText(built);
  fs::create_symlink("ledger.fountain", root_ / "link.SCR");
  fs::create_hard_link(ledger, root_ / "hard.SCR");
  fs::create_symlink("lp.play", root_ / "source-link.play");
  const std::set<std::string> names = NamesIn(root_);
  auto at = [&](const char* name) { return (root_ / name).string(); };
  const struct {
    const char* what;
    std::vector<std::string> words;
    std::string input, output;  // as the message names them
    std::string inputBytes;
  } kCases[] = {
      {"the same name", {"import", ledger, "-o", ledger}, ledger, ledger, script},
      {"another letter case",
       {"import", ledger, "-o", at("LEDGER.Fountain")},
       ledger,
       at("LEDGER.Fountain"),
       script},
      {"a link to the script",
       {"import", ledger, "-o", at("link.SCR")},
       ledger,
       at("link.SCR"),
       script},
      {"a hard link of the script",
       {"import", ledger, "-o", at("hard.SCR")},
       ledger,
       at("hard.SCR"),
       script},
      {"the script read through its hard link",
       {"import", at("hard.SCR"), "-o", ledger},
       at("hard.SCR"),
       ledger,
       script},
      {"the default name, found in another letter case",
       {"import", draft},
       draft,
       at("draft.SCR"),
       script},
      {"build: the same name", {"build", lp, "-o", lp}, lp, lp, play},
      {"build: a link to the source",
       {"build", lp, "-o", at("source-link.play")},
       lp,
       at("source-link.play"),
       play},
      {"dump: another letter case",
       {"dump", built, "-o", at("lp.scr")},
       built,
       at("lp.scr"),
       playFile},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {kScrtool};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const Result r = RunTool(argv);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "scrtool: " + c.output + ": is the input " + c.input +
                         "; name another output with -o\n");
    EXPECT_EQ(FileText(c.input), c.inputBytes);
    EXPECT_EQ(NamesIn(root_), names);  // nothing new beside them
  }
}

// The import's summary line comes before the play takes its name: a summary
// that cannot be written is said, and the play is not written (the old file
// stays, and no new file is left beside it).
TEST_F(ScrtoolBuildCheck, AnImportSummaryThatCannotBeWrittenWritesNothing) {
  const std::string script = Source("mix.fountain", "INT. HALL - DAY\n\nANN\nHello.\n");
  const std::string kept = Source("KEPT.SCR", "old");
  const std::set<std::string> names = NamesIn(root_);
  for (const std::string& out : {(root_ / "M.SCR").string(), kept}) {
    SCOPED_TRACE(out);
    const Result r = RunTool(
        {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", kScrtool, "import", script, "-o", out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string("scrtool: cannot write to standard output: ") +
                         std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(NamesIn(root_), names);
    EXPECT_EQ(FileText(kept), "old");
  }
}

// A script and a source whose play files, and the play's dump, are some
// kilobytes long: more than the file size limit a test below sets.
std::string LargeScript() {
  std::string script;
  for (int i = 1; i <= 60; ++i)
    script += "INT. ROOM " + std::to_string(i) + " - DAY\n\nANN\nThe lamp is lit once more.\n\n";
  return script;
}
std::string LargeSource() {
  std::string source = "@list 1\n@topic 1 The Lamp\n";
  for (int i = 1; i <= 60; ++i)
    source += "The lamp is lit once more, and the tide comes in. " + std::to_string(i) + "\n";
  return source;
}

// Under a file size limit the write fails as on a full disk (SIGXFSZ is
// ignored): the reason on stderr, status 1, the old file as it was and no new
// file beside it, for each command that writes a file.
TEST_F(ScrtoolBuildCheck, AFileSizeLimitFailsTheWriteAndLeavesNoNewFile) {
  const std::string script = Source("s.fountain", LargeScript());
  const std::string source = Source("s.play", LargeSource());
  const std::string play = (root_ / "S.SCR").string();
  ASSERT_EQ(RunTool({kScrtool, "build", source, "-o", play}).exitCode, 0);
  // A catalogue name: the build's check warns of nothing.
  const std::string target = Source("FERRY.SCR", "old");
  const std::set<std::string> names = NamesIn(root_);
  const std::vector<std::string> kCommands[] = {
      {"import", script, "-o", target},
      {"build", source, "-o", target},
      {"dump", play, "-o", target},
  };
  for (const std::vector<std::string>& words : kCommands) {
    SCOPED_TRACE(words[0]);
    // One block of 512 bytes (or 1024, as the shell counts them).
    std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"",
                                     kScrtool};
    argv.insert(argv.end(), words.begin(), words.end());
    const Result r = RunTool(argv);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "scrtool: cannot write " + target + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(FileText(target), "old");
    EXPECT_EQ(NamesIn(root_), names);
  }
}

// scrtool import started with its standard output a pipe that is already
// full, so that its summary line waits while the new file of the play lies
// beside its target; standard error goes to `errPath`. `outRead` is the
// pipe's reading end, held by the test.
struct BlockedImport {
  pid_t pid = -1;
  int outRead = -1;
};
BlockedImport StartBlockedImport(const std::vector<std::string>& words,
                                 const std::string& errPath) {
  BlockedImport run;
  int out[2];
  if (pipe(out) != 0) return run;
  const int flags = fcntl(out[1], F_GETFL);
  fcntl(out[1], F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, 'x');
  while (write(out[1], chunk.data(), chunk.size()) > 0) {
  }
  while (write(out[1], "x", 1) == 1) {
  }
  fcntl(out[1], F_SETFL, flags);
  std::vector<std::string> argv = {kScrtool};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  run.pid = fork();
  if (run.pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(devNull, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The pipe's reading end is the test's alone: once it closes it, a write
    // to the pipe finds no reader.
    close(out[0]);
    close(out[1]);
    close(devNull);
    close(err);
    // The signals as a shell gives them to a command it starts.
    for (const int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  run.outRead = out[0];
  return run;
}

// Whether a new file `.NAME.XXXXXX` of a replacement of NAME is in `directory`.
bool HasNewFileOf(const fs::path& directory, const std::string& name) {
  for (const std::string& entry : NamesIn(directory))
    if (entry.size() == name.size() + 8 && entry.compare(0, name.size() + 2, "." + name + ".") == 0)
      return true;
  return false;
}

// SIGTERM, SIGINT, SIGHUP, or the reader of the output gone (SIGPIPE), while
// the play waits to take its name: the new file is removed, the target is as
// it was, nothing is said, and scrtool ends by that signal.
TEST_F(ScrtoolBuildCheck, ASignalLeavesNoNewFileAndEndsByThatSignal) {
  const std::string script = Source("s.fountain", LargeScript());
  const std::string target = Source("T.SCR", "old");
  const std::string errPath = (root_.parent_path() / (root_.filename().string() + ".err")).string();
  const std::set<std::string> names = NamesIn(root_);
  const struct {
    const char* what;
    int sig;  // 0: the reading end of the output is closed
    int endedBy;
  } kCases[] = {
      {"SIGTERM", SIGTERM, SIGTERM},
      {"SIGINT", SIGINT, SIGINT},
      {"SIGHUP", SIGHUP, SIGHUP},
      {"the output's reader gone", 0, SIGPIPE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const BlockedImport run = StartBlockedImport({"import", script, "-o", target}, errPath);
    ASSERT_GT(run.pid, 0);
    // Until the new file is there (bounded: 30 s); the import ends only
    // when the test lets it, or by a fault of its own.
    int status = 0;
    bool ended = false;
    for (int tries = 0; tries < 3000 && !HasNewFileOf(root_, "T.SCR"); ++tries) {
      if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
        ended = true;
        break;
      }
      usleep(10000);
    }
    EXPECT_TRUE(HasNewFileOf(root_, "T.SCR")) << "no new file seen";
    if (!ended) {
      if (c.sig != 0)
        kill(run.pid, c.sig);
      else
        close(run.outRead);
      // Should the signal not end it, nothing else will.
      for (int tries = 0; tries < 3000 && waitpid(run.pid, &status, WNOHANG) == 0; ++tries)
        usleep(10000);
      if (waitpid(run.pid, &status, WNOHANG) == 0) {
        kill(run.pid, SIGKILL);
        waitpid(run.pid, &status, 0);
      }
    }
    if (c.sig != 0) close(run.outRead);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endedBy) << "status " << status;
    EXPECT_EQ(FileText(errPath), "");
    EXPECT_EQ(FileText(target), "old");
    EXPECT_EQ(NamesIn(root_), names);
  }
  fs::remove(errPath);
}

// A file name is written as text, never as commands to the terminal: every
// control character, and every byte that is not UTF-8 (in a UTF-8 locale),
// as \xHH; the rest of each message as it always is.
TEST_F(ScrtoolBuildCheck, NamesInMessagesAreWrittenAsText) {
  const struct {
    std::string name, shown;
  } kHostile[] = {
      {"\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},      // clears the screen
      {"\x1b]0;TITLE\a", "\\x1B]0;TITLE\\x07"},  // sets the window's title
      {"\x9b"
       "31m",
       "\\x9B31m"},                     // C1 CSI
      {"lone\xff", "lone\\xFF"},        // no UTF-8
      {"two\nlines", "two\\x0Alines"},  // forges a line of its own
  };
  const std::string catalogue =
      "LANTERN.SCR, HARBOUR.SCR, ORCHARD.SCR, BELLTOWR.SCR, FERRY.SCR, MILLRACE.SCR, "
      "GLASSHSE.SCR, TIDEMARK.SCR, FOX&HARE.SCR, WEAVERS.SCR, KESTREL.SCR, FROST.SCR";
  const std::string root = root_.string() + "/";
  const std::string tryTool = "Try 'scrtool --help' for more information.\n";
  for (const auto& h : kHostile) {
    SCOPED_TRACE(testing::PrintToString(h.name));
    // Each file of the case under the hostile name, and the name as shown.
    auto path = [&](const std::string& suffix) { return root + h.name + suffix; };
    auto shown = [&](const std::string& suffix) { return root + h.shown + suffix; };
    const std::string play = path(".SCR"), playShown = shown(".SCR");
    Source(h.name + ".play", "@list 1\n@topic 1 The Quay\nThe tide is in.\n");
    Source(h.name + "-frob.play", "@list 1\n@frob\n@topic 1 One\nA line.\n");
    Source(h.name + "-unoffered.play", "@list 1 2\n@topic 1 One\nA line.\n@name 2 Two\n");
    Source(h.name + ".fountain", "INT. HALL - DAY\n\nANN\nHello.\n");
    Source(h.name + "-bad.fountain", "One.\nMa\xD0\x96y.\n");
    Source(h.name + "-short.SCR", "TPH2");
    // The check's warning of a file name outside the catalogue, after `prefix`.
    auto notInCatalogue = [&](const std::string& prefix, const std::string& suffix) {
      return prefix + ": warning: file name: '" + h.shown + suffix +
             "' is none of the catalogue's names (" + catalogue +
             ", in any letter case), so the main menu does not list it; playreader " +
             shown(suffix) + " reads it\n";
    };
    const struct {
      std::vector<std::string> words;
      int exitCode;
      std::string out, err;
    } kCases[] = {
        {{"build", path(".play"), "-o", play}, 0, "", notInCatalogue(shown(".play"), ".SCR")},
        {{"build", path("-frob.play"), "-o", path("-o.SCR")},
         1,
         "",
         shown("-frob.play") + ":2: unknown directive '@frob'\n"},
        {{"build", path("-unoffered.play"), "-o", path("-o.SCR")},
         1,
         "",
         shown("-unoffered.play") +
             ":1: error: topic list entry 2: offers topic 2, which has no "
             "text\n" +
             notInCatalogue(shown("-unoffered.play"), "-o.SCR") + shown("-unoffered.play") +
             ": 1 error found by the check; " + shown("-o.SCR") +
             " not written (--force writes it)\n"},
        {{"check", play},
         0,
         notInCatalogue(playShown, ".SCR") + playShown + ": 0 errors, 1 warning\n",
         ""},
        {{"check", path(".none")},
         1,
         "",
         "scrtool: cannot read " + shown(".none") + ": No such file or directory\n"},
        {{"view", path(".none")},
         1,
         "",
         "scrtool: cannot read " + shown(".none") + ": No such file or directory\n"},
        {{"dump", path("-short.SCR")},
         1,
         "",
         shown("-short.SCR") + ": the file has 4 bytes, fewer than the 28 of a header\n"},
        {{"dump", play, "-o", path("/x.play")},
         1,
         "",
         "scrtool: cannot write " + shown("/x.play") + ": No such file or directory\n"},
        {{"import", path(".fountain"), "-o", path("-imported.SCR")},
         0,
         shown("-imported.SCR") +
             ": 1 scene, 1 character, 3 topics, 3 pages, 0 characters replaced\n",
         ""},
        {{"import", path("-bad.fountain")},
         1,
         "",
         "scrtool: " + shown("-bad.fountain") +
             ":2: column 3: '\xD0\x96' (U+0416) has no code "
             "page 437 form (once)\nscrtool: " +
             shown("-bad.fountain") +
             ": 1 character in all without a "
             "code page 437 form; --replace writes '?' for each\n"},
        {{"text", path("-short.SCR")},
         1,
         "",
         "scrtool: " + shown("-short.SCR") + ": not a play file (shorter than a header)\n"},
        {{"text", play, h.name}, 2, "", "scrtool: " + playShown + ": no topic '" + h.shown + "'\n"},
        {{"search", "TIDE", play}, 0, playShown + ":1 The Quay:1:1: The tide is in.\n", ""},
        {{"search", "-c", "tide", play, play}, 0, playShown + ":1\n" + playShown + ":1\n", ""},
        {{h.name}, 2, "", "scrtool: unknown command '" + h.shown + "'\n" + tryTool},
        {{"build", h.name, "x.play"},
         2,
         "",
         "scrtool: build: one SOURCE at a time: '" + h.shown +
             "' and 'x.play'\nTry 'scrtool build "
             "--help' for more information.\n"},
        {{"check", "--" + h.name},
         2,
         "",
         "scrtool: check: unknown option '--" + h.shown +
             "'\nTry 'scrtool check --help' for more "
             "information.\n"},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.words[0]);
      std::vector<std::string> argv = {"/usr/bin/env", "LC_ALL=C.UTF-8", kScrtool};
      argv.insert(argv.end(), c.words.begin(), c.words.end());
      const Result r = RunTool(argv);
      EXPECT_EQ(r.exitCode, c.exitCode);
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
    }
    // The reader's command line as well.
    const std::string tryReader = "Try 'playreader --help' for more information.\n";
    const struct {
      std::vector<std::string> words;
      std::string err;
    } kReaderCases[] = {
        {{"A.SCR", h.name}, "playreader: one play file at a time: 'A.SCR' and '" + h.shown + "'\n"},
        {{"--" + h.name}, "playreader: unknown option '--" + h.shown + "'\n"},
    };
    for (const auto& c : kReaderCases) {
      std::vector<std::string> argv = {"/usr/bin/env", "LC_ALL=C.UTF-8", kReader};
      argv.insert(argv.end(), c.words.begin(), c.words.end());
      const Result r = RunTool(argv);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err + tryReader);
    }
  }
}

}  // namespace
}  // namespace e2e
