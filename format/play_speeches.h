// The speeches of a decoded topic text, read from its layout, by the two
// layouts play texts use:
//
// - A stage play's: a line that begins with a name in capitals, then two
//   blanks or more to the speech's column; the speech's further lines stand
//   at that column or further in, up to a blank line or a line that does
//   not. What stands between brackets is a stage direction.
// - A screenplay's, as the Fountain import lays it out: a cue line of a name
//   in capitals set off from the margin (extensions such as "(V.O.)" after
//   it, or wrapped under it), the speech's lines below it, further left than
//   the cue and off the margin, parentheticals among them; capitals that end
//   as a sentence does ("BLACKOUT.") are a transition, not a cue; two cues
//   on one line are two speeches side by side. A speech cut at a page's foot
//   by "(MORE)" and taken up under its cue again (" (CONT'D)" after it) is
//   one speech.
//
// A speech's words are its lines without the cue and without what stands
// between brackets; a speech left with no words (a direction alone) is not
// one. The text is read through the one walker: its codes take no column
// and are never words. Any bytes: a text that follows neither layout has no
// speeches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace format {

// Bytes [begin, end) of a text: begin is a character's offset, end one past
// a character's; codes between them are inside.
struct SpeechRange {
  std::size_t begin, end;
  friend bool operator==(const SpeechRange&, const SpeechRange&) = default;
};

struct Speech {
  std::string speaker;  // code page 437, as the cue writes it, its extensions left out
  // The cue lines that introduce the speech: its cue, and where it is cut
  // by a page's end, the "(MORE)" and the cue again.
  std::vector<SpeechRange> cues;
  std::vector<SpeechRange> words;  // in text order
};

// The speeches of `text` in text order (of their first cue).
std::vector<Speech> ReadSpeeches(std::span<const std::uint8_t> text);

// The words in the ranges of `text`: runs of characters between blanks that
// hold a letter or a digit, codes left out.
std::size_t CountWords(std::span<const std::uint8_t> text, std::span<const SpeechRange> ranges);

}  // namespace format
