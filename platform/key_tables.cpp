#include "platform/key_tables.h"

#include <iterator>
#include <string_view>

#include "platform/cp437.h"

namespace platform::key_tables {
namespace {

// The key words of the named keys, in NamedKey's order.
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

// The lock bits of the keyboard protocol's modifiers: Caps Lock 64, Num Lock 128.
constexpr int kLockBits = 64 | 128;

// Scan codes of the letter keys, 'a' to 'z'.
constexpr std::uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Alt with the keys of the top row and the punctuation keys (US layout):
// both characters of a key give the key's word.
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

constexpr VtKey kVtKeys[] = {
    {1, kHome, false}, {2, kIns, false},  {3, kDel, false},  {4, kEnd, false},  {5, kPgUp, false},
    {6, kPgDn, false}, {7, kHome, false}, {8, kEnd, false},  {11, kF1, false},  {12, kF2, false},
    {13, kF3, false},  {14, kF4, false},  {15, kF5, false},  {17, kF6, false},  {18, kF7, false},
    {19, kF8, false},  {20, kF9, false},  {21, kF10, false}, {23, kF11, false}, {24, kF12, false},
    {25, kF3, true},   {26, kF4, true},   {28, kF5, true},   {29, kF6, true},   {31, kF7, true},
    {32, kF8, true},   {33, kF9, true},   {34, kF10, true},
};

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

}  // namespace

KeyWord WordOf(NamedKey key, Modifiers mods) {
  const KeyForms& f = kForms[key];
  if (mods.alt) return f.alt;
  if (mods.ctrl) return f.ctrl;
  if (mods.shift) return f.shift;
  return f.normal;
}

std::optional<Modifiers> ModifiersOf(int parameter) {
  if (parameter < 1 || parameter > 256) return std::nullopt;
  int bits = (parameter - 1) & ~kLockBits;
  if (bits > 15) return std::nullopt;
  return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

std::optional<Modifiers> ProtocolModifiersOf(int parameter) {
  if (parameter < 1 || parameter > 256) return std::nullopt;
  int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8 | 32)) != 0};
}

KeyWord AltWordOf(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return ExtendedKey(kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return ExtendedKey(kLetterScan[c - 'A']);
  for (const AltKey& k : kAltKeys)
    if (c == static_cast<std::uint8_t>(k.plain) || c == static_cast<std::uint8_t>(k.shifted))
      return k.word;
  // Ctrl+Alt+letter gives the Alt+letter word.
  if (c >= 0x01 && c <= 0x1A) return ExtendedKey(kLetterScan[c - 1]);
  return 0;
}

KeyWord PlainWordOf(std::uint8_t c) {
  if (c == 0x00) return 0x0300;     // Ctrl+Space, Ctrl+2
  if (c == 0x0A) return kEnterKey;  // tmux's keypad Enter, Ctrl+J
  if (c == 0x7F || c == 0x08) return kBackspaceKey;
  return c;
}

const VtKey* VtKeyOf(int number) {
  for (const VtKey& k : kVtKeys)
    if (k.number == number) return &k;
  return nullptr;
}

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

std::uint8_t KeypadCharOf(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + (final - 'p'));
  static constexpr std::string_view kFinals = "jklmnoX";
  static constexpr std::string_view kChars = "*+,-./=";
  std::size_t at = kFinals.find(static_cast<char>(final));
  return at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(kChars[at]);
}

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

}  // namespace platform::key_tables
