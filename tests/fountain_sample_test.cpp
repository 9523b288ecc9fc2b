// The sample script plays/salt_road.fountain imported whole: every word it
// prints stands in the play's text topics in the script's order and within
// the viewer's columns, the checker finds nothing but the scene names the
// topic list cuts, the title page's values stand on the title page, and the
// characters' topics lead to the scenes where each of them speaks.
//
// The script is read here with the format's plain rules, apart from the
// importer's own reading of it, so that a word the importer drops, doubles
// or moves shows as the first place where the two readings part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/topic_list.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "playfile/hit_list.h"
#include "playfile/play_file.h"
#include "playfile/play_search.h"
#include "playfile/viewer_session.h"
#include "tools/fountain/fountain_import.h"
#include "tools/fountain/fountain_page_layout.h"
#include "tools/scr_file/play_file_checker.h"
#include "tools/scr_file/shown_text.h"
#include "tools/scr_file/speech_counts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kScriptPath =
    std::filesystem::path(PLAYREADER_SOURCE_DIR) / "plays" / "salt_road.fountain";

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  for (char c : s) {
    if (!IsBlank(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string Joined(const std::vector<std::string>& words, std::size_t from = 0,
                   std::size_t count = std::string::npos) {
  std::string all;
  for (std::size_t i = from; i < words.size() && i - from < count; ++i)
    all += (all.empty() ? "" : " ") + words[i];
  return all;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// The script as the format prints it.

// The typography code page 437 lacks, as the plain characters the play
// shows in its place.
std::string PlainTypography(std::string s) {
  static const std::pair<std::string_view, std::string_view> kPlain[] = {
      {"\u2018", "'"}, {"\u2019", "'"},  {"\u201C", "\""},  {"\u201D", "\""},
      {"\u2013", "-"}, {"\u2014", "--"}, {"\u2026", "..."},
  };
  for (const auto& [fancy, plain] : kPlain)
    for (std::size_t at = s.find(fancy); at != std::string::npos;
         at = s.find(fancy, at + plain.size()))
      s.replace(at, fancy.size(), plain);
  return s;
}

// Without the emphasis markers; an escaped marker is an ordinary character.
std::string WithoutEmphasis(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '*' || s[i + 1] == '_'))
      out += s[++i];
    else if (s[i] != '*' && s[i] != '_')
      out += s[i];
  }
  return out;
}

// The text without the spans from `open` to `close` (notes, the boneyard);
// the line ends inside a span stay, so that the lines around it stay apart.
std::string WithoutSpans(std::string_view text, std::string_view open, std::string_view close) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t begin = text.find(open); begin != std::string::npos;
       begin = text.find(open, at)) {
    out.append(text.substr(at, begin - at));
    const std::size_t end = text.find(close, begin + open.size());
    at = end == std::string::npos ? text.size() : end + close.size();
    out.append(
        static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                            text.begin() + static_cast<std::ptrdiff_t>(at), '\n')),
        '\n');
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

bool IsSceneHeading(const std::string& line) {
  if (line.size() >= 2 && line[0] == '.' && line[1] != '.') return true;
  std::string upper;
  for (char c : line) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (std::string_view start : {"INT./EXT", "INT/EXT", "I/E", "INT", "EXT", "EST"})
    if (upper.starts_with(start) && upper.size() > start.size() &&
        (upper[start.size()] == '.' || upper[start.size()] == ' '))
      return true;
  return false;
}

// A cue's name: the part before its extension, with a letter and no
// lower-case one; empty when the line is no cue by its letters.
std::string CueName(std::string_view line) {
  const std::string name = Trimmed(line.substr(0, line.find('(')));
  const bool letter = std::any_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
  const bool lower =
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return letter && !lower ? name : std::string();
}

struct Word {
  std::string text;
  int section = 0;  // the script line of the section it names; 0 for a printed word
};

struct Script {
  std::vector<std::string> titlePage;  // its lines
  std::vector<Word> words;             // the printed words and the sections' words, in order
  std::vector<std::string> headings;   // the scene headings as printed
  std::vector<std::string> speakers;   // in the order of their first cue
  // The scenes (indexes into headings; -1 before the first) where each speaks.
  std::map<std::string, std::set<int>> scenesOf;
  std::map<std::string, int> cuesOf;  // the speeches of each: the cues that name them
  int speechPairs = 0;                // two speeches spoken at once
};

Script ReadScript(std::string text) {
  Script script;
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::erase(text, '\r');
  std::vector<std::string> lines = Lines(text);
  std::size_t bodyStart = 0;
  while (bodyStart < lines.size() && !Trimmed(lines[bodyStart]).empty())
    script.titlePage.push_back(lines[bodyStart++]);
  std::string body;
  for (std::size_t i = bodyStart; i < lines.size(); ++i) body += lines[i] + "\n";
  lines = Lines(WithoutSpans(WithoutSpans(body, "/*", "*/"), "[[", "]]"));

  int scene = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = Trimmed(lines[i]);
    if (line.empty()) continue;
    const int lineNumber = static_cast<int>(bodyStart + i + 1);
    if (line[0] == '#') {
      for (std::string& w :
           Words(PlainTypography(WithoutEmphasis(line.substr(line.find_first_not_of('#'))))))
        script.words.push_back({std::move(w), lineNumber});
      continue;
    }
    const bool synopsis = line[0] == '=' && (line.size() == 1 || line[1] != '=');
    const bool pageBreak = line.size() >= 3 && line.find_first_not_of('=') == std::string::npos;
    if (synopsis || pageBreak) continue;

    const bool paragraphStart = i == 0 || Trimmed(lines[i - 1]).empty();
    const bool paragraphGoesOn = i + 1 < lines.size() && !Trimmed(lines[i + 1]).empty();
    const bool heading = paragraphStart && !paragraphGoesOn && IsSceneHeading(line);
    const char mark = line[0];
    const bool forcedCue = mark == '@';
    if (std::string_view(".!@~>").find(line[0]) != std::string_view::npos &&
        (line[0] != '.' || heading))
      line.erase(0, 1);
    bool dual = false;
    if (!line.empty() && (line.back() == '<' || line.back() == '^')) {
      dual = line.back() == '^';
      line.pop_back();
    }
    line = PlainTypography(WithoutEmphasis(Trimmed(line)));

    if (heading) {
      script.headings.push_back(line);
      scene = static_cast<int>(script.headings.size()) - 1;
    } else if (paragraphStart && paragraphGoesOn &&
               (forcedCue || std::string_view("!~>").find(mark) == std::string_view::npos)) {
      const std::string name = forcedCue ? Trimmed(line.substr(0, line.find('('))) : CueName(line);
      if (!name.empty()) {
        if (!script.scenesOf.contains(name)) script.speakers.push_back(name);
        script.scenesOf[name].insert(scene);
        ++script.cuesOf[name];
        if (dual) ++script.speechPairs;
      }
    }
    for (std::string& w : Words(line)) script.words.push_back({std::move(w), 0});
  }
  return script;
}

// The title page's values, each as its words joined by single blanks: the
// rest of a key's line, and each indented line after it.
std::vector<std::string> TitlePageValues(const std::vector<std::string>& titlePage) {
  std::vector<std::string> values;
  for (const std::string& line : titlePage) {
    const bool indented = !line.empty() && IsBlank(line[0]);
    const std::string value =
        indented ? line
                 : (line.find(':') == std::string::npos ? "" : line.substr(line.find(':') + 1));
    const std::string plain = Joined(Words(PlainTypography(WithoutEmphasis(value))));
    if (!plain.empty()) values.push_back(plain);
  }
  return values;
}

// ---------------------------------------------------------------------------
// The play file as the reader gets it.

struct CrossRef {
  std::uint16_t target;
  std::string words;  // UTF-8
};

struct Topic {
  std::string name;                // UTF-8
  std::vector<std::string> lines;  // the characters shown, code page 437, one a column
  std::vector<CrossRef> refs;
};

std::string Utf8(std::string_view cp437) { return platform::Cp437ToUtf8(cp437); }

// Topic n, its text decoded and its codes taken out; nothing when it has no text.
std::optional<Topic> ReadTopic(const format::PlayFileView& view, std::uint16_t n) {
  const std::optional<format::TopicIndexEntry> entry = view.IndexEntry(n);
  if (!entry || !entry->HasText()) return std::nullopt;
  const std::optional<std::span<const std::uint8_t>> block = view.Block(*entry);
  const std::optional<std::span<const std::uint8_t>> slot = view.NameSlot(n);
  if (!block || !slot || slot->empty()) return std::nullopt;
  Topic topic;
  topic.name = Utf8(std::string(
      slot->begin() + 1, slot->begin() + 1 + std::min<std::size_t>((*slot)[0], slot->size() - 1)));
  const Bytes text = format::DecodeBlock(*block, view.Header().charTable);
  std::string line;
  bool inWords = false;
  for (std::size_t i = 0; i < text.size() && text[i] != format::kEndOfText; ++i) {
    const std::uint8_t c = text[i];
    if (c == format::kEmphasis1 || c == format::kEmphasis2 || c == format::kEmphasis3) continue;
    if (c == format::kCrossRefStart && i + 2 < text.size()) {
      topic.refs.push_back({static_cast<std::uint16_t>(text[i + 1] | text[i + 2] << 8), ""});
      i += 2;
    } else if (c == format::kCrossRefSwitch) {
      inWords = !inWords && !topic.refs.empty();
    } else if (c == format::kLineEnd || c == format::kPageBreak) {
      topic.lines.push_back(std::move(line));
      line.clear();
      if (inWords) topic.refs.back().words += ' ';
    } else {
      line += static_cast<char>(c);
      if (inWords) topic.refs.back().words += Utf8(std::string(1, static_cast<char>(c)));
    }
  }
  topic.lines.push_back(std::move(line));
  return topic;
}

std::vector<std::string> AllWords(const Topic& topic) {
  std::vector<std::string> words;
  for (const std::string& line : topic.lines)
    for (std::string& w : Words(Utf8(line))) words.push_back(std::move(w));
  return words;
}

// The lines of a topic without those its pages add: "(MORE)" at the foot of
// a page that cuts a speech, and the speech's cue again at the top of the next.
std::vector<std::string> ScriptLines(const Topic& topic) {
  std::vector<std::string> lines;
  bool more = false;
  for (const std::string& line : topic.lines) {
    if (Trimmed(line) == "(MORE)") {
      more = true;
    } else if (more && !Trimmed(line).empty()) {
      more = false;
    } else if (!more) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The words of a topic as they are read: a paragraph of two speeches side by
// side (every line blank in the two columns before the right column, words
// on both sides of them) column by column, the left one first.
std::vector<std::string> ReadingWords(const Topic& shown, const scrtool::PageGeometry& g,
                                      int& sideBySide) {
  Topic topic = shown;
  topic.lines = ScriptLines(shown);
  std::vector<std::string> words;
  const auto add = [&](std::string_view cp437) {
    for (std::string& w : Words(Utf8(cp437))) words.push_back(std::move(w));
  };
  const std::size_t right = static_cast<std::size_t>(g.textColumns - g.dualColumnWidth);
  for (std::size_t first = 0; first < topic.lines.size();) {
    std::size_t end = first;
    while (end < topic.lines.size() && !Trimmed(topic.lines[end]).empty()) ++end;
    bool gap = g.dualColumnWidth > 0 && end - first >= 2;
    bool leftWords = false, rightWords = false;
    for (std::size_t l = first; l < end && gap; ++l) {
      const std::string& line = topic.lines[l];
      for (std::size_t c : {right - 2, right - 1})
        gap = gap && (c >= line.size() || line[c] == ' ');
      leftWords = leftWords || line.find_first_not_of(' ') < right - 2;
      rightWords = rightWords ||
                   (line.size() > right && line.find_first_not_of(' ', right) != std::string::npos);
    }
    if (gap && leftWords && rightWords) {
      ++sideBySide;
      for (std::size_t l = first; l < end; ++l)
        add(std::string_view(topic.lines[l]).substr(0, right));
      for (std::size_t l = first; l < end; ++l)
        add(std::string_view(topic.lines[l]).substr(std::min(right, topic.lines[l].size())));
    } else {
      for (std::size_t l = first; l < end; ++l) add(topic.lines[l]);
    }
    first = std::max(end, first + 1);
  }
  return words;
}

// The script's words against the play's, the sections' words (which the
// importer may set at the top of a scene) allowed where the script has them.
testing::AssertionResult SameWords(const std::vector<Word>& script,
                                   const std::vector<std::string>& play,
                                   const std::vector<std::uint16_t>& topicOf) {
  std::size_t i = 0, j = 0;
  const auto parted = [&](const std::string& why) {
    std::vector<std::string> ahead;
    for (std::size_t k = i; k < script.size() && ahead.size() < 10; ++k)
      ahead.push_back(script[k].text);
    return testing::AssertionFailure()
           << why << "\n  after: " << Joined(play, j < 8 ? 0 : j - 8, std::min<std::size_t>(j, 8))
           << "\n  the script: " << Joined(ahead) << "\n  the play (topic "
           << (j < topicOf.size() ? topicOf[j] : 0) << "): " << Joined(play, j, 10);
  };
  while (i < script.size()) {
    if (script[i].section != 0) {
      std::size_t end = i;
      while (end < script.size() && script[end].section == script[i].section) ++end;
      const std::size_t n = end - i;
      if (j + n <= play.size() &&
          std::equal(script.begin() + static_cast<std::ptrdiff_t>(i),
                     script.begin() + static_cast<std::ptrdiff_t>(end),
                     play.begin() + static_cast<std::ptrdiff_t>(j),
                     [](const Word& a, const std::string& b) { return a.text == b; }))
        j += n;
      i = end;
      continue;
    }
    if (j >= play.size() || play[j] != script[i].text)
      return parted("the play parts from the script at its word " + std::to_string(i + 1));
    ++i;
    ++j;
  }
  if (j < play.size()) return parted("the play has words the script does not print");
  return testing::AssertionSuccess();
}

struct Imported {
  Script script;
  Bytes file;
};

Imported ImportSample(int windowWidth = 80) {
  Imported imported;
  const std::string text = ReadText(kScriptPath);
  EXPECT_FALSE(text.empty()) << kScriptPath;
  imported.script = ReadScript(text);
  scrtool::ImportSummary summary;
  std::vector<scrtool::Diagnostic> errors;
  scrtool::ImportOptions options;
  options.windowWidth = windowWidth;
  EXPECT_TRUE(scrtool::ImportFountainFile(text, "plays/salt_road.fountain", options, imported.file,
                                          summary, errors))
      << (errors.empty() ? "" : scrtool::FormatDiagnostic(errors.front()));
  return imported;
}

// Every word the script prints, in its order, through the text topics 1..K,
// each line within the viewer's columns; nothing the checker finds but the
// names the topic list cuts; the title page's values in their order on the
// title page.
TEST(FountainSampleTest, TheWholeScriptStandsInThePlayInItsOrder) {
  const Imported imported = ImportSample();
  const Script& script = imported.script;
  ASSERT_FALSE(imported.file.empty());
  ASSERT_GT(script.words.size(), 1000u);  // the script was read, not just its title page
  const format::PlayFileView view(imported.file);
  ASSERT_TRUE(view.Status().Ok());
  const scrtool::PageGeometry g = scrtool::GeometryForWidth(view.Header().windowWidth);

  std::vector<std::string> playWords;
  std::vector<std::uint16_t> topicOf;
  int sideBySide = 0;
  std::uint16_t n = 1;
  for (; n < format::kNextScenePseudoTopic; ++n) {
    const std::optional<Topic> topic = ReadTopic(view, n);
    if (!topic) break;
    for (const std::string& line : topic->lines)
      EXPECT_LE(static_cast<int>(line.size()), g.textColumns)
          << "topic " << n << ": a line past the viewer's columns: " << Utf8(line);
    for (std::string& w : ReadingWords(*topic, g, sideBySide)) {
      playWords.push_back(std::move(w));
      topicOf.push_back(n);
    }
  }
  EXPECT_TRUE(SameWords(script.words, playWords, topicOf));
  EXPECT_GT(script.speechPairs, 0);
  EXPECT_EQ(sideBySide, script.speechPairs) << "two speeches at once, not side by side";

  // The check finds nothing (the file name, not given here, aside): every
  // name fits the topic list's cell, every line the text columns.
  const scrtool::CheckReport report = scrtool::CheckPlayFile(imported.file);
  EXPECT_EQ(report.openStatus.code, 0);
  for (const scrtool::CheckFinding& finding : report.findings)
    ADD_FAILURE() << scrtool::FormatCheckFinding(finding);

  const std::optional<Topic> titlePage = ReadTopic(view, 401);
  ASSERT_TRUE(titlePage.has_value());
  EXPECT_EQ(titlePage->name, "Title Page");
  const std::string shown = Joined(AllWords(*titlePage));
  const std::vector<std::string> values = TitlePageValues(script.titlePage);
  ASSERT_GE(values.size(), 8u);
  std::size_t at = 0;
  for (const std::string& value : values) {
    const std::size_t found = shown.find(value, at);
    EXPECT_NE(found, std::string::npos) << "\"" << value << "\" after column " << at << " of\n"
                                        << shown;
    if (found != std::string::npos) at = found + value.size();
  }
}

// The characters' topic (402) names each speaker of the script once, in the
// order of their first speech, and leads to a topic of their own; that one
// leads to the scenes where they speak, each under its scene's name, and to
// no other.
TEST(FountainSampleTest, EachCharacterLeadsToTheScenesWhereTheySpeak) {
  const Imported imported = ImportSample();
  const Script& script = imported.script;
  const format::PlayFileView view(imported.file);
  ASSERT_TRUE(view.Status().Ok());

  // The topic of each scene: the first text topic with its heading as a line;
  // the text before the first scene is topic 1.
  std::map<int, std::uint16_t> topicOfScene = {{-1, 1}};
  for (std::uint16_t n = 1; n < format::kNextScenePseudoTopic; ++n) {
    const std::optional<Topic> topic = ReadTopic(view, n);
    if (!topic) break;
    for (const std::string& line : topic->lines)
      for (std::size_t h = 0; h < script.headings.size(); ++h)
        if (Trimmed(Utf8(line)) == script.headings[h]) topicOfScene.emplace(static_cast<int>(h), n);
  }
  ASSERT_EQ(topicOfScene.size(), script.headings.size() + 1);

  const std::optional<Topic> characters = ReadTopic(view, 402);
  ASSERT_TRUE(characters.has_value());
  EXPECT_EQ(characters->name, "Characters");
  std::vector<std::string> named;
  for (const CrossRef& ref : characters->refs) named.push_back(Trimmed(ref.words));
  EXPECT_EQ(named, script.speakers);
  ASSERT_GE(script.speakers.size(), 5u);

  for (const CrossRef& ref : characters->refs) {
    const std::string name = Trimmed(ref.words);
    SCOPED_TRACE(name);
    const std::optional<Topic> own = ReadTopic(view, ref.target);
    ASSERT_TRUE(own.has_value()) << "topic " << ref.target;
    EXPECT_EQ(own->name, name);
    std::set<std::uint16_t> expected, shown;
    for (int scene : script.scenesOf.at(name)) expected.insert(topicOfScene.at(scene));
    for (const CrossRef& sceneRef : own->refs) {
      shown.insert(sceneRef.target);
      const std::optional<Topic> scene = ReadTopic(view, sceneRef.target);
      ASSERT_TRUE(scene.has_value()) << "topic " << sceneRef.target;
      EXPECT_TRUE(scene->name.starts_with(Trimmed(sceneRef.words)))
          << "\"" << sceneRef.words << "\" leads to \"" << scene->name << "\"";
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(own->refs.size(), shown.size()) << "a scene named twice";
  }
}

}  // namespace

namespace {

// Where a hit is shown: its topic, its page, and its place in the topic's
// text (from which its line and column follow).
struct HitPlace {
  std::uint16_t topic;
  int page;
  std::size_t begin, end;
  friend bool operator==(const HitPlace&, const HitPlace&) = default;
};

std::vector<HitPlace> Places(std::span<const format::SearchHit> hits) {
  std::vector<HitPlace> places;
  for (const format::SearchHit& h : hits)
    places.push_back({h.topic, h.page, h.match.begin, h.match.end});
  return places;
}

}  // namespace

// The three searches of a play, the viewer's n, the topic list's list of
// hits and scrtool search, find the same hits of the imported sample, in
// the same order, on the same pages.
TEST(FountainSampleTest, TheThreeSearchesFindTheSameHits) {
  const Imported imported = ImportSample();
  playfile::OpenedPlayFile opened =
      playfile::OpenPlayFileFrom(std::make_unique<platform::MemoryReadFile>(imported.file));
  ASSERT_NE(opened.playFile, nullptr);
  const playfile::PlayFile& play = *opened.playFile;
  const playfile::ViewerColours colours{0x1F, 0x17, 0x1E, 0x70, 0x1B, 0x1D, 0x1D, 0x1D};
  for (const char* word : {"salt", "the road", "ROPE"}) {
    SCOPED_TRACE(word);
    playfile::ViewerSession session(play.header, playfile::kReaderPlayWindow, colours,
                                    tui::kDefaultFrameChars);
    session.search.Begin(word);
    const playfile::ListedHits listed =
        playfile::FindListedHits(play, session, session.search.hits);
    ASSERT_EQ(listed.hits.hits.size(), listed.hits.total);  // all of them listed
    ASSERT_GT(listed.hits.total, 2u);

    // The viewer's n from the top of topic 1, until it goes round the play.
    playfile::ViewerSession viewer(play.header, playfile::kReaderPlayWindow, colours,
                                   tui::kDefaultFrameChars);
    viewer.search.Begin(word);
    std::vector<format::SearchHit> stepped;
    for (std::size_t k = 0; k <= listed.hits.total; ++k) {
      const playfile::SearchStep step =
          playfile::SearchPlay(play, viewer, {1, 0}, playfile::SearchDirection::kForward);
      ASSERT_TRUE(step.hit);
      if (!step.message.empty()) break;  // round the end: the first hit again
      stepped.push_back(*step.hit);
    }

    const scrtool::PlaySearch shell =
        scrtool::SearchPlayFile(imported.file, format::SearchPattern(word));
    std::vector<format::SearchHit> shellHits(shell.hits.begin(), shell.hits.end());
    EXPECT_EQ(Places(stepped), Places(listed.hits.hits));
    EXPECT_EQ(Places(shellHits), Places(listed.hits.hits));
  }
}

// The speeches read from the imported play's layout are the script's: each
// character's as many as the cues that name them (a speech the import cuts
// across pages, under its cue again, one), in as many topics as the scenes
// the character speaks in; at the narrowest width (cues and parentheticals
// wrapped), the narrowest that sets speeches side by side, and the widest.
TEST(FountainSampleTest, TheSpeechesOfThePlayAreTheScriptsCues) {
  for (const int width : {20, 54, 80}) {
    SCOPED_TRACE(width);
    const Imported imported = ImportSample(width);
    ASSERT_FALSE(imported.script.cuesOf.empty());
    const format::PlayFileView view(imported.file);
    const scrtool::PlaySpeechCounts counts = scrtool::CountPlaySpeeches(view);
    EXPECT_TRUE(counts.unloadable.empty());
    std::map<std::string, int> speeches;
    std::map<std::string, std::size_t> topics, scenes;
    for (const scrtool::SpeakerCount& s : counts.speakers) {
      speeches[scrtool::ForOutput(s.name, true)] = static_cast<int>(s.speeches);
      topics[scrtool::ForOutput(s.name, true)] = s.topics;
    }
    for (const auto& [name, in] : imported.script.scenesOf) scenes[name] = in.size();
    EXPECT_EQ(speeches, imported.script.cuesOf);
    EXPECT_EQ(topics, scenes);
  }
}
