#include "tools/scrtool/fountain_import.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>

#include "format/cp437_letters.h"
#include "format/play_file_format.h"
#include "format/play_reader.h"
#include "format/topic_layout.h"
#include "platform/file_system.h"
#include "platform/shown_name.h"
#include "tools/scrtool/fountain_page_layout.h"
#include "tools/scrtool/fountain_script.h"
#include "tools/scrtool/fountain_topic_names.h"
#include "tools/scrtool/fountain_topic_parts.h"
#include "tools/scrtool/play_file_writer.h"
#include "tools/scrtool/play_text.h"

namespace scrtool {
namespace {

constexpr std::uint16_t kFirstExtraTopic = format::kNextScenePseudoTopic + 1;
constexpr std::uint32_t kMaxTopics = 65535 / format::kIndexEntrySize + 1;  // the writer's limit
constexpr std::size_t kMax16 = 65535;
// The decoded size a topic is cut at, tried in order: a text whose block
// would pass the reader's 65,535-byte buffer is cut smaller. The last packs
// into at most 1.5 bytes a character, so always fits.
constexpr std::size_t kByteLimits[] = {40000, 20000};

std::string PlainText(const StyledText& t) { return t.chars; }

// The key for comparing names without regard to case. The cast to an unsigned byte matters: a code
// page 437 letter above 127 would otherwise reach the conversion as a negative char.
std::string UpperKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(format::Cp437ToUpper(static_cast<std::uint8_t>(c)));
  return key;
}

// A name cut to `limit` characters, without the blanks or the middle dot
// the cut leaves at its end.
std::string CutName(std::string_view name, std::size_t limit) {
  std::string cut(name.substr(0, limit));
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\xFA')) cut.pop_back();
  return cut;
}

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An entry of a list of cross-references: the words leading to `topic`,
// then a count.
struct ListEntry {
  std::uint16_t topic;
  std::string words;
  std::string count;
};

// The entries a line each, "  words  count". Where a line of the list would
// pass the text columns, every entry of it takes two: the words, and under
// them, further in, the count. The words fit the columns with their indent.
void WriteList(PageWriter& w, const std::vector<ListEntry>& entries, int columns) {
  const std::size_t room = static_cast<std::size_t>(columns);
  const bool stacked = std::any_of(entries.begin(), entries.end(), [&](const ListEntry& e) {
    return 2 + e.words.size() + 2 + e.count.size() > room;
  });
  for (const ListEntry& e : entries) {
    if (!stacked) {
      w.Raw(CrossRefLine("  ", e.topic, e.words, "  " + e.count).bytes, 1);
      continue;
    }
    w.Raw(CrossRefLine("  ", e.topic, std::string_view(e.words).substr(0, room - 2), "").bytes, 1);
    const std::string under = "    " + e.count;
    if (under.size() <= room)
      w.Raw(std::vector<std::uint8_t>(under.begin(), under.end()), 0);
    else
      w.Left(Plain(e.count));
  }
}

class Importer {
 public:
  Importer(const FountainScript& script, const ImportOptions& options, std::size_t byteLimit)
      : script_(script),
        options_(options),
        g_(GeometryForWidth(options.windowWidth)),
        parts_(g_, byteLimit) {}

  bool Run(PlayDefinition& play, ImportSummary& summary, std::vector<ImportError>& errors);

 private:
  std::vector<Draft> TextDrafts();
  void EndWithSections(std::vector<Draft>& drafts, std::vector<StyledText> sections,
                       Draft unheaded) const;
  std::string ListName(const MadeTopic& t) const;
  int Speaker(const ScriptElement& e);
  struct Character;
  // The scenes a character speaks in: the parts of one scene count once.
  int ScenesOf(const Character& c) const;

  // Both references are kept, not copied, so the parsed script and the options must outlive the
  // importer.
  const FountainScript& script_;
  const ImportOptions& options_;
  PageGeometry g_;
  // Must stay declared after g_: members are initialised in order of declaration, and parts_ is
  // built from g_.
  TopicParts parts_;

  struct Character {
    std::string name;  // as first written
    int line;
    // The map's ascending topic order is what ScenesOf relies on, and it also puts the lines of a
    // character's topic in the order of the script.
    std::map<std::uint16_t, int> speeches;  // by topic
    int total = 0;
  };
  // In the order of first speech. An index into this vector is the speaker number that page lines
  // carry, so entries must not be moved or removed.
  std::vector<Character> cast_;
  // From the upper-case name to its index in cast_, so that "Anna" and "ANNA" are one character.
  std::map<std::string, int> castIndex_;
  std::vector<std::string> listNames_;  // of the text topics, by number - 1
  std::vector<int> draftOfTopic_;       // the scene (draft) of each text topic, by number - 1
};

// Maps each topic to its draft and counts the distinct ones. std::unique drops only neighbours,
// which is enough because topics ascend and draft numbers never fall along them: topics 3, 4 and 5
// from drafts 2, 2 and 3 give 2.
int Importer::ScenesOf(const Character& c) const {
  std::vector<int> scenes;
  for (const auto& [topic, n] : c.speeches) scenes.push_back(draftOfTopic_[topic - 1u]);
  return static_cast<int>(std::unique(scenes.begin(), scenes.end()) - scenes.begin());
}

// The number of the speaker, adding a newcomer to the cast. The spelling and line of the first
// speech are kept for later ones. An empty name gives -1, which the counting in Run passes over.
int Importer::Speaker(const ScriptElement& e) {
  if (e.character.empty()) return -1;
  const auto [it, added] =
      castIndex_.try_emplace(UpperKey(e.character), static_cast<int>(cast_.size()));
  if (added) cast_.push_back({e.character, e.line, {}, 0});
  return it->second;
}

// The script's text cut into topics: at each scene heading, or without
// headings at the sections of the deepest level that holds text; sections
// above the cuts (acts) go at the top of the next topic and number its
// scenes; text that no cut heads (before the first, or after an act's
// section) is a topic of its own.
std::vector<Draft> Importer::TextDrafts() {
  const std::vector<ScriptElement>& body = script_.body;
  const bool headings = std::any_of(body.begin(), body.end(), [](const ScriptElement& e) {
    return e.kind == ElementKind::kSceneHeading;
  });
  int cutLevel = 0;
  if (!headings) {
    int level = 0;
    for (const ScriptElement& e : body) {
      if (e.kind == ElementKind::kSection)
        level = e.level;
      else if (e.kind != ElementKind::kPageBreak && level > 0)
        cutLevel = std::max(cutLevel, level);
    }
  }
  auto isCut = [&](const ScriptElement& e) {
    return e.kind == ElementKind::kSceneHeading ||
           (cutLevel > 0 && e.kind == ElementKind::kSection && e.level == cutLevel);
  };
  int actLevel = 0;
  for (const ScriptElement& e : body)
    if (e.kind == ElementKind::kSection && !isCut(e) && (cutLevel == 0 || e.level < cutLevel))
      actLevel = actLevel == 0 ? e.level : std::min(actLevel, e.level);

  std::vector<Draft> drafts;
  std::vector<StyledText> pending;  // sections waiting for the next topic
  std::optional<PageWriter> writer;
  std::optional<Draft> current;
  int act = 0, sceneInAct = 0;
  std::string lastSection;
  int lastSectionLine = 1;
  // A topic of text that no cut heads: named after the act's section above it.
  auto unheaded = [&](int line) {
    Draft d;
    d.line = line;
    d.label = act > 0 ? RomanNumeral(act) : std::string();
    d.words = pending.empty() ? std::string("Opening") : DistinguishingWords(lastSection);
    if (d.words.empty()) d.words = pending.empty() ? "Opening" : lastSection;
    return d;
  };
  auto close = [&] {
    if (!current) return;
    current->body = std::move(writer->Lines());
    drafts.push_back(std::move(*current));
    current.reset();
    writer.reset();
  };
  auto open = [&](Draft d) {
    d.sectionLines = std::move(pending);
    pending.clear();
    current = std::move(d);
    writer.emplace(g_);
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    const ScriptElement& e = body[i];
    if (isCut(e)) {
      close();
      ++sceneInAct;
      Draft d;
      d.scene = true;
      d.line = e.line;
      d.heading = PlainText(e.text);
      // The scene's own number where the script gives one, else its place in its act.
      std::string number = e.sceneNumber;
      if (number.empty()) number = StatedSceneNumber(d.heading);
      if (number.empty()) number = std::to_string(sceneInAct);
      d.label = (act > 0 ? RomanNumeral(act) + "." : std::string()) + number;
      d.words = DistinguishingWords(d.heading);
      d.headingLine = e.sceneNumber.empty() ? e.text : Plain(e.sceneNumber + "  ");
      if (!e.sceneNumber.empty()) d.headingLine.Append(e.text);
      open(std::move(d));
      continue;
    }
    if (e.kind == ElementKind::kSection) {
      // A section just before a cut heads the topic it begins, as an act does.
      std::size_t next = i + 1;
      while (next < body.size() && (body[next].kind == ElementKind::kSection ||
                                    body[next].kind == ElementKind::kPageBreak))
        ++next;
      const bool beforeCut = next < body.size() && isCut(body[next]);
      if (e.level != actLevel && current && beforeCut) {
        pending.push_back(e.text);
      } else if (e.level == actLevel || !current) {
        close();
        if (e.level == actLevel) {
          ++act;
          sceneInAct = 0;
        }
        pending.push_back(e.text);
        lastSection = PlainText(e.text);
        lastSectionLine = e.line;
      } else {
        writer->Gap();
        writer->Centred(e.text, kStyleBold);
      }
      continue;
    }
    if (!current) {
      if (e.kind == ElementKind::kPageBreak) continue;  // nothing to break yet
      open(unheaded(e.line));
    }
    if (e.kind == ElementKind::kSpeech && i + 1 < body.size() &&
        body[i + 1].kind == ElementKind::kSpeech && body[i + 1].dual) {
      const int a = Speaker(e);
      const int b = Speaker(body[i + 1]);
      writer->SpeechPair(e, a, body[i + 1], b);
      ++i;
      continue;
    }
    writer->Element(e, e.kind == ElementKind::kSpeech ? Speaker(e) : -1);
  }
  close();
  if (!pending.empty()) {
    Draft sectionsOnly = unheaded(lastSectionLine);  // named while the sections are pending
    EndWithSections(drafts, std::move(pending), std::move(sectionsOnly));
  }
  // A script without any cut is one topic, named after its title.
  if (drafts.size() == 1 && !drafts[0].scene && drafts[0].label.empty() &&
      drafts[0].words == "Opening" && !headings && cutLevel == 0) {
    drafts[0].words = "The script";
    for (const TitleEntry& t : script_.titlePage)
      if (UpperKey(t.key) == "TITLE" && !t.values.empty()) {
        drafts[0].words.clear();
        for (const StyledText& v : t.values)
          drafts[0].words += (drafts[0].words.empty() ? "" : " ") + PlainText(v);
        break;
      }
  }
  return drafts;
}

// Sections that no text follows are printed text too: their lines stand
// centred in bold at the end of the last topic (after a page break there, on
// its next page), or, before any topic, are a topic of their own.
void Importer::EndWithSections(std::vector<Draft>& drafts, std::vector<StyledText> sections,
                               Draft unheaded) const {
  if (drafts.empty()) {
    unheaded.sectionLines = std::move(sections);
    drafts.push_back(std::move(unheaded));
    return;
  }
  PageWriter w(g_);
  w.Lines() = std::move(drafts.back().body);
  if (w.Lines().empty() || !w.Lines().back().pageBreakAfter) w.Gap();
  for (const StyledText& s : sections) w.Centred(s, kStyleBold);
  drafts.back().body = std::move(w.Lines());
}

// The words of a topic in the topic list: its name up to the whole heading.
std::string Importer::ListName(const MadeTopic& t) const {
  std::string name = t.name;
  const std::size_t dot = name.find(" \xFA ");
  if (dot != std::string::npos) name.resize(dot);
  // Leaves 24 columns for the rest of a list line, but at least 8 characters for the name: 52 at a
  // window width of 80, where the text is 76 columns wide, and 8 at a width of 20.
  const std::size_t most = static_cast<std::size_t>(std::max(8, g_.textColumns - 24));
  if (name.size() > most) name.resize(most);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? std::string("?") : name;
}

bool Importer::Run(PlayDefinition& play, ImportSummary& summary, std::vector<ImportError>& errors) {
  std::vector<Draft> drafts = TextDrafts();
  if (drafts.empty()) {
    errors.push_back({1, "the script has no text to read after its title page"});
    return false;
  }

  // The text's topics from 1, in order; the speeches they hold.
  std::vector<MadeTopic> text;
  for (const Draft& d : drafts) {
    std::vector<MadeTopic> parts =
        parts_.Assemble(d, parts_.Split(d),
                        static_cast<std::uint16_t>(std::min<std::size_t>(text.size() + 1, 0xFFFF)));
    for (MadeTopic& t : parts) {
      text.push_back(std::move(t));
      draftOfTopic_.push_back(static_cast<int>(&d - drafts.data()));
    }
    if (text.size() > kLastTextTopic) {
      errors.push_back(
          {d.line, "the script's text needs more than " + std::to_string(kLastTextTopic) +
                       " topics (its scenes, and the parts of those too long for one), but a "
                       "play file has 399 before its next-scene entry, topic 400"});
      return false;
    }
  }
  for (std::size_t k = 0; k < text.size(); ++k) {
    for (const PageLine& l : text[k].lines)
      for (int s : l.speakers)
        if (s >= 0) {
          ++cast_[static_cast<std::size_t>(s)].speeches[static_cast<std::uint16_t>(k + 1)];
          ++cast_[static_cast<std::size_t>(s)].total;
        }
    listNames_.push_back(ListName(text[k]));
  }

  // The title page.
  std::vector<MadeTopic> extras;
  if (!script_.titlePage.empty()) {
    Draft d;
    d.words = "Title Page";
    PageWriter w(g_);
    for (const TitleEntry& entry : script_.titlePage) {
      const std::string key = UpperKey(entry.key);
      const bool centred = key == "TITLE" || key == "CREDIT" || key == "AUTHOR" ||
                           key == "AUTHORS" || key == "SOURCE";
      w.Gap();
      for (const StyledText& v : entry.values) {
        if (centred)
          w.Centred(v, key == "TITLE" ? kStyleBold : 0);
        else
          w.Left(v);
      }
    }
    d.body = std::move(w.Lines());
    d.line = script_.titlePage.front().line;
    if (!d.body.empty())
      for (MadeTopic& t : parts_.Assemble(d, parts_.Split(d), kFirstExtraTopic))
        extras.push_back(std::move(t));
  }

  // A topic for each character: the scenes where they speak.
  const std::size_t wordsRoom = static_cast<std::size_t>(std::max(8, g_.textColumns - 24));
  auto cut = [&](std::string s) {
    if (s.size() > wordsRoom) s.resize(wordsRoom);
    return s;
  };
  std::vector<Draft> characterDrafts;
  for (const Character& c : cast_) {
    Draft d;
    d.words = cut(c.name);
    d.headingLine = Plain(c.name);
    d.line = c.line;
    PageWriter w(g_);
    w.Left(Plain(Count(c.total, "speech", "speeches") + " in " +
                 Count(ScenesOf(c), "scene", "scenes") + ":"));
    w.Gap();
    std::vector<ListEntry> scenes;
    for (const auto& [topic, n] : c.speeches)
      scenes.push_back({topic, listNames_[topic - 1u], Count(n, "speech", "speeches")});
    WriteList(w, scenes, g_.textColumns);
    d.body = std::move(w.Lines());
    characterDrafts.push_back(std::move(d));
  }
  // The list of characters, leading to their topics.
  auto charactersDraft = [&](const std::vector<std::uint16_t>& targets) {
    Draft d;
    d.words = "Characters";
    d.headingLine = Plain("Characters");
    d.line = cast_.empty() ? 1 : cast_.front().line;
    PageWriter w(g_);
    w.Left(Plain("In the order they first speak:"));
    w.Gap();
    std::vector<ListEntry> characters;
    for (std::size_t k = 0; k < cast_.size(); ++k)
      characters.push_back(
          {targets[k], cut(cast_[k].name), Count(cast_[k].total, "speech", "speeches")});
    WriteList(w, characters, g_.textColumns);
    d.body = std::move(w.Lines());
    return d;
  };
  std::vector<std::vector<Range>> characterRanges;
  std::size_t characterTopics = 0;
  for (const Draft& d : characterDrafts) {
    characterRanges.push_back(parts_.Split(d));
    characterTopics += characterRanges.back().size();
  }
  std::uint16_t next = static_cast<std::uint16_t>(kFirstExtraTopic + extras.size());
  std::optional<std::uint16_t> charactersTopic;
  if (!cast_.empty()) {
    const Draft sizing = charactersDraft(std::vector<std::uint16_t>(cast_.size(), 0xFFFF));
    const std::vector<Range> ranges = parts_.Split(sizing);
    const std::uint32_t total = kFirstExtraTopic + static_cast<std::uint32_t>(extras.size()) +
                                static_cast<std::uint32_t>(ranges.size() + characterTopics) - 1;
    if (total > kMaxTopics) {
      errors.push_back({cast_.back().line, "the script has " + std::to_string(cast_.size()) +
                                               " speaking characters, a topic each: with its "
                                               "other topics the play would have " +
                                               std::to_string(total) + " topics, more than the " +
                                               std::to_string(kMaxTopics) +
                                               " a play file can hold"});
      return false;
    }
    std::vector<std::uint16_t> targets;
    std::uint32_t at = next + static_cast<std::uint32_t>(ranges.size());
    for (const auto& r : characterRanges) {
      targets.push_back(static_cast<std::uint16_t>(at));
      at += static_cast<std::uint32_t>(r.size());
    }
    charactersTopic = next;
    for (MadeTopic& t : parts_.Assemble(charactersDraft(targets), ranges, next))
      extras.push_back(std::move(t));
    for (std::size_t k = 0; k < characterDrafts.size(); ++k)
      for (MadeTopic& t : parts_.Assemble(characterDrafts[k], characterRanges[k], targets[k]))
        extras.push_back(std::move(t));
  }

  // The play's definition: the text, the next-scene entry, the rest. Every
  // name, the next-scene entry's too, is cut to the one length that keeps n
  // slots within the name table's 65,535 bytes: at most 10,923 topics leave
  // slots of 5 bytes, names of 4 characters.
  const std::size_t n =
      extras.empty() ? format::kNextScenePseudoTopic : kFirstExtraTopic + extras.size() - 1;
  const std::size_t nameLimit = std::min(kMaxShownTopicNameLength, kMax16 / n - 1);
  play = {};
  play.windowWidth = static_cast<std::uint8_t>(options_.windowWidth);
  play.topics.resize(n);
  auto define = [&](std::size_t number, const MadeTopic& t) {
    TopicDefinition& def = play.topics[number - 1];
    def.name = CutName(t.name, nameLimit);
    def.hasText = true;
    def.text = TextBytes(t.lines);
    def.line = t.line;
  };
  for (std::size_t k = 0; k < text.size(); ++k) define(k + 1, text[k]);
  for (std::size_t k = 0; k < extras.size(); ++k) define(kFirstExtraTopic + k, extras[k]);
  play.topics[format::kNextScenePseudoTopic - 1].name = CutName("Next Act/Scene", nameLimit);

  for (std::size_t k = 1; k <= text.size(); ++k)
    play.topicList.push_back(static_cast<std::uint16_t>(k));
  if (!script_.titlePage.empty() && !extras.empty() && !charactersTopic.has_value())
    play.topicList.push_back(kFirstExtraTopic);
  else if (!script_.titlePage.empty() && charactersTopic && *charactersTopic > kFirstExtraTopic)
    play.topicList.push_back(kFirstExtraTopic);
  if (charactersTopic) play.topicList.push_back(*charactersTopic);
  play.topicList.push_back(format::kNextScenePseudoTopic);
  play.listCount = static_cast<std::uint16_t>(play.topicList.size());
  play.topicList.resize(n, 1);
  std::size_t longest = 1;
  for (const TopicDefinition& t : play.topics) longest = std::max(longest, t.name.size());
  play.nameSize = static_cast<std::uint8_t>(longest + 1);
  play.topicCountLine = 1;
  play.nameSizeLine = 1;

  summary = {};
  summary.scenes = static_cast<int>(
      std::count_if(drafts.begin(), drafts.end(), [](const Draft& d) { return d.scene; }));
  summary.characters = static_cast<int>(cast_.size());
  summary.replaced = script_.replacedCharacters;
  for (const TopicDefinition& t : play.topics) {
    if (!t.hasText) continue;
    ++summary.topics;
    summary.pages += format::LayOutShown(t.text, play.windowWidth).pageCount;
  }
  return true;
}

}  // namespace

bool ImportFountain(std::string_view script, const ImportOptions& options, PlayDefinition& play,
                    ImportSummary& summary, std::vector<ImportError>& errors) {
  if (options.windowWidth < kMinImportWidth || options.windowWidth > kMaxImportWidth) {
    errors.push_back({0, "the width must be from " + std::to_string(kMinImportWidth) + " to " +
                             std::to_string(kMaxImportWidth)});
    return false;
  }
  FountainScript parsed;
  std::vector<ScriptError> scriptErrors;
  if (!ReadFountainScript(script, {options.keepNotes, options.replaceMissing}, parsed,
                          scriptErrors)) {
    for (ScriptError& e : scriptErrors) errors.push_back({e.line, std::move(e.reason)});
    return false;
  }
  // If one topic fails to pack at 40,000, the whole play is built again at 20,000, because smaller
  // parts change the topic numbers and every reference to them. An error from Run itself ends the
  // import at once.
  for (const std::size_t limit : kByteLimits) {
    if (!Importer(parsed, options, limit).Run(play, summary, errors)) return false;
    // Every block must pack into the reader's buffer of 65,535 bytes.
    const CharTable table = ChooseCharTable(play);
    const bool fits = std::all_of(play.topics.begin(), play.topics.end(), [&](auto& t) {
      if (!t.hasText) return true;
      const EncodedText e = EncodeTopicText(t.text, table);
      // Both twice the packed size and the decoded size have to fit: a block of 32,767 bytes
      // passes with 65,534, one of 32,768 does not.
      return std::max(e.block.size() * 2, e.decodedLength) <= kMax16;
    });
    if (fits) return true;
  }
  errors.push_back({1, "a topic's text does not pack into the reader's buffer"});
  return false;
}

bool ImportFountainFile(std::string_view script, std::string_view scriptName,
                        const ImportOptions& options, std::vector<std::uint8_t>& out,
                        ImportSummary& summary, std::vector<std::string>& errors) {
  out.clear();
  PlayDefinition play;
  std::vector<ImportError> importErrors;
  if (!ImportFountain(script, options, play, summary, importErrors)) {
    for (const ImportError& e : importErrors)
      errors.push_back(platform::ShownName(scriptName) +
                       (e.line > 0 ? ":" + std::to_string(e.line) : "") + ": " + e.reason);
    return false;
  }
  return WritePlayFile(play, scriptName, out, errors);
}

// Only a dot inside the file name, after its first character, starts an extension: "act.fountain"
// gives "act.SCR", ".fountain" gives ".fountain.SCR", and "plays.v2/hamlet" gives
// "plays.v2/hamlet.SCR".
std::string DefaultImportOutput(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A name that begins with its only dot (".fountain") has no extension.
  const std::size_t nameStart = platform::DirectoryPrefix(path).size();
  const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
  return std::string(hasExtension ? path.substr(0, dot) : path) + ".SCR";
}

std::string FormatImportSummary(const ImportSummary& s) {
  return Count(s.scenes, "scene", "scenes") + ", " +
         Count(s.characters, "character", "characters") + ", " +
         Count(s.topics, "topic", "topics") + ", " + Count(s.pages, "page", "pages") + ", " +
         Count(s.replaced, "character", "characters") + " replaced";
}

}  // namespace scrtool
