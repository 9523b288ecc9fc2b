/*
 * Writes cross-references and reads their structure back. The scanner turns the walker's events
 * into parts, remembering between calls whether it is among words, which code 4 owns them and
 * whether the last event was a code 4. The three functions at the end each run a scanner of their
 * own and differ only in which parts they act on.
 */
#include "format/cross_ref_words.h"

#include "format/play_file_format.h"

namespace format {

// The topic goes low byte first: 0x0102 is written as 02 01.
void AppendCrossRef(std::vector<std::uint8_t>& text, std::uint16_t topic,
                    std::span<const std::uint8_t> words) {
  text.push_back(kCrossRefStart);
  text.push_back(static_cast<std::uint8_t>(topic & 0xFF));
  text.push_back(static_cast<std::uint8_t>(topic >> 8));
  text.push_back(kCrossRefSwitch);
  text.insert(text.end(), words.begin(), words.end());
  text.push_back(kCrossRefSwitch);
}

bool CrossRefScanner::Next(CrossRefPart& part) {
  TextEvent e;
  while (!done_) {
    if (!walk_.Next(e)) {
      done_ = true;
      if (inWords_) {
        part = {CrossRefPartKind::kWordsCut, 0, walk_.StopOffset(), 0, owner_};
        return true;
      }
      // A code 4 that was the last event has no follower to report it, so it is reported here;
      // done_ makes the next call return false.
      if (!afterCrossRef_) return false;
      part = {CrossRefPartKind::kUnopened, kCrossRefStart, lastCrossRef_, lastLine_, lastCrossRef_};
      return true;
    }
    const bool crossRefSwitch = e.kind == TextEventKind::kSwitch && e.byte == kCrossRefSwitch;
    // The code 4 walked last, if this event is the one right after it.
    const bool afterCrossRef = afterCrossRef_;
    // The old position is copied before this event may overwrite it, since two codes 4 can stand
    // in a row.
    const std::size_t crossRef = lastCrossRef_;
    const std::uint32_t crossRefLine = lastLine_;
    afterCrossRef_ = e.kind == TextEventKind::kCrossRef;
    if (afterCrossRef_) {
      lastCrossRef_ = e.offset;
      lastLine_ = e.line;
    }
    // Tested before the closing case, so that a code 5 right after a code 4 among words opens new
    // words instead of ending the old ones.
    if (afterCrossRef && crossRefSwitch) {
      inWords_ = true;
      owner_ = crossRef;
      part = {CrossRefPartKind::kWordsOpen, e.byte, e.offset, e.line, crossRef};
      return true;
    }
    if (inWords_) {
      if (crossRefSwitch) {
        inWords_ = false;
        part = {CrossRefPartKind::kWordsClose, e.byte, e.offset, e.line, owner_};
        return true;
      }
      if (e.kind != TextEventKind::kSwitch && e.kind != TextEventKind::kCrossRef) continue;
      part = {CrossRefPartKind::kCodeInWords, e.byte, e.offset, e.line, owner_};
      return true;
    }
    // Outside words this event is no code 5 when a code 4 came right before it.
    if (afterCrossRef) {
      // Reporting the earlier code 4 loses nothing of the present event: if that is itself a code
      // 4, afterCrossRef_ already holds it for the next call.
      part = {CrossRefPartKind::kUnopened, kCrossRefStart, crossRef, crossRefLine, crossRef};
      return true;
    }
    if (crossRefSwitch) {
      part = {CrossRefPartKind::kStraySwitch, e.byte, e.offset, e.line, 0};
      return true;
    }
  }
  return false;
}

CrossRefWords FindCrossRefWords(std::span<const std::uint8_t> text, std::size_t start) {
  CrossRefWords words{start + 1, 0, false, false, false};
  TopicTextWalker opening(text, start);
  TextEvent e;
  words.opened = opening.Next(e) && e.offset == start && e.kind == TextEventKind::kSwitch &&
                 e.byte == kCrossRefSwitch;
  // The next code 5 ends the words, whether it closes them or, after a code
  // 4 among them, opens words of its own.
  CrossRefScanner scan(text, start + 1, start - 3);
  // The scan starts among words, so it always reaches a close, an opening or a cut, and `end` is
  // always set. For 4 7 0 5 a b 5 with start 3, begin is 4 and end is 6.
  CrossRefPart part;
  while (scan.Next(part)) {
    if (part.kind == CrossRefPartKind::kCodeInWords) {
      words.holdsCodes = true;
      continue;
    }
    words.end = part.offset;
    words.closed = part.kind != CrossRefPartKind::kWordsCut;
    break;
  }
  return words;
}

std::vector<CodeInCrossRefWords> FindCodesInCrossRefWords(std::span<const std::uint8_t> text) {
  std::vector<CodeInCrossRefWords> found;
  CrossRefScanner scan(text);
  CrossRefPart part;
  while (scan.Next(part)) {
    if (part.kind == CrossRefPartKind::kCodeInWords)
      found.push_back({part.offset, part.line + 1, part.code, part.crossRef});
  }
  return found;
}

bool HasIrregularCrossRefs(std::span<const std::uint8_t> text) {
  CrossRefScanner scan(text);
  CrossRefPart part;
  while (scan.Next(part)) {
    // A text without cross-references or codes 5 yields no parts and so counts as regular.
    if (part.kind != CrossRefPartKind::kWordsOpen && part.kind != CrossRefPartKind::kWordsClose)
      return true;
  }
  return false;
}

}  // namespace format
