// A play as the writer takes it: every value resolved, texts already in
// their decoded bytes. The source parser produces it; it keeps the source
// lines so that the writer's size errors, and the findings of the check of
// the file, can name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/play_facts.h"

namespace scrtool {

struct TopicDefinition {
  std::string name;                // code page 437 bytes, without the length byte
  bool hasText = false;            // false: the index marks the topic as having no text
  std::vector<std::uint8_t> text;  // decoded text, end code included (hasText only)
  int line = 0;                    // source line of its @topic or @name; 0 when not defined
};

// From `offset` of a topic's text on, the bytes came from source line `line`
// (a text line, or a @page line for its page break).
struct TextSourceLine {
  std::size_t offset;
  int line;
};

struct PlayDefinition {
  std::uint8_t windowWidth = 80;
  std::uint8_t nameSize = 2;
  std::uint16_t listCount = 0;
  std::vector<std::uint16_t> topicList;  // topicCount entries, each 1..topicCount
  std::vector<TopicDefinition> topics;   // topic n at index n - 1; the size is topicCount
  format::PlayFacts facts;               // written as the record of facts where there are any
  int topicCountLine = 0;                // the line that names the highest topic number
  int nameSizeLine = 0;                  // the @namesize line, or that of the longest name
  // The source lines of the rest, for naming them in the findings of the
  // check of the built file; 0 or empty where the play has no source.
  int widthLine = 0;                                   // the @width line
  int offerLine = 0;                                   // the @offer line
  int titleLine = 0;                                   // the @title line
  std::vector<int> listLines;                          // entry k (from 1) at k - 1: its @list line
  std::vector<std::vector<TextSourceLine>> textLines;  // topic n at n - 1, in text order
};

}  // namespace scrtool
