// The page-lines stage of the import: the script's elements, pulled from
// the reader, laid out as page lines and gathered into drafts, a draft a
// scene (or a section's text), each handed on once the next begins so that
// only one scene's lines are held at a time. It reads the title page into
// a draft of its own first, and records every speaking character in the
// order of their first cue. The lines the cutting adds to each part (its
// top, the link to the next) are written here too (PartLines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fountain/fountain_page_layout.h"
#include "tools/fountain/fountain_script.h"
#include "tools/fountain/fountain_topic_parts.h"
#include "tools/scr_file/diagnostic.h"

namespace scrtool {

// A line of `before`, a cross-reference to `topic` shown as `words`, `after`.
PageLine CrossRefLine(std::string_view before, std::uint16_t topic, std::string_view words,
                      std::string_view after);

// The lines of a part beside its body: its top and the link to the next.
class PartLines final : public PartLineWriter {
 public:
  explicit PartLines(const PageGeometry& geometry) : g_(geometry) {}

  PageLines Top(const Draft& d, bool first, std::string_view partText) const override;
  // 2 where "Continued in part n of n" fits the text columns, else 3
  // ("Continued in" a line above the link's words "part n of n", which fit
  // the narrowest width's 16 columns up to 999 parts).
  int LinkLines(std::size_t parts) const override;
  PageLines Link(std::uint16_t next, int part, int parts, int lines) const override;
  const PageGeometry& Geometry() const override { return g_; }

 private:
  PageGeometry g_;
};

// A speaking character: the cue's name as first written, and its line.
struct CastMember {
  std::string name;
  int line;
};

class DraftSource {
 public:
  // `bound` cuts the text as the import does: the fewest parts of the lines
  // held tell whether the text can still fit its topics.
  DraftSource(FountainReader& reader, const PageGeometry& geometry, const TopicParts& bound);

  // The title page read, the body's first element next.
  void Start();
  bool HasTitlePage() const { return titlePage_; }
  const Draft& TitleDraft() const { return titleDraft_; }
  // The first line of the title page's first Title with one: the title the
  // play file records.
  const std::string& PlayTitle() const { return playTitle_; }

  enum class Step { kDraft, kEnd, kFailed };
  // The next finished draft of the text into `d`; `textTopics`: the topics
  // the drafts before it were cut into. kFailed when the text cannot fit
  // the play, `errors` saying why.
  Step Next(std::size_t textTopics, Draft& d, std::vector<Diagnostic>& errors);

  const std::vector<CastMember>& Cast() const { return cast_; }
  int ReplacedCharacters() const { return reader_.ReplacedCharacters(); }
  int UnaccentedLetters() const { return reader_.UnaccentedLetters(); }

 private:
  void ReadTitlePage();
  bool NextElement();
  bool Opens(const ScriptElement& e) const;
  bool Element(std::size_t textTopics, std::vector<Diagnostic>& errors);
  bool IsCut(const ScriptElement& e) const;
  void Cut(const ScriptElement& e);
  void Section(const ScriptElement& e);
  bool Printed(const ScriptElement& e, const ScriptElement* partner,
               std::vector<Diagnostic>& errors);
  bool Within(std::size_t textTopics, const ScriptElement& e, std::vector<Diagnostic>& errors);
  Draft Unheaded(int line) const;
  void EndWithSections();
  void CloseDraft();
  void OpenDraft(Draft d);
  void Last();
  int Speaker(const ScriptElement& e);

  FountainReader& reader_;
  PageGeometry g_;
  const TopicParts& bound_;

  bool titlePage_ = false;  // the script has one
  Draft titleDraft_;
  std::optional<std::string> title_;
  std::string playTitle_;

  bool headings_ = false;
  int cutLevel_ = 0, actLevel_ = 0;
  // The element being read, and the one after it (a dual speech's partner).
  ScriptElement e_, next_;
  bool haveNext_ = false;
  bool held_ = false;  // e_ waits to be read: a draft was handed on before it
  bool ended_ = false;
  std::vector<StyledText> pending_;  // sections waiting for the next topic
  std::optional<PageWriter> writer_;
  std::optional<Draft> current_;
  // The draft closed last, handed on once another begins: a script of one
  // draft names it after its title.
  std::optional<Draft> closed_;
  int opened_ = 0;
  int act_ = 0, sceneInAct_ = 0;
  std::string lastSection_;
  int lastSectionLine_ = 1;
  std::size_t section_ = 0;  // sections read

  std::vector<CastMember> cast_;
  std::map<std::string, int> castIndex_;
};

}  // namespace scrtool
