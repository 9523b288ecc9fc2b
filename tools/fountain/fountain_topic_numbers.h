// The numbers of a play's topics as the import gives them: the text is
// topics 1 to K (K at most kLastTextTopic), so that the reader's next-scene
// step walks it; the next-scene entry is always kNextScenePseudoTopic; the
// title page, the characters and each character's topic follow from
// kFirstExtraTopic, up to the most a play file can have.
#pragma once

#include <cstdint>
#include <string>

#include "format/play_file_format.h"

namespace scrtool {

inline constexpr std::uint16_t kLastTextTopic = 399;
inline constexpr std::uint16_t kFirstExtraTopic = format::kNextScenePseudoTopic + 1;
// The writer's limit: the index is addressed with 16-bit offsets.
inline constexpr std::uint32_t kMaxPlayTopics = 65535 / format::kIndexEntrySize + 1;

// The reason a text of more topics than it may have is refused.
inline std::string TooManyTextTopics() {
  return "the script's text needs more than " + std::to_string(kLastTextTopic) +
         " topics (its scenes, and the parts of those too long for one), "
         "but a play file has 399 before its next-scene entry, topic 400";
}

}  // namespace scrtool
