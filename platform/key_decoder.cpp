#include "platform/key_decoder.h"

#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_tables.h"

namespace platform {

// The tables' names read unqualified in the state machine.
using namespace key_tables;

namespace {

void Emit(std::vector<KeyWord>& keys, KeyWord key) {
  if (key != 0) keys.push_back(key);
}

}  // namespace

void KeyDecoder::Reset() {
  state_ = State::Ground;
  escAlt_ = false;
  seqAlt_ = false;
  paramCount_ = 0;
  paramOverflow_ = false;
  hasIntermediate_ = false;
  ss3Modifier_ = 0;
  codePoint_ = 0;
  utf8Needed_ = 0;
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs, std::vector<KeyWord>& keys) {
  if (bytes.empty()) return;
  // Bytes that come after the timeout has run out do not continue what is
  // held. (With the protocol the caller resolves a lone ESC with Timeout as
  // soon as nothing more is waiting; bytes fed before that continue it.)
  if (Pending() && nowMs - lastByteMs_ >= kEscTimeoutMs) Resolve(keys);
  for (char b : bytes) Step(static_cast<std::uint8_t>(b), keys);
  lastByteMs_ = nowMs;
}

int KeyDecoder::WaitMs(std::int64_t nowMs) const {
  if (!Pending()) return -1;
  if (EscTakenAtOnce()) return 0;
  std::int64_t left = lastByteMs_ + kEscTimeoutMs - nowMs;
  if (left <= 0) return 0;
  return static_cast<int>(left);
}

void KeyDecoder::Timeout(std::int64_t nowMs, std::vector<KeyWord>& keys) {
  if (!Pending() || (!EscTakenAtOnce() && nowMs - lastByteMs_ < kEscTimeoutMs)) return;
  Resolve(keys);
}

void KeyDecoder::Resolve(std::vector<KeyWord>& keys) {
  switch (state_) {
    case State::Esc:
      if (escAlt_) Emit(keys, kEscKey);
      Emit(keys, kEscKey);
      break;
    case State::Csi:
      // ESC [ and nothing more: Alt+[ typed alone.
      if (paramCount_ == 0 && !paramOverflow_ && !hasIntermediate_) {
        if (seqAlt_) Emit(keys, kEscKey);
        Emit(keys, AltWordOf('['));
      }
      break;
    case State::Ss3:
      if (ss3Modifier_ == 0) {
        if (seqAlt_) Emit(keys, kEscKey);
        Emit(keys, AltWordOf('O'));
      }
      break;
    case State::CsiBracket:
    case State::Utf8:
    case State::Ground:
      break;
  }
  Reset();
}

void KeyDecoder::Step(std::uint8_t byte, std::vector<KeyWord>& keys) {
  switch (state_) {
    case State::Ground:
      if (byte == kEsc) {
        state_ = State::Esc;
        escAlt_ = false;
      } else if (byte < 0x80) {
        Emit(keys, PlainWordOf(byte));
      } else {
        StartUtf8(byte);
      }
      return;
    case State::Esc:
      StepEsc(byte, keys);
      return;
    case State::Csi:
      StepCsi(byte, keys);
      return;
    case State::Ss3:
      StepSs3(byte, keys);
      return;
    case State::Utf8:
      StepUtf8(byte, keys);
      return;
    case State::CsiBracket:
      // The Linux console's F1-F5: CSI [ A..E.
      if (byte >= 'A' && byte <= 'E') {
        NamedKey key = static_cast<NamedKey>(kF1 + (byte - 'A'));
        Modifiers mods;
        mods.alt = seqAlt_;
        Emit(keys, WordOf(key, mods));
        Reset();
      } else if (byte >= 0x40 && byte <= 0x7E) {
        Reset();  // complete but unknown
      } else {
        Reset();  // broken: the byte starts afresh
        Step(byte, keys);
      }
      return;
  }
}

void KeyDecoder::StepEsc(std::uint8_t byte, std::vector<KeyWord>& keys) {
  if (byte == '[' || byte == 'O') {
    seqAlt_ = escAlt_;
    escAlt_ = false;
    paramCount_ = 0;
    paramOverflow_ = false;
    hasIntermediate_ = false;
    ss3Modifier_ = 0;
    state_ = byte == '[' ? State::Csi : State::Ss3;
    return;
  }
  if (escAlt_) {
    // ESC ESC x with x not starting a sequence: the first ESC was the Esc
    // key, and the second prefixes x.
    Emit(keys, kEscKey);
    escAlt_ = false;
    StepEsc(byte, keys);
    return;
  }
  if (byte == kEsc) {
    escAlt_ = true;  // ESC ESC: Esc twice, or the Alt prefix of a sequence
    return;
  }
  if (byte >= 0x80) {
    // Alt with a non-ASCII character has no key word: read it whole and drop it.
    StartUtf8(byte);
    if (state_ == State::Utf8) seqAlt_ = true;
    return;
  }
  Emit(keys, AltWordOf(byte));
  Reset();
}

void KeyDecoder::StepCsi(std::uint8_t byte, std::vector<KeyWord>& keys) {
  if (byte == '[' && paramCount_ == 0 && !paramOverflow_ && !hasIntermediate_) {
    state_ = State::CsiBracket;
    return;
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    if (hasIntermediate_) {
      // A parameter after an intermediate breaks the grammar; keep consuming
      // to the final but remember the sequence is unusable.
      paramOverflow_ = true;
    } else if (paramCount_ < kMaxParameterBytes) {
      params_[paramCount_++] = static_cast<char>(byte);
    } else {
      paramOverflow_ = true;
    }
    return;
  }
  if (byte == '$' && !hasIntermediate_ && !paramOverflow_ && paramCount_ > 0) {
    // rxvt ends Shift-modified keys with '$' (CSI 23$), which the grammar would
    // read as an intermediate byte. Only digits may come before it then.
    bool digits = true;
    for (int i = 0; i < paramCount_; ++i)
      if (params_[i] < '0' || params_[i] > '9') digits = false;
    if (digits) {
      FinishCsi(byte, keys);
      return;
    }
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    hasIntermediate_ = true;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    FinishCsi(byte, keys);
    return;
  }
  // Not part of any CSI: the sequence is broken and the byte starts afresh.
  Reset();
  Step(byte, keys);
}

// The terminal's replies to the protocol's queries: CSI ? flags u and the
// device attributes CSI ? ... c (however long). An ESC before one was the Esc
// key, typed just before the reply came.
bool KeyDecoder::FinishReply(std::uint8_t final, std::vector<KeyWord>& keys) {
  if (paramCount_ == 0 || params_[0] != '?' || hasIntermediate_ || (final != 'u' && final != 'c'))
    return false;
  bool alt = seqAlt_;
  Reset();
  if (alt) Emit(keys, kEscKey);
  if (protocol_ == Protocol::Unknown)
    protocol_ = final == 'u' ? Protocol::Spoken : Protocol::NotSpoken;
  if (final == 'c') attributesSeen_ = true;
  return true;
}

void KeyDecoder::FinishCsi(std::uint8_t final, std::vector<KeyWord>& keys) {
  if (FinishReply(final, keys)) return;
  bool alt = seqAlt_;
  bool unusable = paramOverflow_ || hasIntermediate_;
  // Parameters: up to two decimal numbers separated by ';'. A private marker
  // or anything else makes the sequence one this decoder does not know.
  int numbers[2] = {-1, -1};
  int count = 1;
  for (int i = 0; i < paramCount_ && !unusable; ++i) {
    char c = params_[i];
    if (c == ';') {
      if (count == 2) unusable = true;
      ++count;
    } else if (c >= '0' && c <= '9') {
      int& n = numbers[count - 1];
      n = (n < 0 ? 0 : n) * 10 + (c - '0');
      if (n > 0x10FFFF) unusable = true;  // the protocol's codes are code points
    } else {
      unusable = true;
    }
  }
  Reset();
  if (unusable) return;

  int first = numbers[0];
  if (final == 'u') {
    // The keyboard protocol: CSI code ; mods u. Alt+Esc is Esc twice, as ESC ESC.
    std::optional<Modifiers> mods = ProtocolModifiersOf(numbers[1] < 0 ? 1 : numbers[1]);
    if (!mods || first < 0) return;
    mods->alt = mods->alt || alt;
    if (first == kEsc) {
      if (mods->alt) Emit(keys, kEscKey);
      Emit(keys, kEscKey);
      return;
    }
    Emit(keys, ProtocolWordOf(first, *mods));
    return;
  }
  std::optional<Modifiers> mods = ModifiersOf(numbers[1] < 0 ? 1 : numbers[1]);
  if (!mods) return;
  mods->alt = mods->alt || alt;

  if (std::optional<NamedKey> key = LetterKeyOf(final)) {
    if (first > 1) return;  // CSI 1;m X only (a CPR reply CSI r;c R lands here too)
    Emit(keys, WordOf(*key, *mods));
    return;
  }
  switch (final) {
    case 'Z':
      if (first > 1) return;
      Emit(keys, WordOf(kBackTab, *mods));
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd': {
      // rxvt's Shift+arrows; the key word carries no Shift.
      if (first >= 0) return;
      static constexpr NamedKey kArrows[] = {kUp, kDown, kRight, kLeft};
      Emit(keys, WordOf(kArrows[final - 'a'], *mods));
      return;
    }
    case '~':
    case '$':
    case '^':
    case '@': {
      const VtKey* key = VtKeyOf(first);
      if (key == nullptr) return;
      if (key->shifted || final == '$' || final == '@') mods->shift = true;
      if (final == '^' || final == '@') mods->ctrl = true;
      Emit(keys, WordOf(key->key, *mods));
      return;
    }
    default:
      return;  // complete but unknown: dropped whole
  }
}

void KeyDecoder::StepSs3(std::uint8_t byte, std::vector<KeyWord>& keys) {
  if (byte >= '0' && byte <= '9') {
    // SS3 m X, an old form of modified F1-F4; a second digit breaks it.
    ss3Modifier_ = ss3Modifier_ == 0 ? byte : 0xFF;
    return;
  }
  if (byte < 0x20 || byte > 0x7E) {
    Reset();  // not a character: the SS3 is broken, the byte starts afresh
    Step(byte, keys);
    return;
  }
  bool alt = seqAlt_;
  std::uint8_t modifier = ss3Modifier_;
  Reset();
  if (modifier == 0xFF) return;
  std::optional<Modifiers> mods = ModifiersOf(modifier == 0 ? 1 : modifier - '0');
  if (!mods) return;
  mods->alt = mods->alt || alt;
  if (std::optional<NamedKey> key = LetterKeyOf(byte)) {
    Emit(keys, WordOf(*key, *mods));
    return;
  }
  if (modifier != 0) return;
  switch (byte) {
    case 'M':  // keypad Enter in application mode
      Emit(keys, alt ? AltWordOf(0x0D) : kEnterKey);
      return;
    case 'a':
      Emit(keys, WordOf(kUp, {false, true, alt}));
      return;  // rxvt Ctrl+arrows
    case 'b':
      Emit(keys, WordOf(kDown, {false, true, alt}));
      return;
    case 'c':
      Emit(keys, WordOf(kRight, {false, true, alt}));
      return;
    case 'd':
      Emit(keys, WordOf(kLeft, {false, true, alt}));
      return;
    default:
      break;
  }
  if (std::uint8_t c = KeypadCharOf(byte)) Emit(keys, alt ? AltWordOf(c) : KeyWord{c});
}

void KeyDecoder::StartUtf8(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Needed_ = 1;
    codePoint_ = byte & 0x1F;
    utf8Min_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Needed_ = 2;
    codePoint_ = byte & 0x0F;
    utf8Min_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Needed_ = 3;
    codePoint_ = byte & 0x07;
    utf8Min_ = 0x10000;
  } else {
    Reset();  // not a lead byte: dropped
    return;
  }
  seqAlt_ = false;
  state_ = State::Utf8;
}

void KeyDecoder::StepUtf8(std::uint8_t byte, std::vector<KeyWord>& keys) {
  if ((byte & 0xC0) != 0x80) {
    Reset();  // cut short: the partial character is dropped, the byte starts afresh
    Step(byte, keys);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Needed_ > 0) return;
  char32_t cp = codePoint_;
  bool alt = seqAlt_;
  char32_t min = utf8Min_;
  Reset();
  if (alt || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  // C1 controls (xterm's 8-bit CSI c2 9b among them) are no keys.
  if (cp < 0xA0) return;
  std::optional<std::uint8_t> b = UnicodeToCp437(cp);
  if (!b) {
    // A text prompt writes it as it can (a letter as its base letters) or
    // says it has no form; everywhere else it is a key bound to nothing.
    withoutGlyph_.push_back(cp);
    keys.push_back(kKeyNoGlyph);
    return;
  }
  // The glyphs of the control bytes (an arrow, a smiley) would come out as
  // Ctrl keys or Esc; a typed or pasted glyph must not act as a command.
  if (*b < 0x20 || *b == 0x7F) return;
  keys.push_back(*b);
}

std::vector<char32_t> KeyDecoder::TakeCharactersWithoutGlyph() {
  std::vector<char32_t> taken;
  taken.swap(withoutGlyph_);
  return taken;
}

}  // namespace platform
