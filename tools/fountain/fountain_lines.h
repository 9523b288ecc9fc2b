// The lines of a Fountain script as the reading of its elements takes them,
// one at a time, straight from the script's bytes: UTF-8 decoded and turned
// into code page 437 (the nearest form of a character the code page lacks,
// '?' with replaceMissing), tabs expanded, notes and the boneyard taken out
// (kept notes marked), trailing blanks dropped. A line ends at LF, CR LF or
// a CR alone.
//
// Nothing of the script is kept but the line being read: a reading costs the
// memory of its longest line, whatever the script's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fountain/fountain_options.h"
#include "tools/scr_file/diagnostic.h"

namespace scrtool {

struct ScriptLine {
  std::string chars;
  // kStyleNote for the characters of a kept note, one for each character;
  // empty when the line holds none.
  std::vector<std::uint8_t> note;
  int number = 0;          // the script's line it begins on
  bool twoBlanks = false;  // that line was exactly two blanks (a speech goes on across it)
};

class ScriptLineReader {
 public:
  // `collectMissing`: the characters code page 437 lacks are counted (and the
  // first few kept) for Finish; a reading that has been checked once need
  // not count them again.
  ScriptLineReader(std::string_view text, const ScriptOptions& options, bool collectMissing);

  // The next line into `line`; false after the last one, or at a line whose
  // bytes are not UTF-8 (Finish says which).
  bool Next(ScriptLine& line);

  // After the reading: false, with the reasons, for bytes that are not UTF-8
  // (the first such line) and, without replaceMissing, for characters code
  // page 437 lacks outside left-out text (the first few with their line and
  // column, then how many in all).
  bool Finish(std::vector<Diagnostic>& errors) const;

  int Replaced() const { return replaced_; }  // characters written as '?'

 private:
  struct Place {
    int line, column;
    char32_t c;
  };
  enum class State : std::uint8_t { kText, kBoneyard, kNote };

  bool NextRaw();
  void ReadRaw(ScriptLine& line, bool& cut);
  void Put(ScriptLine& line, char32_t c, std::uint8_t note, std::size_t column);
  bool NoteCloses(std::size_t at);

  std::string_view text_;
  ScriptOptions options_;
  bool collectMissing_;
  // Where the script's last "*/" begins (npos without one), looked for at
  // the first "/*".
  std::size_t BoneyardClose();
  std::optional<std::size_t> boneyardClose_;

  // The raw line being read: the script's bytes [rawBegin_, rawEnd_).
  std::size_t rawBegin_ = 0, rawEnd_ = 0, next_ = 0;
  int rawNumber_ = 0;
  bool lastRaw_ = false;  // the raw line read last was the script's last
  bool done_ = false;

  State state_ = State::kText;
  // The paragraph whose notes were looked for: where it ends, and where its
  // last "]]" begins (npos: none) from the line where the looking began.
  std::size_t paragraphEnd_ = 0, paragraphClose_ = 0;

  int badUtf8Line_ = 0;
  std::vector<Place> missing_;  // the first few
  int missingCount_ = 0;
  int replaced_ = 0;
};

}  // namespace scrtool
