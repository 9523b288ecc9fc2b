// The lines of a Fountain script as the reading of its elements takes them,
// one at a time, straight from the script's bytes: UTF-8 decoded and turned
// into code page 437 (the nearest form of a character the code page lacks,
// a Latin letter's base letters, '?' with replaceMissing), tabs expanded, notes and the boneyard
// taken out (kept notes marked), trailing blanks dropped. A line ends at LF, CR LF or a CR alone.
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
  // page 437 lacks outside left-out text, with no letter form either: each
  // different one (the first few) with the line and column of its first use
  // and how often it is used, then how many in all, with no line.
  bool Finish(std::vector<Diagnostic>& errors) const;

  int Replaced() const { return replaced_; }  // characters written as '?'
  // Letters written as their base letters (a letter and its combining marks
  // count once).
  int Unaccented() const { return unaccented_; }

 private:
  struct Missing {
    int line, column;  // of its first use
    char32_t c;
    int uses;
  };
  enum class State : std::uint8_t { kText, kBoneyard, kNote };

  bool NextRaw();
  void ReadRaw(ScriptLine& line, bool& cut);
  void Put(ScriptLine& line, char32_t c, std::uint8_t note, std::size_t column);
  bool NoteCloses(std::size_t at);
  void PutLetterForm(ScriptLine& line, char32_t c, std::size_t column);
  void NoteMissing(char32_t c, std::size_t column);
  void SpellBeforeSmallLetter(std::string& chars);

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
  std::vector<Missing> missing_;     // the first few different ones
  std::vector<bool> seenPastNamed_;  // by code point, the others; empty till there are others
  int missingCount_ = 0, missingKinds_ = 0;
  int replaced_ = 0, unaccented_ = 0;
  int markLine_ = 0, markColumn_ = 0;  // where the last combining mark was
  // The last capital of the line spelt with several capitals (Œ as "OE"),
  // till the character after it is read; end 0: none.
  struct Spelt {
    std::size_t begin = 0, end = 0;
  };
  Spelt spelt_;
};

}  // namespace scrtool
