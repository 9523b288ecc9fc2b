// A play as the writer takes it: every value resolved, texts already in
// their decoded bytes. The source parser produces it; it keeps the source
// lines so that the writer's size errors can name them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrtool {

struct TopicDefinition {
  std::string name;                // code page 437 bytes, without the length byte
  bool hasText = false;            // false: the index marks the topic as having no text
  std::vector<std::uint8_t> text;  // decoded text, end code included (hasText only)
  int line = 0;                    // source line of its @topic or @name; 0 when not defined
};

struct PlayDefinition {
  std::uint8_t windowWidth = 80;
  std::uint8_t nameSize = 2;
  std::uint16_t listCount = 0;
  std::vector<std::uint16_t> topicList;  // topicCount entries, each 1..topicCount
  std::vector<TopicDefinition> topics;   // topic n at index n - 1; the size is topicCount
  int topicCountLine = 0;                // the line that names the highest topic number
  int nameSizeLine = 0;                  // the @namesize line, or that of the longest name
};

}  // namespace scrtool
