#include "tools/fountain/fountain_import.h"

#include <algorithm>
#include <new>
#include <optional>

#include "format/play_file_format.h"
#include "platform/file_system.h"
#include "tools/fountain/fountain_character_topics.h"
#include "tools/fountain/fountain_draft_source.h"
#include "tools/fountain/fountain_page_layout.h"
#include "tools/fountain/fountain_script.h"
#include "tools/fountain/fountain_text_topics.h"
#include "tools/fountain/fountain_topic_names.h"
#include "tools/fountain/fountain_topic_numbers.h"
#include "tools/fountain/fountain_topic_parts.h"
#include "tools/scr_file/play_file_writer.h"
#include "tools/scr_file/shown_text.h"

namespace scrtool {
namespace {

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

// A name cut to `limit` characters, without the blanks or the middle dot
// the cut leaves at its end.
std::string CutName(std::string_view name, std::size_t limit) {
  std::string cut(name.substr(0, limit));
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\xFA')) cut.pop_back();
  return cut;
}

// The stages in order, each taking what the one before made: the elements
// laid out as drafts (DraftSource), the drafts cut into the text's topics
// (TextTopics), the title page and the characters' topics numbered after
// them (CharacterTopics), and the play's definition.
class Importer {
 public:
  Importer(FountainReader& reader, const ImportOptions& options)
      : options_(options),
        g_(GeometryForWidth(options.windowWidth)),
        partLines_(g_),
        parts_(partLines_, kByteLimit),
        smallerParts_(partLines_, kSmallerByteLimit),
        source_(reader, g_, parts_),
        text_(parts_, kSmallerByteLimit) {}

  // The play of the script, its texts cut at kByteLimit.
  bool Run(PlayDefinition& play, ImportSummary& summary, std::vector<Diagnostic>& errors);
  // The play Run made, its texts cut at kSmallerByteLimit: the drafts that
  // limit cuts otherwise are cut again, the other topics kept as they are.
  bool CutSmaller(PlayDefinition& play, ImportSummary& summary, std::vector<Diagnostic>& errors);

 private:
  bool Finish(const TopicParts& parts, PlayDefinition& play, ImportSummary& summary,
              std::vector<Diagnostic>& errors);
  void NameTextTopics();
  void Define(std::vector<MadeTopic>& extras, std::optional<std::uint16_t> charactersTopic,
              PlayDefinition& play);

  const ImportOptions& options_;
  PageGeometry g_;
  PartLines partLines_;
  TopicParts parts_;
  TopicParts smallerParts_;
  DraftSource source_;
  TextTopics text_;
};

bool Importer::Run(PlayDefinition& play, ImportSummary& summary, std::vector<Diagnostic>& errors) {
  source_.Start();
  Draft d;
  DraftSource::Step step;
  while ((step = source_.Next(text_.Topics().size(), d, errors)) == DraftSource::Step::kDraft)
    if (!text_.Add(std::move(d), errors)) return false;
  if (step == DraftSource::Step::kFailed) return false;
  if (text_.Topics().empty()) {
    errors.push_back({.line = 1, .reason = "the script has no text to read after its title page"});
    return false;
  }
  return Finish(parts_, play, summary, errors);
}

bool Importer::CutSmaller(PlayDefinition& play, ImportSummary& summary,
                          std::vector<Diagnostic>& errors) {
  return text_.CutSmaller(smallerParts_, play, errors) &&
         Finish(smallerParts_, play, summary, errors);
}

// The closing stage, after the text's topics: the speeches counted, the
// title page, the characters, the play's definition, the summary.
bool Importer::Finish(const TopicParts& parts, PlayDefinition& play, ImportSummary& summary,
                      std::vector<Diagnostic>& errors) {
  NameTextTopics();
  CharacterTopics characters(g_, source_.Cast());
  characters.CountSpeeches(text_.Topics(), text_.DraftOfTopic());
  std::vector<MadeTopic> extras;
  const Draft& title = source_.TitleDraft();
  if (source_.HasTitlePage() && !title.body.empty())
    extras = parts.Assemble(title, parts.Split(title), kFirstExtraTopic);
  std::optional<std::uint16_t> charactersTopic;
  if (!characters.Empty() && !characters.Make(parts, extras, charactersTopic, errors)) return false;
  Define(extras, charactersTopic, play);
  summary = {};
  summary.scenes = text_.Scenes();
  summary.characters = static_cast<int>(source_.Cast().size());
  summary.replaced = source_.ReplacedCharacters();
  summary.unaccented = source_.UnaccentedLetters();
  for (const std::vector<MadeTopic>* topics : {&text_.Topics(), &extras})
    for (const MadeTopic& t : *topics) {
      ++summary.topics;
      summary.pages += t.pages;
    }
  return true;
}

// The text's topics named as a whole, each within the topic list's cell,
// by the words that tell its scene from the others.
void Importer::NameTextTopics() {
  std::vector<NamePieces> pieces;
  for (const MadeTopic& t : text_.Topics()) pieces.push_back(t.naming);
  std::vector<std::string> names = TextTopicNames(pieces, kTopicListCell);
  for (std::size_t k = 0; k < names.size(); ++k) text_.Topics()[k].name = std::move(names[k]);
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
  play.facts.title = source_.PlayTitle();
  play.windowWidth = static_cast<std::uint8_t>(options_.windowWidth);
  play.topics.resize(n);
  auto define = [&](std::size_t number, MadeTopic& t) {
    TopicDefinition& def = play.topics[number - 1];
    def.name = CutName(t.name, nameLimit);
    def.hasText = true;
    def.text = std::move(t.text);
    def.line = t.line;
  };
  std::vector<MadeTopic>& text = text_.Topics();
  for (std::size_t k = 0; k < text.size(); ++k) define(k + 1, text[k]);
  for (std::size_t k = 0; k < extras.size(); ++k) define(kFirstExtraTopic + k, extras[k]);
  play.topics[format::kNextScenePseudoTopic - 1].name = CutName("Next Act/Scene", nameLimit);

  for (std::size_t k = 1; k <= text.size(); ++k)
    play.topicList.push_back(static_cast<std::uint16_t>(k));
  if (source_.HasTitlePage() && !extras.empty() && !charactersTopic.has_value())
    play.topicList.push_back(kFirstExtraTopic);
  else if (source_.HasTitlePage() && charactersTopic && *charactersTopic > kFirstExtraTopic)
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
