#include "tools/fountain/fountain_import.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <span>

#include "format/cp437_letters.h"
#include "format/play_file_format.h"
#include "platform/base_letters.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "tools/fountain/fountain_page_layout.h"
#include "tools/fountain/fountain_script.h"
#include "tools/fountain/fountain_topic_names.h"
#include "tools/fountain/fountain_topic_parts.h"
#include "tools/scr_file/play_file_writer.h"
#include "tools/scr_file/shown_text.h"

namespace scrtool {
namespace {

constexpr std::uint16_t kFirstExtraTopic = format::kNextScenePseudoTopic + 1;
constexpr std::uint32_t kMaxTopics = 65535 / format::kIndexEntrySize + 1;  // the writer's limit
constexpr std::size_t kMax16 = 65535;
// The decoded size a topic is cut at; a play with a text whose block would
// pass the reader's 65,535-byte buffer has its texts cut at the smaller,
// which packs into at most 1.5 bytes a character, so always fits.
constexpr std::size_t kByteLimit = 40000;
constexpr std::size_t kSmallerByteLimit = 20000;

// Whether every block packs into the reader's buffer of 65,535 bytes.
bool Packs(const PlayEncoding& encoding) {
  return std::all_of(encoding.sizes.begin(), encoding.sizes.end(), [](const EncodedSize& e) {
    return std::max(e.block * 2, e.decodedLength) <= kMax16;
  });
}

std::string PlainText(const StyledText& t) { return t.chars; }

// A name in capitals, as the code page writes them: a small letter without a
// capital of its own is its base letters in capitals, so that "@Zoë" and
// "ZOE" (a cue ZOË) are one character.
std::string UpperKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (const char c : name) {
    const std::uint8_t b = format::Cp437ToUpper(static_cast<std::uint8_t>(c));
    const std::string_view base =
        format::IsCp437Lower(b) ? platform::BaseLetters(platform::Cp437ToUnicode(b)) : "";
    if (base.empty()) key += static_cast<char>(b);
    for (const char l : base) key += static_cast<char>(l - 'a' + 'A');
  }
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
// Returns the line of each entry's cross-reference.
std::vector<std::size_t> WriteList(PageWriter& w, const std::vector<ListEntry>& entries,
                                   int columns) {
  std::vector<std::size_t> lines;
  const std::size_t room = static_cast<std::size_t>(columns);
  const bool stacked = std::any_of(entries.begin(), entries.end(), [&](const ListEntry& e) {
    return 2 + e.words.size() + 2 + e.count.size() > room;
  });
  for (const ListEntry& e : entries) {
    lines.push_back(w.Lines().size());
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
  return lines;
}

class Importer {
 public:
  Importer(FountainReader& reader, const ImportOptions& options)
      : reader_(reader),
        options_(options),
        g_(GeometryForWidth(options.windowWidth)),
        parts_(g_, kByteLimit),
        smallerParts_(g_, kSmallerByteLimit) {}

  // The play of the script, its texts cut at kByteLimit.
  bool Run(PlayDefinition& play, ImportSummary& summary, std::vector<Diagnostic>& errors);
  // The play Run made, its texts cut at kSmallerByteLimit: the drafts that
  // limit cuts otherwise are cut again, the other topics kept as they are.
  bool CutSmaller(PlayDefinition& play, ImportSummary& summary, std::vector<Diagnostic>& errors);

 private:
  void ReadTitlePage();
  bool TextTopics(std::vector<Diagnostic>& errors);
  bool ReadText(std::vector<Diagnostic>& errors);
  bool IsCut(const ScriptElement& e) const;
  bool Cut(const ScriptElement& e, std::vector<Diagnostic>& errors);
  void Section(const ScriptElement& e);
  bool Printed(const ScriptElement& e, const ScriptElement* partner,
               std::vector<Diagnostic>& errors);
  bool Within(const ScriptElement& e, std::vector<Diagnostic>& errors);
  bool RefuseText(int line, std::vector<Diagnostic>& errors) const;
  Draft Unheaded(int line) const;
  void EndWithSections();
  void CloseDraft();
  bool OpenDraft(Draft d, std::vector<Diagnostic>& errors);
  bool MakeTextTopics(Draft& d, std::vector<Diagnostic>& errors);
  bool Finish(const TopicParts& parts, PlayDefinition& play, ImportSummary& summary,
              std::vector<Diagnostic>& errors);
  std::string ListName(const MadeTopic& t) const;
  void CountSpeeches();
  std::string ListWords(std::string s) const;
  struct Character;
  Draft CharacterDraft(const Character& c) const;
  Draft CharactersDraft(std::vector<std::size_t>& entryLines) const;
  bool CharacterTopics(const TopicParts& parts, std::vector<MadeTopic>& extras,
                       std::optional<std::uint16_t>& charactersTopic,
                       std::vector<Diagnostic>& errors) const;
  void Define(std::vector<MadeTopic>& extras, std::optional<std::uint16_t> charactersTopic,
              PlayDefinition& play);
  int Speaker(const ScriptElement& e);
  // The scenes a character speaks in: the parts of one scene count once.
  int ScenesOf(const Character& c) const;

  FountainReader& reader_;
  const ImportOptions& options_;
  PageGeometry g_;
  TopicParts parts_;
  TopicParts smallerParts_;

  bool titlePage_ = false;  // the script has one
  Draft titleDraft_;
  std::optional<std::string> title_;  // the value of its first Title with one, its lines joined
  std::string playTitle_;             // that value's first line: the title the file records

  // The cutting of the text (TextTopics).
  bool headings_ = false;
  int cutLevel_ = 0, actLevel_ = 0;
  std::vector<StyledText> pending_;  // sections waiting for the next topic
  std::optional<PageWriter> writer_;
  std::optional<Draft> current_;
  // The draft closed last, made into topics once another begins: a script
  // of one draft names it after its title.
  std::optional<Draft> closed_;
  int opened_ = 0;
  int act_ = 0, sceneInAct_ = 0;
  std::string lastSection_;
  int lastSectionLine_ = 1;
  std::size_t section_ = 0;  // sections read

  std::vector<MadeTopic> text_;  // the text's topics, from 1
  // The topics of each draft, text_[first, first + count); the draft itself
  // kept where the smaller limit cuts it otherwise.
  struct DraftTopics {
    std::size_t first, count;
    std::optional<Draft> draft;
  };
  std::vector<DraftTopics> draftTopics_;
  int drafts_ = 0;  // made into text topics
  int scenes_ = 0;  // of them, scenes

  struct Character {
    std::string name;  // as first written
    int line;
    std::map<std::uint16_t, int> speeches;  // by topic
    int total = 0;
  };
  std::vector<Character> cast_;
  std::map<std::string, int> castIndex_;
  std::vector<std::string> listNames_;  // of the text topics, by number - 1
  std::vector<int> draftOfTopic_;       // the scene (draft) of each text topic, by number - 1
};

int Importer::ScenesOf(const Character& c) const {
  std::vector<int> scenes;
  for (const auto& [topic, n] : c.speeches) scenes.push_back(draftOfTopic_[topic - 1u]);
  return static_cast<int>(std::unique(scenes.begin(), scenes.end()) - scenes.begin());
}

int Importer::Speaker(const ScriptElement& e) {
  if (e.character.empty()) return -1;
  const auto [it, added] =
      castIndex_.try_emplace(UpperKey(e.character), static_cast<int>(cast_.size()));
  if (added) cast_.push_back({e.character, e.line, {}, 0});
  return it->second;
}

// The title page, laid out as its lines are read: each entry's values in
// the script's order, each line on its own; the title centred in bold, the
// credit, authors and source centred, the rest from the left.
void Importer::ReadTitlePage() {
  PageWriter w(g_);
  TitleLine line;
  std::string key;
  int entry = 0, titleEntry = 0;  // entries from 1; the one the title is taken from
  while (reader_.NextTitleLine(line)) {
    if (!titlePage_) titleDraft_.line = line.line;
    titlePage_ = true;
    if (line.entryStart) {
      key = UpperKey(line.key);
      ++entry;
      w.Gap();
    }
    if (!line.hasValue) continue;
    if (key == "TITLE" || key == "CREDIT" || key == "AUTHOR" || key == "AUTHORS" || key == "SOURCE")
      w.Centred(line.value, key == "TITLE" ? kStyleBold : 0);
    else
      w.Left(line.value);
    if (key == "TITLE" && (titleEntry == 0 || titleEntry == entry)) {
      titleEntry = entry;
      std::string& title = title_ ? *title_ : title_.emplace();
      if (title.empty()) playTitle_ = PlainText(line.value).substr(0, kMax16);
      title += (title.empty() ? "" : " ") + PlainText(line.value);
    }
  }
  titleDraft_.words = "Title Page";
  titleDraft_.body = std::move(w.Lines());
}

// The topics of a draft after those made; false when the text then needs
// more than it may have.
bool Importer::MakeTextTopics(Draft& d, std::vector<Diagnostic>& errors) {
  std::size_t wholeBytes = 0;
  const std::vector<Range> ranges = parts_.Split(d, &wholeBytes);
  std::vector<MadeTopic> parts = parts_.Assemble(
      d, ranges, static_cast<std::uint16_t>(std::min<std::size_t>(text_.size() + 1, 0xFFFF)));
  for (MadeTopic& t : parts) {
    text_.push_back(std::move(t));
    draftOfTopic_.push_back(drafts_);
  }
  ++drafts_;
  if (d.scene) ++scenes_;
  const int line = d.line;
  DraftTopics made{text_.size() - parts.size(), parts.size(), std::nullopt};
  // A draft of one part that fits the smaller limit whole is the same part there.
  if (ranges.size() > 1 || wholeBytes > kSmallerByteLimit) made.draft = std::move(d);
  draftTopics_.push_back(std::move(made));
  return text_.size() <= kLastTextTopic || RefuseText(line, errors);
}

// The script's text cut into topics: at each scene heading, or without
// headings at the sections of the deepest level that holds text; sections
// above the cuts (acts) go at the top of the next topic and number its
// scenes; text that no cut heads (before the first, or after an act's
// section) is a topic of its own.
//
// The text is read an element at a time and each draft made into topics
// once the next one begins, so that only one scene's lines are held at a
// time; a text that cannot fit its topics is refused as soon as that is
// certain.
bool Importer::TextTopics(std::vector<Diagnostic>& errors) {
  const ScriptOutline& outline = reader_.Outline();
  headings_ = outline.headings;
  cutLevel_ = headings_ ? 0 : outline.deepestTextLevel;
  // The shallowest level of the sections that are neither cuts nor below them.
  actLevel_ = cutLevel_ == 0 || outline.shallowestLevel < cutLevel_ ? outline.shallowestLevel : 0;
  if (!ReadText(errors)) return false;
  CloseDraft();
  if (!pending_.empty()) EndWithSections();
  if (!closed_) return true;
  // A script without any cut is one topic, named after its title.
  if (opened_ == 1 && !closed_->scene && closed_->label.empty() && closed_->words == "Opening" &&
      !headings_ && cutLevel_ == 0)
    closed_->words = title_.value_or("The script");
  return MakeTextTopics(*closed_, errors);
}

// The body's elements into drafts, each made into topics once the next begins.
bool Importer::ReadText(std::vector<Diagnostic>& errors) {
  ScriptElement e, next;
  bool haveNext = reader_.NextElement(next);
  while (haveNext) {
    e = std::move(next);
    haveNext = reader_.NextElement(next);
    bool ok = true;
    if (IsCut(e))
      ok = Cut(e, errors);
    else if (e.kind == ElementKind::kSection)
      Section(e);
    else if (e.kind == ElementKind::kSpeech && haveNext && next.kind == ElementKind::kSpeech &&
             next.dual) {
      ok = Printed(e, &next, errors);
      haveNext = reader_.NextElement(next);
    } else {
      ok = Printed(e, nullptr, errors);
    }
    if (!ok || !Within(e, errors)) return false;
  }
  return true;
}

bool Importer::IsCut(const ScriptElement& e) const {
  return e.kind == ElementKind::kSceneHeading ||
         (cutLevel_ > 0 && e.kind == ElementKind::kSection && e.level == cutLevel_);
}

bool Importer::Cut(const ScriptElement& e, std::vector<Diagnostic>& errors) {
  if (e.kind == ElementKind::kSection) ++section_;
  CloseDraft();
  ++sceneInAct_;
  Draft d;
  d.scene = true;
  d.line = e.line;
  d.heading = PlainText(e.text);
  // The scene's own number where the script gives one, else its place in its act.
  std::string number = e.sceneNumber;
  if (number.empty()) number = StatedSceneNumber(d.heading);
  if (number.empty()) number = std::to_string(sceneInAct_);
  d.label = (act_ > 0 ? RomanNumeral(act_) + "." : std::string()) + number;
  d.words = DistinguishingWords(d.heading);
  d.headingLine = e.sceneNumber.empty() ? e.text : Plain(e.sceneNumber + "  ");
  if (!e.sceneNumber.empty()) d.headingLine.Append(e.text);
  return OpenDraft(std::move(d), errors);
}

void Importer::Section(const ScriptElement& e) {
  // A section just before a cut heads the topic it begins, as an act does.
  const bool beforeCut = reader_.Outline().beforeHeading[section_++];
  if (e.level != actLevel_ && current_ && beforeCut) {
    pending_.push_back(e.text);
  } else if (e.level == actLevel_ || !current_) {
    CloseDraft();
    if (e.level == actLevel_) {
      ++act_;
      sceneInAct_ = 0;
    }
    pending_.push_back(e.text);
    lastSection_ = PlainText(e.text);
    lastSectionLine_ = e.line;
  } else {
    writer_->Gap();
    writer_->Centred(e.text, kStyleBold);
  }
}

// Printed text into the open topic (a new one when none is open); `partner`:
// the speech spoken at once with `e`.
bool Importer::Printed(const ScriptElement& e, const ScriptElement* partner,
                       std::vector<Diagnostic>& errors) {
  if (!current_) {
    if (e.kind == ElementKind::kPageBreak) return true;  // nothing to break yet
    if (!OpenDraft(Unheaded(e.line), errors)) return false;
  }
  // An element of more lines than the whole text may have.
  if (e.cutShort) return RefuseText(current_->line, errors);
  if (partner) {
    const int a = Speaker(e);
    const int b = Speaker(*partner);
    writer_->SpeechPair(e, a, *partner, b);
  } else {
    writer_->Element(e, e.kind == ElementKind::kSpeech ? Speaker(e) : -1);
  }
  return true;
}

// Whether the play can still hold what is read: the text's topics, the
// lines waiting for the next one, a topic for every character.
bool Importer::Within(const ScriptElement& e, std::vector<Diagnostic>& errors) {
  if (current_ && text_.size() + parts_.LeastParts(writer_->Lines()) > kLastTextTopic)
    return RefuseText(current_->line, errors);
  if (pending_.size() > parts_.MostLines(kLastTextTopic)) return RefuseText(e.line, errors);
  // Every character has a topic, and their list one more.
  if (cast_.size() <= kMaxTopics - kFirstExtraTopic) return true;
  errors.push_back({.line = cast_.back().line,
                    .reason = "the script has more than " +
                              std::to_string(kMaxTopics - kFirstExtraTopic) +
                              " speaking characters, a topic each: with its other "
                              "topics the play would pass the " +
                              std::to_string(kMaxTopics) + " topics a play file can have"});
  return false;
}

bool Importer::RefuseText(int line, std::vector<Diagnostic>& errors) const {
  errors.push_back({.line = line,
                    .reason = "the script's text needs more than " +
                              std::to_string(kLastTextTopic) +
                              " topics (its scenes, and the parts of those too long for one), "
                              "but a play file has 399 before its next-scene entry, topic 400"});
  return false;
}

// A topic of text that no cut heads: named after the act's section above it.
Draft Importer::Unheaded(int line) const {
  Draft d;
  d.line = line;
  d.label = act_ > 0 ? RomanNumeral(act_) : std::string();
  d.words = pending_.empty() ? std::string("Opening") : DistinguishingWords(lastSection_);
  if (d.words.empty()) d.words = pending_.empty() ? "Opening" : lastSection_;
  return d;
}

// Sections that no text follows are printed text too: their lines stand
// centred in bold at the end of the last topic (after a page break there, on
// its next page), or, before any topic, are a topic of their own.
void Importer::EndWithSections() {
  if (!closed_) {
    Draft d = Unheaded(lastSectionLine_);  // named while the sections are pending
    d.sectionLines = std::move(pending_);
    pending_.clear();
    closed_ = std::move(d);
    ++opened_;
    return;
  }
  PageWriter w(g_);
  w.Lines() = std::move(closed_->body);
  if (w.Lines().empty() || !w.Lines().back().pageBreakAfter) w.Gap();
  for (const StyledText& section : pending_) w.Centred(section, kStyleBold);
  pending_.clear();
  closed_->body = std::move(w.Lines());
}

void Importer::CloseDraft() {
  if (!current_) return;
  current_->body = std::move(writer_->Lines());
  closed_ = std::move(*current_);
  current_.reset();
  writer_.reset();
}

bool Importer::OpenDraft(Draft d, std::vector<Diagnostic>& errors) {
  if (closed_ && !MakeTextTopics(*closed_, errors)) return false;
  closed_.reset();
  d.sectionLines = std::move(pending_);
  pending_.clear();
  current_ = std::move(d);
  writer_.emplace(g_);
  ++opened_;
  return true;
}

// The words of a topic in the topic list: its name up to the whole heading.
std::string Importer::ListName(const MadeTopic& t) const {
  std::string name = t.name;
  const std::size_t dot = name.find(" \xFA ");
  if (dot != std::string::npos) name.resize(dot);
  const std::size_t most = static_cast<std::size_t>(std::max(8, g_.textColumns - 24));
  if (name.size() > most) name.resize(most);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? std::string("?") : name;
}

bool Importer::Run(PlayDefinition& play, ImportSummary& summary, std::vector<Diagnostic>& errors) {
  reader_.Restart(parts_.MostLines(kLastTextTopic));
  ReadTitlePage();
  if (!TextTopics(errors)) return false;
  if (text_.empty()) {
    errors.push_back({.line = 1, .reason = "the script has no text to read after its title page"});
    return false;
  }
  return Finish(parts_, play, summary, errors);
}

bool Importer::CutSmaller(PlayDefinition& play, ImportSummary& summary,
                          std::vector<Diagnostic>& errors) {
  std::vector<MadeTopic> made = std::move(text_);
  text_.clear();
  draftOfTopic_.clear();
  for (std::size_t k = 0; k < draftTopics_.size(); ++k) {
    DraftTopics& d = draftTopics_[k];
    std::vector<MadeTopic> parts;
    if (d.draft) {
      parts = smallerParts_.Assemble(
          *d.draft, smallerParts_.Split(*d.draft),
          static_cast<std::uint16_t>(std::min<std::size_t>(text_.size() + 1, 0xFFFF)));
    } else {
      // Its texts as the play took them.
      for (std::size_t t = d.first; t < d.first + d.count; ++t) {
        made[t].text = std::move(play.topics[t].text);
        parts.push_back(std::move(made[t]));
      }
    }
    d.first = text_.size();
    d.count = parts.size();
    for (MadeTopic& t : parts) {
      text_.push_back(std::move(t));
      draftOfTopic_.push_back(static_cast<int>(k));
    }
    if (text_.size() > kLastTextTopic) return RefuseText(text_.back().line, errors);
  }
  return Finish(smallerParts_, play, summary, errors);
}

// The closing stage, after the text's topics: the speeches counted, the
// title page, the characters, the play's definition, the summary.
bool Importer::Finish(const TopicParts& parts, PlayDefinition& play, ImportSummary& summary,
                      std::vector<Diagnostic>& errors) {
  CountSpeeches();
  std::vector<MadeTopic> extras;
  if (titlePage_ && !titleDraft_.body.empty())
    extras = parts.Assemble(titleDraft_, parts.Split(titleDraft_), kFirstExtraTopic);
  std::optional<std::uint16_t> charactersTopic;
  if (!cast_.empty() && !CharacterTopics(parts, extras, charactersTopic, errors)) return false;
  Define(extras, charactersTopic, play);
  summary = {};
  summary.scenes = scenes_;
  summary.characters = static_cast<int>(cast_.size());
  summary.replaced = reader_.ReplacedCharacters();
  summary.unaccented = reader_.UnaccentedLetters();
  for (const std::vector<MadeTopic>* topics : {&text_, &extras})
    for (const MadeTopic& t : *topics) {
      ++summary.topics;
      summary.pages += t.pages;
    }
  return true;
}

// The speeches each character has in each text topic, and the topics'
// words in the lists that lead to them.
void Importer::CountSpeeches() {
  for (Character& c : cast_) {
    c.speeches.clear();
    c.total = 0;
  }
  listNames_.clear();
  for (std::size_t k = 0; k < text_.size(); ++k) {
    for (int s : text_[k].speakers) {
      ++cast_[static_cast<std::size_t>(s)].speeches[static_cast<std::uint16_t>(k + 1)];
      ++cast_[static_cast<std::size_t>(s)].total;
    }
    listNames_.push_back(ListName(text_[k]));
  }
}

std::string Importer::ListWords(std::string s) const {
  const std::size_t room = static_cast<std::size_t>(std::max(8, g_.textColumns - 24));
  if (s.size() > room) s.resize(room);
  return s;
}

// A topic for each character: the scenes where they speak.
Draft Importer::CharacterDraft(const Character& c) const {
  Draft d;
  d.words = ListWords(c.name);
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
  return d;
}

// The list of characters, leading to their topics; `entryLines` gets the
// line of each one's cross-reference, whose topic is written once the
// topics are numbered.
Draft Importer::CharactersDraft(std::vector<std::size_t>& entryLines) const {
  Draft d;
  d.words = "Characters";
  d.headingLine = Plain("Characters");
  d.line = cast_.front().line;
  PageWriter w(g_);
  w.Left(Plain("In the order they first speak:"));
  w.Gap();
  std::vector<ListEntry> characters;
  for (const Character& c : cast_)
    characters.push_back({0, ListWords(c.name), Count(c.total, "speech", "speeches")});
  entryLines = WriteList(w, characters, g_.textColumns);
  d.body = std::move(w.Lines());
  return d;
}

// The list of characters and each character's topic after `extras`: each
// cut into its parts and numbered, then the list's cross-references
// written to the numbers.
bool Importer::CharacterTopics(const TopicParts& parts, std::vector<MadeTopic>& extras,
                               std::optional<std::uint16_t>& charactersTopic,
                               std::vector<Diagnostic>& errors) const {
  std::vector<Draft> drafts;
  std::vector<std::vector<Range>> ranges;
  std::size_t characterTopics = 0;
  for (const Character& c : cast_) {
    drafts.push_back(CharacterDraft(c));
    ranges.push_back(parts.Split(drafts.back()));
    characterTopics += ranges.back().size();
  }
  std::vector<std::size_t> entryLines;
  Draft list = CharactersDraft(entryLines);
  const std::vector<Range> listRanges = parts.Split(list);
  const std::uint32_t next = kFirstExtraTopic + static_cast<std::uint32_t>(extras.size());
  const std::uint32_t total =
      next + static_cast<std::uint32_t>(listRanges.size() + characterTopics) - 1;
  if (total > kMaxTopics) {
    errors.push_back({.line = cast_.back().line,
                      .reason = "the script has " + std::to_string(cast_.size()) +
                                " speaking characters, a topic each: with its "
                                "other topics the play would have " +
                                std::to_string(total) + " topics, more than the " +
                                std::to_string(kMaxTopics) + " a play file can hold"});
    return false;
  }
  std::vector<std::uint16_t> targets;
  std::uint32_t at = next + static_cast<std::uint32_t>(listRanges.size());
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    targets.push_back(static_cast<std::uint16_t>(at));
    list.body.SetCrossRefTopic(entryLines[k], targets.back());
    at += static_cast<std::uint32_t>(ranges[k].size());
  }
  charactersTopic = static_cast<std::uint16_t>(next);
  for (MadeTopic& t : parts.Assemble(list, listRanges, *charactersTopic))
    extras.push_back(std::move(t));
  for (std::size_t k = 0; k < drafts.size(); ++k)
    for (MadeTopic& t : parts.Assemble(drafts[k], ranges[k], targets[k]))
      extras.push_back(std::move(t));
  return true;
}

// The play's definition: the text, the next-scene entry, the rest. Every
// name, the next-scene entry's too, is cut to the one length that keeps n
// slots within the name table's 65,535 bytes: at most 10,923 topics leave
// slots of 5 bytes, names of 4 characters.
void Importer::Define(std::vector<MadeTopic>& extras, std::optional<std::uint16_t> charactersTopic,
                      PlayDefinition& play) {
  const std::size_t n =
      extras.empty() ? format::kNextScenePseudoTopic : kFirstExtraTopic + extras.size() - 1;
  const std::size_t nameLimit = std::min(kMaxShownTopicNameLength, kMax16 / n - 1);
  play = {};
  play.windowWidth = static_cast<std::uint8_t>(options_.windowWidth);
  play.facts.title = playTitle_;
  play.topics.resize(n);
  auto define = [&](std::size_t number, MadeTopic& t) {
    TopicDefinition& def = play.topics[number - 1];
    def.name = CutName(t.name, nameLimit);
    def.hasText = true;
    def.text = std::move(t.text);
    def.line = t.line;
  };
  for (std::size_t k = 0; k < text_.size(); ++k) define(k + 1, text_[k]);
  for (std::size_t k = 0; k < extras.size(); ++k) define(kFirstExtraTopic + k, extras[k]);
  play.topics[format::kNextScenePseudoTopic - 1].name = CutName("Next Act/Scene", nameLimit);

  for (std::size_t k = 1; k <= text_.size(); ++k)
    play.topicList.push_back(static_cast<std::uint16_t>(k));
  if (titlePage_ && !extras.empty() && !charactersTopic.has_value())
    play.topicList.push_back(kFirstExtraTopic);
  else if (titlePage_ && charactersTopic && *charactersTopic > kFirstExtraTopic)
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
}

}  // namespace

namespace {

// The play of the script and its encoding, counted once for the fit of its
// blocks and kept for the writer.
bool ImportPlay(std::string_view script, const ImportOptions& options, PlayDefinition& play,
                PlayEncoding& encoding, ImportSummary& summary, std::vector<Diagnostic>& errors) {
  if (options.windowWidth < kMinImportWidth || options.windowWidth > kMaxImportWidth) {
    errors.push_back({.line = 0,
                      .reason = "the width must be from " + std::to_string(kMinImportWidth) +
                                " to " + std::to_string(kMaxImportWidth)});
    return false;
  }
  FountainReader reader(script, {options.keepNotes, options.replaceMissing});
  if (!reader.Check(errors)) return false;
  Importer importer(reader, options);
  if (!importer.Run(play, summary, errors)) return false;
  encoding = EncodePlay(play);
  if (Packs(encoding)) return true;
  if (!importer.CutSmaller(play, summary, errors)) return false;
  encoding = EncodePlay(play);
  if (Packs(encoding)) return true;
  errors.push_back({.line = 1, .reason = "a topic's text does not pack into the reader's buffer"});
  return false;
}

}  // namespace

bool ImportFountain(std::string_view script, const ImportOptions& options, PlayDefinition& play,
                    ImportSummary& summary, std::vector<Diagnostic>& errors) {
  PlayEncoding encoding;
  return ImportPlay(script, options, play, encoding, summary, errors);
}

bool ImportFountainFile(std::string_view script, std::string_view scriptName,
                        const ImportOptions& options, std::vector<std::uint8_t>& out,
                        ImportSummary& summary, std::vector<Diagnostic>& errors) {
  out.clear();
  try {
    PlayDefinition play;
    PlayEncoding encoding;
    const std::size_t before = errors.size();
    if (!ImportPlay(script, options, play, encoding, summary, errors)) {
      for (std::size_t k = before; k < errors.size(); ++k) errors[k].file = scriptName;
      return false;
    }
    return WritePlayFile(play, encoding, scriptName, out, errors);
  } catch (const std::bad_alloc&) {
    // What the import held is gone by now: there is room for the message.
    std::vector<std::uint8_t>().swap(out);
    errors.push_back({.file = std::string(scriptName), .reason = "not enough memory to import it"});
    return false;
  }
}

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
         Count(s.replaced, "character", "characters") + " replaced" +
         (s.unaccented == 0
              ? ""
              : ", " + Count(s.unaccented, "letter", "letters") + " written without " +
                    (s.unaccented == 1 ? "its accent" : "their accents"));
}

}  // namespace scrtool
