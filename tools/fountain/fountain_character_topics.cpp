#include "tools/fountain/fountain_character_topics.h"

#include <algorithm>

#include "tools/fountain/fountain_topic_numbers.h"

namespace scrtool {
namespace {

// An entry of a list of cross-references: the words leading to `topic`,
// then a count.
struct ListEntry {
  std::uint16_t topic;
  std::string words;
  std::string count;
};

// The entries a line each, "  words · count" (the middle dot keeps a count
// apart from words that end in a number). Where a line of the list would
// pass the text columns, every entry of it takes two: the words, and under
// them, further in, the count. The words fit the columns with their indent.
// Returns the line of each entry's cross-reference.
std::vector<std::size_t> WriteList(PageWriter& w, const std::vector<ListEntry>& entries,
                                   int columns) {
  std::vector<std::size_t> lines;
  const std::size_t room = static_cast<std::size_t>(columns);
  const bool stacked = std::any_of(entries.begin(), entries.end(), [&](const ListEntry& e) {
    return 2 + e.words.size() + 3 + e.count.size() > room;
  });
  for (const ListEntry& e : entries) {
    lines.push_back(w.Lines().size());
    if (!stacked) {
      w.Raw(CrossRefLine("  ", e.topic, e.words, " \xFA " + e.count).bytes, 1);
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

}  // namespace

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

CharacterTopics::CharacterTopics(const PageGeometry& geometry, const std::vector<CastMember>& cast)
    : g_(geometry) {
  for (const CastMember& c : cast) cast_.push_back({c.name, c.line, {}, 0});
}

int CharacterTopics::ScenesOf(const Character& c) const {
  std::vector<int> scenes;
  for (const auto& [topic, n] : c.speeches) scenes.push_back(draftOfTopic_[topic - 1u]);
  return static_cast<int>(std::unique(scenes.begin(), scenes.end()) - scenes.begin());
}

// The words of a text topic in the lists that lead to it: its name, as the
// topic list shows it.
std::string CharacterTopics::ListName(const MadeTopic& t) const {
  const std::string name = ListWords(t.name);
  return name.empty() ? std::string("?") : name;
}

// The speeches each character has in each text topic, and the topics'
// words in the lists that lead to them.
void CharacterTopics::CountSpeeches(const std::vector<MadeTopic>& text,
                                    const std::vector<int>& draftOfTopic) {
  for (Character& c : cast_) {
    c.speeches.clear();
    c.total = 0;
  }
  listNames_.clear();
  draftOfTopic_ = draftOfTopic;
  for (std::size_t k = 0; k < text.size(); ++k) {
    for (int s : text[k].speakers) {
      ++cast_[static_cast<std::size_t>(s)].speeches[static_cast<std::uint16_t>(k + 1)];
      ++cast_[static_cast<std::size_t>(s)].total;
    }
    listNames_.push_back(ListName(text[k]));
  }
}

// Words within a list's line, after its indent: cut at the last word edge
// that fits (mid word where none does).
std::string CharacterTopics::ListWords(std::string s) const {
  const std::size_t room = static_cast<std::size_t>(g_.textColumns - 2);
  if (s.size() <= room) return s;
  const std::size_t edge = s.rfind(' ', room);
  s.resize(edge == std::string::npos || edge == 0 ? room : edge);
  while (!s.empty() && (s.back() == ' ' || s.back() == ',')) s.pop_back();
  return s;
}

// A topic for each character: the scenes where they speak.
Draft CharacterTopics::CharacterDraft(const Character& c) const {
  Draft d;
  d.words = c.name;  // fitted to the topic list's cell with the name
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
Draft CharacterTopics::CharactersDraft(std::vector<std::size_t>& entryLines) const {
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
bool CharacterTopics::Make(const TopicParts& parts, std::vector<MadeTopic>& extras,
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
  if (total > kMaxPlayTopics) {
    errors.push_back({.line = cast_.back().line,
                      .reason = "the script has " + std::to_string(cast_.size()) +
                                " speaking characters, a topic each: with its "
                                "other topics the play would have " +
                                std::to_string(total) + " topics, more than the " +
                                std::to_string(kMaxPlayTopics) + " a play file can hold"});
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

}  // namespace scrtool
