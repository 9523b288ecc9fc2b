#include "platform/key_decoder.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr KeyWord kEscKey = 27;
constexpr KeyWord kEnterKey = 13;
constexpr KeyWord kBackspaceKey = 8;

// The keys without a character, and their PC words plain and with one
// modifier. The grey keys carry no Shift in the PC word.
// clang-format off
enum NamedKey : std::uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kBackTab,
};
// clang-format on

struct KeyForms {
  KeyWord normal, shift, ctrl, alt;
};

constexpr KeyForms kForms[] = {
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x4900, 0x4900, 0x8400, 0x9900},  // PgUp
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x5100, 0x5100, 0x7600, 0xA100},  // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200},  // Ins
    {0x5300, 0x5300, 0x9300, 0xA300},  // Del
    {0x0F00, 0x0F00, 0x9400, 0xA500},  // Shift+Tab (Tab's own Shift form)
};

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

// The PC word of a named key; with several modifiers Alt wins over Ctrl and
// Ctrl over Shift.
KeyWord WordOf(NamedKey key, Modifiers mods) {
  const KeyForms& f = kForms[key];
  if (mods.alt) return f.alt;
  if (mods.ctrl) return f.ctrl;
  if (mods.shift) return f.shift;
  return f.normal;
}

// The lock bits of the keyboard protocol's modifiers: Caps Lock 64, Num Lock 128.
constexpr int kLockBits = 64 | 128;

// xterm's modifier parameter: 1 + Shift(1) + Alt(2) + Ctrl(4) + Meta(8), Meta
// taken as Alt; the keyboard protocol may add its lock bits, which count for
// nothing. Nothing for a value out of range.
std::optional<Modifiers> ModifiersOf(int parameter) {
  if (parameter < 1 || parameter > 256) return std::nullopt;
  int bits = (parameter - 1) & ~kLockBits;
  if (bits > 15) return std::nullopt;
  return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

// The keyboard protocol's modifier parameter: 1 + Shift(1) + Alt(2) +
// Ctrl(4) + Super(8) + Hyper(16) + Meta(32) + the lock bits. Super and Meta
// count as Alt, as xterm's Meta does; Hyper and the locks count for nothing.
std::optional<Modifiers> ProtocolModifiersOf(int parameter) {
  if (parameter < 1 || parameter > 256) return std::nullopt;
  int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8 | 32)) != 0};
}

// Scan codes of the letter keys, 'a' to 'z'.
constexpr std::uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Alt with the keys of the top row and the punctuation keys (US layout):
// both characters of a key give the key's word, as on the PC.
struct AltKey {
  char plain, shifted;
  KeyWord word;
};
constexpr AltKey kAltKeys[] = {
    {'1', '!', 0x7800},   {'2', '@', 0x7900},  {'3', '#', 0x7A00}, {'4', '$', 0x7B00},
    {'5', '%', 0x7C00},   {'6', '^', 0x7D00},  {'7', '&', 0x7E00}, {'8', '*', 0x7F00},
    {'9', '(', 0x8000},   {'0', ')', 0x8100},  {'-', '_', 0x8200}, {'=', '+', 0x8300},
    {'[', '{', 0x1A00},   {']', '}', 0x1B00},  {';', ':', 0x2700}, {'\'', '"', 0x2800},
    {'`', '~', 0x2900},   {'\\', '|', 0x2B00}, {',', '<', 0x3300}, {'.', '>', 0x3400},
    {'/', '?', 0x3500},   {' ', ' ', ' '},  // Alt+Space is the space character
    {0x7F, 0x08, 0x0E00},                   // Alt+Backspace
    {0x0D, 0x0A, 0x1C00},                   // Alt+Enter
    {0x09, 0x09, 0xA500},                   // Alt+Tab
};

// The PC word of Alt with the key that types `c`; 0 when the PC has none.
KeyWord AltWordOf(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return ExtendedKey(kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return ExtendedKey(kLetterScan[c - 'A']);
  for (const AltKey& k : kAltKeys)
    if (c == static_cast<std::uint8_t>(k.plain) || c == static_cast<std::uint8_t>(k.shifted))
      return k.word;
  // Ctrl+Alt+letter: the PC gives the Alt+letter word.
  if (c >= 0x01 && c <= 0x1A) return ExtendedKey(kLetterScan[c - 1]);
  return 0;
}

// The key of a byte typed alone (no sequence).
KeyWord PlainWordOf(std::uint8_t c) {
  if (c == 0x00) return 0x0300;     // Ctrl+Space, Ctrl+2
  if (c == 0x0A) return kEnterKey;  // tmux's keypad Enter, Ctrl+J
  if (c == 0x7F || c == 0x08) return kBackspaceKey;
  return c;
}

// The numbers of CSI n ~: VT220 and rxvt editing keys, function keys, and
// rxvt's and the Linux console's F13-F20, which are Shift+F3..F10.
struct VtKey {
  int number;
  NamedKey key;
  bool shifted;
};
constexpr VtKey kVtKeys[] = {
    {1, kHome, false}, {2, kIns, false},  {3, kDel, false},  {4, kEnd, false},  {5, kPgUp, false},
    {6, kPgDn, false}, {7, kHome, false}, {8, kEnd, false},  {11, kF1, false},  {12, kF2, false},
    {13, kF3, false},  {14, kF4, false},  {15, kF5, false},  {17, kF6, false},  {18, kF7, false},
    {19, kF8, false},  {20, kF9, false},  {21, kF10, false}, {23, kF11, false}, {24, kF12, false},
    {25, kF3, true},   {26, kF4, true},   {28, kF5, true},   {29, kF6, true},   {31, kF7, true},
    {32, kF8, true},   {33, kF9, true},   {34, kF10, true},
};

const VtKey* VtKeyOf(int number) {
  for (const VtKey& k : kVtKeys)
    if (k.number == number) return &k;
  return nullptr;
}

// The final of CSI 1;m X or SS3 X for the keys that have one.
std::optional<NamedKey> LetterKeyOf(std::uint8_t final) {
  static constexpr struct {
    char final;
    NamedKey key;
  } kLetters[] = {{'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
                  {'F', kEnd}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4}};
  for (const auto& l : kLetters)
    if (final == static_cast<std::uint8_t>(l.final)) return l.key;
  return std::nullopt;
}

// Keypad keys in application keypad mode (SS3 p..y and the operators); 0 for none.
std::uint8_t KeypadCharOf(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + (final - 'p'));
  static constexpr std::string_view kFinals = "jklmnoX";
  static constexpr std::string_view kChars = "*+,-./=";
  std::size_t at = kFinals.find(static_cast<char>(final));
  return at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(kChars[at]);
}

void Emit(std::vector<KeyWord>& keys, KeyWord key) {
  if (key != 0) keys.push_back(key);
}

// Ctrl with the key that types `c`, as a terminal sends it without the
// protocol: letters as 01-1A, the keys with a control code as that code, the
// rest as the character itself.
KeyWord CtrlWordOf(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<KeyWord>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<KeyWord>(c - 'A' + 1);
  switch (c) {
    case ' ':
    case '2':
    case '@':
      return 0x0300;  // Ctrl+Space, Ctrl+2
    case '[':
      return 27;
    case '\\':
      return 0x1C;
    case ']':
      return 0x1D;
    case '6':
    case '^':
      return 0x1E;
    case '-':
    case '_':
    case '/':
      return 0x1F;
    default:
      return c;
  }
}

// The keypad's own codes in the keyboard protocol, as the characters and
// keys they stand for: 57399-57416 type these characters (KP_0 to KP_9,
// then decimal, divide, multiply, subtract, add, Enter, equal, separator),
// 57417-57426 are the keypad's cursor and editing keys.
constexpr int kFirstKeypadCode = 57399;
constexpr std::string_view kKeypadCharacters = "0123456789./*-+\r=,";
constexpr int kFirstKeypadKeyCode = kFirstKeypadCode + static_cast<int>(kKeypadCharacters.size());
constexpr NamedKey kKeypadKeys[] = {kLeft, kRight, kUp,  kDown, kPgUp,
                                    kPgDn, kHome,  kEnd, kIns,  kDel};

// The key of the keyboard protocol's CSI code ; mods u: code is the key's
// code point (a letter's lower-case one). Gives the same words as the
// terminal's own forms of the key; 0 for a key without one.
KeyWord ProtocolWordOf(int code, Modifiers mods) {
  if (code >= kFirstKeypadCode && code < kFirstKeypadKeyCode)
    code = static_cast<std::uint8_t>(kKeypadCharacters[code - kFirstKeypadCode]);
  else if (code >= kFirstKeypadKeyCode &&
           code < kFirstKeypadKeyCode + static_cast<int>(std::size(kKeypadKeys)))
    return WordOf(kKeypadKeys[code - kFirstKeypadKeyCode], mods);
  switch (code) {
    case 13:  // Enter
      return mods.alt ? AltWordOf(0x0D) : kEnterKey;
    case 9:  // Tab
      return mods.alt || mods.ctrl || mods.shift ? WordOf(kBackTab, mods) : KeyWord{9};
    case 127:  // Backspace
    case 8:
      return mods.alt ? AltWordOf(0x7F) : kBackspaceKey;
    default:
      break;
  }
  if (code >= 0x20 && code < 0x7F) {
    auto c = static_cast<std::uint8_t>(code);
    if (mods.alt) return AltWordOf(c);
    if (mods.ctrl) return CtrlWordOf(c);
    if (mods.shift && c >= 'a' && c <= 'z') return static_cast<KeyWord>(c - 'a' + 'A');
    return c;
  }
  // A character outside ASCII: as typed alone, and nothing with Ctrl or Alt.
  if (code < 0xA0 || code > 0x10FFFF || mods.alt || mods.ctrl) return 0;
  std::optional<std::uint8_t> b = UnicodeToCp437(static_cast<char32_t>(code));
  if (!b || *b < 0x20 || *b == 0x7F) return 0;
  return *b;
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
    // Alt with a non-ASCII character has no PC word: read it whole and drop it.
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
      // rxvt's Shift+arrows; the PC word carries no Shift.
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
  // The glyphs of the control bytes (an arrow, a smiley) would come out as
  // Ctrl keys or Esc; a typed or pasted glyph must not act as a command.
  if (!b || *b < 0x20 || *b == 0x7F) return;
  keys.push_back(*b);
}

}  // namespace platform
