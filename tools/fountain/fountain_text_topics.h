// The cutting stage of the import: the text's drafts cut into topics, from
// topic 1 in the script's order. The drafts that a smaller byte limit would
// cut otherwise are kept, so that a play whose part does not pack can have
// its text cut smaller without the script being read again.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tools/fountain/fountain_topic_parts.h"
#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_definition.h"

namespace scrtool {

class TextTopics {
 public:
  // Drafts cut by `parts`; `smallerLimit`: the byte limit of CutSmaller.
  TextTopics(const TopicParts& parts, std::size_t smallerLimit)
      : parts_(parts), smallerLimit_(smallerLimit) {}

  // The topics of `d` after those made; false when the text then needs
  // more than it may have.
  bool Add(Draft d, std::vector<Diagnostic>& errors);
  // The topics made again by `smaller`: the drafts it cuts otherwise cut
  // again, the other topics kept, their texts taken back from `play`, which
  // was defined from them.
  bool CutSmaller(const TopicParts& smaller, PlayDefinition& play, std::vector<Diagnostic>& errors);

  std::vector<MadeTopic>& Topics() { return text_; }
  const std::vector<MadeTopic>& Topics() const { return text_; }
  // The draft of each topic, by number - 1: the parts of a scene share one.
  const std::vector<int>& DraftOfTopic() const { return draftOfTopic_; }
  int Scenes() const { return scenes_; }

 private:
  const TopicParts& parts_;
  std::size_t smallerLimit_;
  std::vector<MadeTopic> text_;  // the text's topics, from 1
  // The topics of each draft, text_[first, first + count); the draft itself
  // kept where the smaller limit cuts it otherwise.
  struct DraftTopics {
    std::size_t first, count;
    std::optional<Draft> draft;
  };
  std::vector<DraftTopics> draftTopics_;
  std::vector<int> draftOfTopic_;
  int drafts_ = 0;
  int scenes_ = 0;  // of the drafts, scenes
};

}  // namespace scrtool
