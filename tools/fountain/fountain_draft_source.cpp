#include "tools/fountain/fountain_draft_source.h"

#include "format/cp437_letters.h"
#include "format/cross_ref_words.h"
#include "platform/base_letters.h"
#include "platform/cp437.h"
#include "tools/fountain/fountain_topic_names.h"
#include "tools/fountain/fountain_topic_numbers.h"

namespace scrtool {
namespace {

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

std::string PartWords(int part, int parts) {
  return "part " + std::to_string(part) + " of " + std::to_string(parts);
}

constexpr std::string_view kContinuedIn = "Continued in";
constexpr std::size_t kMostFactBytes = 0xFFFF;  // a fact of the play file has a 16-bit length

}  // namespace

PageLine CrossRefLine(std::string_view before, std::uint16_t topic, std::string_view words,
                      std::string_view after) {
  PageLine line;
  line.bytes.assign(before.begin(), before.end());
  format::AppendCrossRef(line.bytes, topic,
                         {reinterpret_cast<const std::uint8_t*>(words.data()), words.size()});
  line.bytes.insert(line.bytes.end(), after.begin(), after.end());
  line.crossRefs = 1;
  return line;
}

PageLines PartLines::Top(const Draft& d, bool first, std::string_view partText) const {
  PageWriter w(g_);
  if (first) {
    for (const StyledText& s : d.sectionLines) w.Centred(s, kStyleBold);
  }
  StyledText heading = d.headingLine;
  if (!heading.Empty() || !partText.empty()) {
    w.Gap();
    if (heading.Empty()) {
      heading = Plain(d.label.empty() ? d.words : d.label + " " + d.words);
    }
    heading.Append(Plain(partText));
    w.Left(heading, kStyleBold);
  }
  PageLines lines = std::move(w.Lines());
  if (!lines.empty()) {
    lines.Open();
    lines.Close();
  }
  return lines;
}

int PartLines::LinkLines(std::size_t parts) const {
  const int last = static_cast<int>(parts);
  const std::string words = std::string(kContinuedIn) + " " + PartWords(last, last);
  return static_cast<int>(words.size()) <= g_.textColumns ? 2 : 3;
}

PageLines PartLines::Link(std::uint16_t next, int part, int parts, int lines) const {
  PageLines link;
  link.Open();
  link.Close();
  if (lines == 2) {
    link.Append(
        CrossRefLine("", next, std::string(kContinuedIn) + " " + PartWords(part, parts), ""));
  } else {
    link.Append({{kContinuedIn.begin(), kContinuedIn.end()}});
    link.Append(CrossRefLine("", next, PartWords(part, parts), ""));
  }
  return link;
}

DraftSource::DraftSource(FountainReader& reader, const PageGeometry& geometry,
                         const TopicParts& bound)
    : reader_(reader), g_(geometry), bound_(bound) {}

void DraftSource::Start() {
  reader_.Restart(TopicParts::MostLines(kLastTextTopic));
  ReadTitlePage();
  const ScriptOutline& outline = reader_.Outline();
  headings_ = outline.headings;
  cutLevel_ = headings_ ? 0 : outline.deepestTextLevel;
  // The shallowest level of the sections that are neither cuts nor below them.
  actLevel_ = cutLevel_ == 0 || outline.shallowestLevel < cutLevel_ ? outline.shallowestLevel : 0;
  haveNext_ = reader_.NextElement(next_);
}

int DraftSource::Speaker(const ScriptElement& e) {
  if (e.character.empty()) return -1;
  const auto [it, added] =
      castIndex_.try_emplace(UpperKey(e.character), static_cast<int>(cast_.size()));
  if (added) cast_.push_back({e.character, e.line});
  return it->second;
}

// The title page, laid out as its lines are read: each entry's values in
// the script's order, each line on its own; the title centred in bold, the
// credit, authors and source centred, the rest from the left.
void DraftSource::ReadTitlePage() {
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
      if (title.empty()) playTitle_ = PlainText(line.value).substr(0, kMostFactBytes);
      title += (title.empty() ? "" : " ") + PlainText(line.value);
    }
  }
  titleDraft_.words = "Title Page";
  titleDraft_.body = std::move(w.Lines());
}

// The script's text cut into drafts: at each scene heading, or without
// headings at the sections of the deepest level that holds text; sections
// above the cuts (acts) go at the top of the next draft and number its
// scenes; text that no cut heads (before the first, or after an act's
// section) is a draft of its own.
//
// A draft is handed on before the element that opens the next one is read,
// so that the topics of the drafts before are known to the bound on what
// the text may hold.
DraftSource::Step DraftSource::Next(std::size_t textTopics, Draft& d,
                                    std::vector<Diagnostic>& errors) {
  while (held_ || NextElement()) {
    held_ = false;
    if (Opens(e_)) {
      CloseDraft();
      if (closed_) {
        d = std::move(*closed_);
        closed_.reset();
        held_ = true;
        return Step::kDraft;
      }
    }
    if (!Element(textTopics, errors)) return Step::kFailed;
  }
  if (ended_) return Step::kEnd;
  ended_ = true;
  Last();
  if (!closed_) return Step::kEnd;
  d = std::move(*closed_);
  closed_.reset();
  return Step::kDraft;
}

bool DraftSource::NextElement() {
  if (!haveNext_) return false;
  e_ = std::move(next_);
  haveNext_ = reader_.NextElement(next_);
  return true;
}

// Whether `e` begins a draft.
bool DraftSource::Opens(const ScriptElement& e) const {
  return IsCut(e) ||
         (!current_ && e.kind != ElementKind::kSection && e.kind != ElementKind::kPageBreak);
}

bool DraftSource::Element(std::size_t textTopics, std::vector<Diagnostic>& errors) {
  bool ok = true;
  if (IsCut(e_)) {
    Cut(e_);
  } else if (e_.kind == ElementKind::kSection) {
    Section(e_);
  } else if (e_.kind == ElementKind::kSpeech && haveNext_ && next_.kind == ElementKind::kSpeech &&
             next_.dual) {
    ok = Printed(e_, &next_, errors);
    haveNext_ = reader_.NextElement(next_);
  } else {
    ok = Printed(e_, nullptr, errors);
  }
  return ok && Within(textTopics, e_, errors);
}

bool DraftSource::IsCut(const ScriptElement& e) const {
  return e.kind == ElementKind::kSceneHeading ||
         (cutLevel_ > 0 && e.kind == ElementKind::kSection && e.level == cutLevel_);
}

void DraftSource::Cut(const ScriptElement& e) {
  if (e.kind == ElementKind::kSection) ++section_;
  CloseDraft();
  ++sceneInAct_;
  Draft d;
  d.scene = true;
  d.line = e.line;
  d.heading = PlainText(e.text);
  // The scene's own number (#3#) as it stands where the script gives one,
  // else the act's numeral and the number the heading states or its place
  // in its act.
  std::string number = StatedSceneNumber(d.heading);
  if (number.empty()) number = std::to_string(sceneInAct_);
  d.label = !e.sceneNumber.empty() ? e.sceneNumber
                                   : (act_ > 0 ? RomanNumeral(act_) + "." : std::string()) + number;
  d.words = DistinguishingWords(d.heading);
  d.headingLine = e.sceneNumber.empty() ? e.text : Plain(e.sceneNumber + "  ");
  if (!e.sceneNumber.empty()) d.headingLine.Append(e.text);
  OpenDraft(std::move(d));
}

void DraftSource::Section(const ScriptElement& e) {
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
bool DraftSource::Printed(const ScriptElement& e, const ScriptElement* partner,
                          std::vector<Diagnostic>& errors) {
  if (!current_) {
    if (e.kind == ElementKind::kPageBreak) return true;  // nothing to break yet
    OpenDraft(Unheaded(e.line));
  }
  // An element of more lines than the whole text may have.
  if (e.cutShort) {
    errors.push_back({.line = current_->line, .reason = TooManyTextTopics()});
    return false;
  }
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
bool DraftSource::Within(std::size_t textTopics, const ScriptElement& e,
                         std::vector<Diagnostic>& errors) {
  const bool linesFit =
      !current_ || textTopics + bound_.LeastParts(writer_->Lines()) <= kLastTextTopic;
  if (!linesFit || pending_.size() > TopicParts::MostLines(kLastTextTopic)) {
    errors.push_back({.line = linesFit ? e.line : current_->line, .reason = TooManyTextTopics()});
    return false;
  }
  // Every character has a topic, and their list one more.
  if (cast_.size() <= kMaxPlayTopics - kFirstExtraTopic) return true;
  errors.push_back({.line = cast_.back().line,
                    .reason = "the script has more than " +
                              std::to_string(kMaxPlayTopics - kFirstExtraTopic) +
                              " speaking characters, a topic each: with its other "
                              "topics the play would pass the " +
                              std::to_string(kMaxPlayTopics) + " topics a play file can have"});
  return false;
}

// A topic of text that no cut heads: named after the act's section above it.
Draft DraftSource::Unheaded(int line) const {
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
void DraftSource::EndWithSections() {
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

void DraftSource::CloseDraft() {
  if (!current_) return;
  current_->body = std::move(writer_->Lines());
  // Text that no cut heads and that prints nothing (a forced action of no
  // words, say) is no topic: it would be an empty page.
  const bool prints =
      current_->scene || !current_->sectionLines.empty() || current_->body.FilledLines() > 0;
  if (prints) closed_ = std::move(*current_);
  current_.reset();
  writer_.reset();
}

void DraftSource::OpenDraft(Draft d) {
  d.sectionLines = std::move(pending_);
  pending_.clear();
  current_ = std::move(d);
  writer_.emplace(g_);
  ++opened_;
}

// The end of the text: the last draft closed, the sections after it ended.
void DraftSource::Last() {
  CloseDraft();
  if (!pending_.empty()) EndWithSections();
  // A script without any cut is one topic, named after its title.
  if (closed_ && opened_ == 1 && !closed_->scene && closed_->label.empty() &&
      closed_->words == "Opening" && !headings_ && cutLevel_ == 0)
    closed_->words = title_.value_or("The script");
}

}  // namespace scrtool
