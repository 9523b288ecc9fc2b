// The numbering stage of the import: after the text's topics, the list of
// characters and a topic for each character, the scenes where they speak.
// Each is cut into its parts and numbered first; the list's
// cross-references are then written to those numbers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/fountain/fountain_draft_source.h"
#include "tools/fountain/fountain_page_layout.h"
#include "tools/fountain/fountain_topic_parts.h"
#include "tools/scr_file/diagnostic.h"

namespace scrtool {

// "1 speech", "12 speeches".
std::string Count(int n, const char* one, const char* many);

class CharacterTopics {
 public:
  CharacterTopics(const PageGeometry& geometry, const std::vector<CastMember>& cast);

  // The speeches each character has in each of the text's topics, and the
  // topics' words in the lists that lead to them; `draftOfTopic`: the
  // scene of each topic, by number - 1.
  void CountSpeeches(const std::vector<MadeTopic>& text, const std::vector<int>& draftOfTopic);
  // The list and the characters' topics after `extras`, numbered on from
  // it; false (with the reason) when the play cannot have so many topics.
  bool Make(const TopicParts& parts, std::vector<MadeTopic>& extras,
            std::optional<std::uint16_t>& charactersTopic, std::vector<Diagnostic>& errors) const;
  bool Empty() const { return cast_.empty(); }

 private:
  struct Character;
  std::string ListName(const MadeTopic& t) const;
  std::string ListWords(std::string s) const;
  Draft CharacterDraft(const Character& c) const;
  Draft CharactersDraft(std::vector<std::size_t>& entryLines) const;
  // The scenes a character speaks in: the parts of one scene count once.
  int ScenesOf(const Character& c) const;

  PageGeometry g_;
  struct Character {
    std::string name;  // as first written
    int line;
    std::map<std::uint16_t, int> speeches;  // by topic
    int total = 0;
  };
  std::vector<Character> cast_;
  std::vector<std::string> listNames_;  // of the text topics, by number - 1
  std::vector<int> draftOfTopic_;       // the scene (draft) of each text topic, by number - 1
};

}  // namespace scrtool
