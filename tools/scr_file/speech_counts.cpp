/*
 * Adds up a play's speeches by speaker and by scene. CountPlaySpeeches loads each topic that has
 * text and passes it to CountTopic, which adds to one map of tallies shared by all topics and
 * returns the topic's own word counts. The map becomes the speaker list only after the last topic.
 */
#include "tools/scr_file/speech_counts.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "format/play_speeches.h"
#include "tools/scr_file/shown_text.h"

namespace scrtool {

namespace {

struct Tally {
  std::size_t speeches = 0, words = 0;
  std::set<std::uint16_t> topics;
};

// Adds topic t's speeches to `tallies`; its scene count when it has any.
std::optional<SceneCount> CountTopic(std::span<const std::uint8_t> text, std::uint16_t t,
                                     std::map<std::string, Tally>& tallies) {
  const std::vector<format::Speech> speeches = format::ReadSpeeches(text);
  if (speeches.empty()) return std::nullopt;
  const format::SpeechRange whole{0, text.size()};
  std::size_t spoken = 0, cues = 0;
  for (const format::Speech& s : speeches) {
    const std::size_t words = format::CountWords(text, s.words);
    Tally& tally = tallies[s.speaker];
    ++tally.speeches;
    tally.words += words;
    // A set, so a speaker with five speeches in one topic still counts it once.
    tally.topics.insert(t);
    spoken += words;
    cues += format::CountWords(text, s.cues);
  }
  const std::size_t all = format::CountWords(text, {&whole, 1});
  // Of 100 words, 70 spoken and 10 in cues leave 20; the min keeps the unsigned difference from
  // wrapping below zero.
  return SceneCount{t, spoken, all - std::min(all, spoken + cues)};
}

}  // namespace

PlaySpeechCounts CountPlaySpeeches(const format::PlayFileView& file) {
  PlaySpeechCounts counts;
  std::map<std::string, Tally> tallies;
  // Wider than the topic number, so that a count of 65,535 still ends the loop.
  for (unsigned t = 1; t <= file.Header().topicCount; ++t) {
    const auto topic = static_cast<std::uint16_t>(t);
    const auto entry = file.IndexEntry(topic);
    if (!entry || !entry->HasText()) continue;
    const std::optional<std::vector<std::uint8_t>> text = LoadShownText(file, topic);
    if (!text) {
      counts.unloadable.push_back(topic);
      continue;
    }
    if (std::optional<SceneCount> scene = CountTopic(*text, topic, tallies))
      counts.scenes.push_back(*scene);
  }
  for (const auto& [name, tally] : tallies)
    counts.speakers.push_back({name, tally.speeches, tally.words, tally.topics.size()});
  // The map gave the names in order, and a stable sort keeps that order between equal counts.
  std::stable_sort(counts.speakers.begin(), counts.speakers.end(),
                   [](const SpeakerCount& a, const SpeakerCount& b) {
                     return std::tie(b.speeches, b.words) < std::tie(a.speeches, a.words);
                   });
  return counts;
}

double PlayingMinutes(const SceneCount& scene) {
  // 280 spoken and 100 other words give 2 + 0.5 = 2.5 minutes.
  return static_cast<double>(scene.spokenWords) / kSpokenWordsPerMinute +
         static_cast<double>(scene.otherWords) / kReadWordsPerMinute;
}

}  // namespace scrtool
