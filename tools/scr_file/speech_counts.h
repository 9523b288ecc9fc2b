// What the speeches of a play file add up to, for scrtool's speeches
// command: each speaking character's speeches, words and topics, and each
// scene's words spoken and words of everything else, from which its playing
// time is estimated. The speeches are read from each text's layout
// (format/play_speeches.h); a text is what the reader loads (shown_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/play_file_view.h"

namespace scrtool {

// The rates of the estimate: a speech as actors say it on a stage, the
// action and directions as a reader takes them in, read silently.
inline constexpr int kSpokenWordsPerMinute = 140;
inline constexpr int kReadWordsPerMinute = 200;

struct SpeakerCount {
  std::string name;  // code page 437, as the cues write it
  std::size_t speeches = 0;
  std::size_t words = 0;
  std::size_t topics = 0;  // the topics the character speaks in
};

// A text topic with speeches: a scene.
struct SceneCount {
  std::uint16_t topic;
  std::size_t spokenWords;
  std::size_t otherWords;  // of the action, directions and anything else but cues
};

struct PlaySpeechCounts {
  std::vector<SpeakerCount> speakers;     // most speeches first, then most words, then by name
  std::vector<SceneCount> scenes;         // in topic order
  std::vector<std::uint16_t> unloadable;  // topics with a text the reader cannot load
};

PlaySpeechCounts CountPlaySpeeches(const format::PlayFileView& file);

// The estimated playing time of a scene, in minutes, at the rates above.
double PlayingMinutes(const SceneCount& scene);

}  // namespace scrtool
