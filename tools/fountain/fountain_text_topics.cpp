#include "tools/fountain/fountain_text_topics.h"

#include <algorithm>

#include "tools/fountain/fountain_topic_numbers.h"

namespace scrtool {

// The topics of a draft after those made; false when the text then needs
// more than it may have.
bool TextTopics::Add(Draft d, std::vector<Diagnostic>& errors) {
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
  if (ranges.size() > 1 || wholeBytes > smallerLimit_) made.draft = std::move(d);
  draftTopics_.push_back(std::move(made));
  if (text_.size() <= kLastTextTopic) return true;
  errors.push_back({.line = line, .reason = TooManyTextTopics()});
  return false;
}

bool TextTopics::CutSmaller(const TopicParts& smaller, PlayDefinition& play,
                            std::vector<Diagnostic>& errors) {
  std::vector<MadeTopic> made = std::move(text_);
  text_.clear();
  draftOfTopic_.clear();
  for (std::size_t k = 0; k < draftTopics_.size(); ++k) {
    DraftTopics& d = draftTopics_[k];
    std::vector<MadeTopic> parts;
    if (d.draft) {
      parts = smaller.Assemble(
          *d.draft, smaller.Split(*d.draft),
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
    if (text_.size() > kLastTextTopic) {
      errors.push_back({.line = text_.back().line, .reason = TooManyTextTopics()});
      return false;
    }
  }
  return true;
}

}  // namespace scrtool
