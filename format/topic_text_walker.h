// The one walker of a decoded topic text (play_file_format.h has its codes).
// Everything that reads a text's structure -- the layout, the page drawing,
// the tool's checker and dumper -- goes through it, so that all of them take
// the same bytes for the same thing. The one exception is the searchable
// text (text_search.cpp), whose constructor is the cost of every search: it
// reads the bytes by the same rules in a loop of its own, and its tests and
// the play-file fuzz target hold it to this walker's reading.
//
// A walk starts at an offset of the text and yields one event per element:
// a character, a line end (13), a page break (12), an attribute switch (the
// codes 1, 2, 3 and the cross-reference switch 5), or a cross-reference start
// (the code 4 with its target topic, its two topic bytes taken with it). It
// stops at an end code (0), at the end of the span, or at a code 4 whose
// topic bytes would pass the end of the span; Stop() says which, and
// StopOffset() where. Nothing is read outside the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/play_file_format.h"

namespace format {

enum class TextEventKind : std::uint8_t {
  kCharacter,  // any byte that is not a code: takes one column
  kNewLine,    // the line end 13
  kNewPage,    // the page break 12
  kSwitch,     // 1, 2, 3 (emphasis) or 5 (cross-reference words)
  kCrossRef,   // the cross-reference start 4 and its target topic, three bytes
};

struct TextEvent {
  TextEventKind kind;
  std::uint8_t byte;     // the byte at `offset`: the character, or the code
  std::uint16_t target;  // kCrossRef: the topic it leads to (0: the topic list)
  std::size_t offset;    // in the text
  // Relative to the walk's start (line 0, column 0 there): line ends and page
  // breaks begin a new line; column counts the characters before this event
  // on its line.
  std::uint32_t line;
  std::uint32_t column;
};

enum class TextStop : std::uint8_t {
  kWalking,      // not stopped yet
  kEndCode,      // at the end code 0; StopOffset() is its offset
  kEndOfSpan,    // the span ended first; StopOffset() is its size
  kCrossRefCut,  // a code 4 without both topic bytes in the span; StopOffset() is the 4's offset
};

class TopicTextWalker {
 public:
  // Walks `text` from `from` (a `from` past the end stops at once, at the end).
  explicit TopicTextWalker(std::span<const std::uint8_t> text, std::size_t from = 0)
      : text_(text), pos_(from < text.size() ? from : text.size()) {}

  // The next event; false, with `event` untouched, once the walk has stopped.
  bool Next(TextEvent& event) {
    if (stop_ != TextStop::kWalking) return false;
    if (pos_ >= text_.size()) return Halt(TextStop::kEndOfSpan, text_.size());
    const std::uint8_t b = text_[pos_];
    event.byte = b;
    event.target = 0;
    event.offset = pos_;
    event.line = line_;
    event.column = column_;
    switch (b) {
      case kEndOfText:
        return Halt(TextStop::kEndCode, pos_);
      case kEmphasis1:
      case kEmphasis2:
      case kEmphasis3:
      case kCrossRefSwitch:
        event.kind = TextEventKind::kSwitch;
        ++pos_;
        return true;
      case kCrossRefStart:
        if (text_.size() - pos_ < 3) return Halt(TextStop::kCrossRefCut, pos_);
        event.kind = TextEventKind::kCrossRef;
        event.target = static_cast<std::uint16_t>(text_[pos_ + 1] | (text_[pos_ + 2] << 8));
        pos_ += 3;
        return true;
      case kLineEnd:
      case kPageBreak:
        event.kind = b == kLineEnd ? TextEventKind::kNewLine : TextEventKind::kNewPage;
        ++line_;
        column_ = 0;
        ++pos_;
        return true;
      default:
        event.kind = TextEventKind::kCharacter;
        ++column_;
        ++pos_;
        return true;
    }
  }

  TextStop Stop() const { return stop_; }
  std::size_t StopOffset() const { return pos_; }

 private:
  bool Halt(TextStop why, std::size_t at) {
    stop_ = why;
    pos_ = at;
    return false;
  }

  std::span<const std::uint8_t> text_;
  std::size_t pos_;
  std::uint32_t line_ = 0;
  std::uint32_t column_ = 0;
  TextStop stop_ = TextStop::kWalking;
};

}  // namespace format
