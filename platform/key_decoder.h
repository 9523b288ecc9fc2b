// Turns the bytes a terminal sends for keystrokes into key words.
//
// The decoder is pure: bytes and the time go in, key words come out. It knows
// the forms of xterm (CSI and SS3, CSI 1;m modifiers), VT220 (CSI n~), rxvt
// (the $ ^ @ finals and ESC-prefixed Alt), the Linux console (CSI [A..E) and
// tmux/screen, whatever TERM says; docs/terminal.md lists them all.
//
// Key words: a character key gives its CP437 byte in the low byte and 0 in
// the high byte (Enter 13, Backspace 8, Tab 9, Esc 27, 'a' 0x61). A key
// without a character gives 0 in the low byte and its scan code in the
// high byte (F1 0x3B00, Alt+F1 0x6800, Alt+A 0x1E00, Up 0x4800). A typed
// UTF-8 character without a CP437 glyph gives kKeyNoGlyph, and its code
// point is kept for TakeCharactersWithoutGlyph.
//
// It also knows the keyboard enhancement protocol's forms (CSI code ; mods u,
// which terminals send once asked with flag 1, "disambiguate escape codes")
// and the terminal's replies to the two queries that ask whether it speaks
// the protocol: CSI ? flags u, then the device attributes CSI ? ... c. The
// replies are never keys; whenever they come, they are swallowed. When the
// protocol's reply came first, a lone ESC can only be the Esc key: it is
// taken at once instead of after the timeout.
//
// Invariants: the decoder holds at most one unfinished key; its state is a
// fixed-size value whatever bytes arrive (a parameter string longer than
// kMaxParameterBytes is consumed and dropped). Bytes of a sequence it does
// not know, or of a broken one, never come out as characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/key_word.h"

namespace platform {

// How long the decoder waits after an Esc (or an unfinished sequence) for the
// rest of a sequence before it takes the Esc as the Esc key.
inline constexpr int kEscTimeoutMs = 60;

class KeyDecoder {
 public:
  static constexpr int kMaxParameterBytes = 16;

  // Decodes the bytes that arrived at nowMs (any clock in milliseconds that
  // only goes forward) and appends the keys they complete to `keys`. An
  // unfinished tail is kept for the next call.
  void Feed(std::string_view bytes, std::int64_t nowMs, std::vector<KeyWord>& keys);

  // Milliseconds from nowMs until Timeout would resolve the held bytes: 0 when
  // it is due, -1 when nothing is held (wait for input without a limit).
  // With the keyboard protocol, a lone ESC waits for nothing: 0, so that only
  // bytes already waiting to be read can still continue it. The rest of a
  // sequence begun (ESC [, ESC O, a reply, a UTF-8 character) is waited for
  // as without the protocol.
  int WaitMs(std::int64_t nowMs) const;

  // When kEscTimeoutMs have passed since the last byte, or for a lone ESC at
  // once with the keyboard protocol, resolves what is held: a lone Esc is the
  // Esc key, ESC ESC is Esc twice, ESC [ and ESC O are Alt+[ and Alt+O,
  // anything else unfinished is dropped. Does nothing before that time or
  // when nothing is held.
  void Timeout(std::int64_t nowMs, std::vector<KeyWord>& keys);

  // The characters of the kKeyNoGlyph keys given since the last call, in
  // order; the caller takes them with the keys.
  std::vector<char32_t> TakeCharactersWithoutGlyph();

  // Whether bytes are held that only more input or Timeout can resolve.
  bool Pending() const { return state_ != State::Ground; }

  // Whether the terminal said it speaks the keyboard enhancement protocol:
  // its reply to CSI ? u came before its device attributes. Decided by the
  // first of the two replies and kept.
  bool KeyboardProtocol() const { return protocol_ == Protocol::Spoken; }
  // Whether either reply came, so that the question is settled.
  bool KeyboardProtocolKnown() const { return protocol_ != Protocol::Unknown; }
  // Whether the device attributes came, the reply that ends the queries.
  bool DeviceAttributesSeen() const { return attributesSeen_; }

 private:
  enum class State : std::uint8_t { Ground, Esc, Csi, CsiBracket, Ss3, Utf8 };
  enum class Protocol : std::uint8_t { Unknown, Spoken, NotSpoken };

  // Whether what is held is an ESC that the protocol says is the Esc key.
  bool EscTakenAtOnce() const { return KeyboardProtocol() && state_ == State::Esc; }

  void Resolve(std::vector<KeyWord>& keys);
  void Step(std::uint8_t byte, std::vector<KeyWord>& keys);
  void StepEsc(std::uint8_t byte, std::vector<KeyWord>& keys);
  void StepCsi(std::uint8_t byte, std::vector<KeyWord>& keys);
  void StepSs3(std::uint8_t byte, std::vector<KeyWord>& keys);
  void StepUtf8(std::uint8_t byte, std::vector<KeyWord>& keys);
  void StartUtf8(std::uint8_t byte);
  void FinishCsi(std::uint8_t final, std::vector<KeyWord>& keys);
  bool FinishReply(std::uint8_t final, std::vector<KeyWord>& keys);
  void Reset();

  State state_ = State::Ground;
  bool escAlt_ = false;  // an ESC came before the ESC that started this key
  bool seqAlt_ = false;  // the sequence being read carries Alt (ESC-prefixed)
  char params_[kMaxParameterBytes] = {};
  int paramCount_ = 0;
  bool paramOverflow_ = false;
  bool hasIntermediate_ = false;
  std::uint8_t ss3Modifier_ = 0;  // SS3 <digit> <final>, an old modified form
  char32_t codePoint_ = 0;
  int utf8Needed_ = 0;
  char32_t utf8Min_ = 0;
  std::int64_t lastByteMs_ = 0;
  Protocol protocol_ = Protocol::Unknown;
  bool attributesSeen_ = false;
  std::vector<char32_t> withoutGlyph_;
};

}  // namespace platform
