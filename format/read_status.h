// The codes of what reading a play file gives, beside those of the file
// layer (platform/status.h), each with one meaning. A failure is a
// platform::Status: one of these codes and its reason in words.
#pragma once

#include <cstdint>

namespace format {

// Fewer than the 28 bytes of a header.
inline constexpr std::uint16_t kShortHeader = 100;
// The first four bytes are not "TPH2".
inline constexpr std::uint16_t kNotAPlayFile = 106;
// A table or a block passes the end of the file (a read that came short).
inline constexpr std::uint16_t kFileEndsEarly = 160;
// A topic number outside 1..topicCount, or a topic without text.
inline constexpr std::uint16_t kNoTopicText = 161;
// A topic's block of length 0.
inline constexpr std::uint16_t kEmptyBlock = 162;
// A topic's block longer than the buffer it is loaded into.
inline constexpr std::uint16_t kBlockAboveBuffer = 163;
// A topic's text that decodes past the end of the buffer.
inline constexpr std::uint16_t kTextPastBuffer = 164;

}  // namespace format
