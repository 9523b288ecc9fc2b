#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

using Keys = std::vector<KeyWord>;

// Feeds the bytes in one read at time 0, then lets the Esc timeout run out.
Keys DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed(bytes, 0, keys);
  decoder.Timeout(1000, keys);
  EXPECT_FALSE(decoder.Pending());
  return keys;
}

std::string Hex(const Keys& keys) {
  std::string s;
  char buf[8];
  for (KeyWord k : keys) {
    std::snprintf(buf, sizeof buf, "%04X ", k);
    s += buf;
  }
  return s;
}

struct Case {
  std::string_view bytes;
  Keys keys;
};

// One row per form a terminal sends; the comment names the key and who sends it.
const Case kSequences[] = {
    // Characters and control keys.
    {"a", {'a'}},
    {"Zq", {'Z', 'q'}},
    {"\r", {13}},                                 // Enter
    {"\n", {13}},                                 // tmux keypad Enter, Ctrl+J
    {"\x7f", {8}},                                // Backspace
    {"\x08", {8}},                                // Ctrl+Backspace
    {"\t", {9}},                                  // Tab
    {"\x03\x13\x11\x1a", {3, 0x13, 0x11, 0x1A}},  // Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+Z
    {std::string_view("\0", 1), {0x0300}},        // Ctrl+Space
    // Cursor keys: xterm normal (CSI) and application (SS3) forms.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    // VT220 / tmux / screen / Linux console editing keys; rxvt Home/End.
    {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
    // Function keys: xterm SS3 F1-F4, VT220 CSI n~, Linux console CSI [A..E.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"\x1b[23~\x1b[24~", {0x8500, 0x8600}},
    {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    // xterm modifiers CSI 1;m X and CSI n;m ~ (2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl+Shift).
    {"\x1b[1;2P\x1b[1;2Q\x1b[1;2R\x1b[15;2~\x1b[21;2~", {0x5400, 0x5500, 0x5600, 0x5800, 0x5D00}},
    {"\x1b[1;5P\x1b[21;5~\x1b[1;6P", {0x5E00, 0x6700, 0x5E00}},
    {"\x1b[1;3P\x1b[1;3Q\x1b[15;3~\x1b[21;3~", {0x6800, 0x6900, 0x6C00, 0x7100}},
    {"\x1b[1;9P", {0x6800}},  // Meta counts as Alt
    {"\x1b[23;2~\x1b[23;5~\x1b[23;3~\x1b[24;2~\x1b[24;5~\x1b[24;3~",
     {0x8700, 0x8900, 0x8B00, 0x8800, 0x8A00, 0x8C00}},
    {"\x1b[1;5A\x1b[1;3A\x1b[1;5D\x1b[1;5C\x1b[1;2A", {0x8D00, 0x9800, 0x7300, 0x7400, 0x4800}},
    {"\x1b[1;5H\x1b[1;5F\x1b[1;2H\x1b[5;5~\x1b[6;5~\x1b[5;3~",
     {0x7700, 0x7500, 0x4700, 0x8400, 0x7600, 0x9900}},
    {"\x1b[3;2~\x1b[3;5~\x1b[2;5~", {0x5300, 0x9300, 0x9200}},
    {"\x1b[Z", {0x0F00}},   // Shift+Tab
    {"\x1bO2P", {0x5400}},  // old SS3 m X form: Shift+F1
    // rxvt: F13-F20 as Shift+F3..F10, $ ^ @ finals, SS3 a-d, CSI a-d, ESC-prefixed Alt.
    {"\x1b[25~\x1b[26~\x1b[28~\x1b[34~", {0x5600, 0x5700, 0x5800, 0x5D00}},
    {"\x1b[11^\x1b[21^\x1b[23$\x1b[23^\x1b[7^\x1b[8^\x1b[5^",
     {0x5E00, 0x6700, 0x8700, 0x8900, 0x7700, 0x7500, 0x8400}},
    {"\x1b[7$\x1b[2$\x1b[25^\x1b[11@", {0x4700, 0x5200, 0x6000, 0x5E00}},
    {"\x1bOa\x1bOd\x1bOc\x1b[a\x1b[d", {0x8D00, 0x7300, 0x7400, 0x4800, 0x4B00}},
    {"\x1b\x1b[11~\x1b\x1b[12~\x1b\x1b[15~\x1b\x1b[23~", {0x6800, 0x6900, 0x6C00, 0x8B00}},
    {"\x1b\x1b[A\x1b\x1b[1~", {0x9800, 0x9700}},
    // tmux forwarding urxvt's Alt+F1.
    {"\x1b\x1bOP", {0x6800}},
    // Alt+key as ESC key (urxvt, tmux M-x, the Linux console, xterm with ?1036h).
    {"\x1b"
     "a",
     {0x1E00}},
    {"\x1b"
     "A\x1bx\x1bq\x1bm",
     {0x1E00, 0x2D00, 0x1000, 0x3200}},
    {"\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {0x7800, 0x8100, 0x8200, 0x8300}},
    {"\x1b\x7f\x1b\r\x1b\t", {0x0E00, 0x1C00, 0xA500}},
    // Keypad in application mode.
    {"\x1bOM\x1bOp\x1bOy\x1bOk", {13, '0', '9', '+'}},
    // UTF-8: characters with a CP437 form give that byte.
    {"\xc3\xa9", {0x82}},                    // e acute
    {"\xe2\x96\x91\xc2\xa0", {0xB0, 0xFF}},  // light shade, no-break space
    {"\xce\xb1"
     "b",
     {0xE0, 'b'}},  // alpha, then b
    // The keyboard enhancement protocol, flag 1: CSI code ; mods u (mods as
    // xterm's, plus Super 8, Hyper 16, Meta 32, Caps Lock 64, Num Lock 128).
    {"\x1b[27u\x1b[27;1u\x1b[27;5u", {27, 27, 27}},                     // Esc, also with Ctrl
    {"\x1b[27;3u", {27, 27}},                                           // Alt+Esc: as ESC ESC
    {"\x1b[120;3u\x1b[97;4u\x1b[120;7u", {0x2D00, 0x1E00, 0x2D00}},     // Alt, Shift+Alt, Ctrl+Alt
    {"\x1b[120;33u\x1b[120;9u\x1b[120;67u", {0x2D00, 0x2D00, 0x2D00}},  // Meta, Super; Caps Lock
    {"\x1b[101;5u\x1b[99;5u\x1b[99;6u\x1b[113;133u", {5, 3, 3, 0x11}},  // Ctrl; Num Lock
    {"\x1b[49;3u\x1b[48;3u\x1b[45;3u\x1b[61;3u", {0x7800, 0x8100, 0x8200, 0x8300}},
    {"\x1b[50;5u\x1b[32;5u\x1b[54;5u\x1b[49;5u", {0x0300, 0x0300, 0x1E, '1'}},
    {"\x1b[13;3u\x1b[13;5u\x1b[13;2u", {0x1C00, 13, 13}},       // Enter with modifiers
    {"\x1b[9;3u\x1b[9;5u\x1b[9;2u", {0xA500, 0x9400, 0x0F00}},  // Tab with modifiers
    {"\x1b[127;3u\x1b[127;5u", {0x0E00, 8}},                    // Backspace with modifiers
    {"\x1b[32;3u\x1b[97u\x1b[97;2u", {' ', 'a', 'A'}},
    {"\x1b[233u\x1b[233;3u", {0x82}},  // e acute; with Alt no PC word
    // Keys without text keep their forms; F3 is CSI 13~ only.
    {"\x1b[P\x1b[Q\x1b[13~\x1b[S\x1b[1;3P\x1b[1;129A",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x6800, 0x4800}},
    // The keypad's own codes.
    {"\x1b[57399u\x1b[57408u\x1b[57413u\x1b[57414u\x1b[57409;129u", {'0', '9', '+', 13, '.'}},
    {"\x1b[57417u\x1b[57420u\x1b[57421;5u\x1b[57423u\x1b[57426u",
     {0x4B00, 0x5000, 0x8400, 0x4700, 0x5300}},
    {"\x1b[57399;3u", {0x8100}},  // Alt with the keypad's 0
    // An ESC before a protocol form is Alt, as before any sequence.
    {"\x1b\x1b[120u", {0x2D00}},
};

TEST(KeyDecoderTest, DecodesEveryTerminalsForms) {
  for (const Case& c : kSequences)
    EXPECT_EQ(Hex(DecodeAll(c.bytes)), Hex(c.keys)) << testing::PrintToString(std::string(c.bytes));
}

// Bytes that are no key must vanish whole: never a stray character.
const Case kDropped[] = {
    {"\x1b[99~", {}},                      // complete CSI, unknown number
    {"\x1b[1;2x", {}},                     // complete CSI, unknown final
    {"\x1b[?1;2c", {}},                    // a private reply (DA1)
    {"\x1b[2026;2$y", {}},                 // DECRQM reply: '$' as intermediate
    {"\x1b[1;99A", {}},                    // modifier out of range
    {"\x1b[1;2;3A", {}},                   // too many parameters
    {"\x1b[5;1R", {}},                     // a cursor position report, not Shift+F3
    {"\x1bO5", {}},                        // SS3 cut by the timeout
    {"\x1bOz\x1bO;", {}},                  // complete SS3s, unknown
    {"\x1b[[Z", {}},                       // CSI [ with an unknown final
    {"\xc2\x9b", {}},                      // xterm's 8-bit CSI for Alt+Esc
    {"\xc2\x85\xc2\x90", {}},              // other C1 controls
    {"\xe2\x86\x90\xe2\x98\xba", {}},      // arrow and smiley glyphs: no Ctrl keys by paste
    {"\xc0\xaf\xed\xa0\x80", {}},          // overlong form, surrogate
    {"\x80\xbf\xff\xfe", {}},              // stray continuation and invalid bytes
    {"\x1b\xc3\xa9", {}},                  // Alt with a non-ASCII character
    {"\x1b[1;", {}},                       // cut by the timeout
    {"\x1b\x1c", {}},                      // Alt with a control that has no PC word
    {"\x1b[u\x1b[57376u\x1b[57441u", {}},  // CSI u alone; F13 and Left Shift codes
    {"\x1b[27;300u\x1b[1114112u", {}},     // modifiers and code out of range
    {"\x1b[?1u\x1b[=1;1u\x1b[>1u", {}},    // protocol replies and requests, never keys
};

TEST(KeyDecoderTest, DropsUnknownAndBrokenBytesWhole) {
  for (const Case& c : kDropped)
    EXPECT_EQ(Hex(DecodeAll(c.bytes)), Hex(c.keys)) << testing::PrintToString(std::string(c.bytes));
}

// A character without a CP437 glyph is a key of its own, which tells the
// character: the prompt writes a letter as its base letters or says it has
// no form.
TEST(KeyDecoderTest, ACharacterWithoutAGlyphIsTheNoGlyphKeyAndTellsWhich) {
  KeyDecoder d;
  Keys keys;
  d.Feed("a\xe2\x82\xac\xc3\x8b\xf0\x9f\x98\x80", 0, keys);
  EXPECT_EQ(Hex(keys), Hex(Keys{'a', kKeyNoGlyph, kKeyNoGlyph, kKeyNoGlyph}));
  EXPECT_EQ(d.TakeCharactersWithoutGlyph(), (std::vector<char32_t>{0x20AC, 0xCB, 0x1F600}));
  EXPECT_TRUE(d.TakeCharactersWithoutGlyph().empty());
}

TEST(KeyDecoderTest, BrokenSequenceGivesBackOnlyTheByteThatBrokeIt) {
  // A byte that cannot belong to the sequence ends it and counts on its own.
  EXPECT_EQ(Hex(DecodeAll("\x1b[1;\rx")), Hex({13, 'x'}));
  EXPECT_EQ(Hex(DecodeAll("\x1b[12\x1b[A")), Hex({0x4800}));
  EXPECT_EQ(Hex(DecodeAll("\xc3"
                          "A")),
            Hex({'A'}));
  EXPECT_EQ(Hex(DecodeAll("\x1bO\x1bOP")), Hex({0x3B00}));
}

TEST(KeyDecoderTest, LongParameterStringIsConsumedAndDropped) {
  std::string bytes = "\x1b[" + std::string(100000, '1') + "~q";
  EXPECT_EQ(Hex(DecodeAll(bytes)), Hex({'q'}));
  std::string intermediates = "\x1b[1" + std::string(5000, ' ') + "A\x1b[B";
  EXPECT_EQ(Hex(DecodeAll(intermediates)), Hex({0x5000}));
}

TEST(KeyDecoderTest, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.WaitMs(1000), kEscTimeoutMs);
  EXPECT_EQ(decoder.WaitMs(1000 + kEscTimeoutMs - 10), 10);
  decoder.Timeout(1000 + kEscTimeoutMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  decoder.Timeout(1000 + kEscTimeoutMs, keys);
  EXPECT_EQ(Hex(keys), Hex({27}));
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.WaitMs(5000), -1);
}

TEST(KeyDecoderTest, EscThenKeyWithinTheTimeoutIsAlt) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", 0, keys);
  decoder.Feed("a", kEscTimeoutMs - 1, keys);
  EXPECT_EQ(Hex(keys), Hex({0x1E00}));
}

TEST(KeyDecoderTest, KeyAfterTheTimeoutFollowsAnEsc) {
  // The caller missed the Timeout call: a late byte still does not join the Esc.
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", 0, keys);
  decoder.Feed("a", kEscTimeoutMs, keys);
  EXPECT_EQ(Hex(keys), Hex({27, 'a'}));
}

TEST(KeyDecoderTest, PrefixesAloneResolveAtTheTimeout) {
  EXPECT_EQ(Hex(DecodeAll("\x1b\x1b")), Hex({27, 27}));  // Esc twice
  EXPECT_EQ(Hex(DecodeAll("\x1b\x1b\x1b")), Hex({27, 27, 27}));
  EXPECT_EQ(Hex(DecodeAll("\x1b\x1b"
                          "a")),
            Hex({27, 0x1E00}));                       // Esc, then Alt+a
  EXPECT_EQ(Hex(DecodeAll("\x1b[")), Hex({0x1A00}));  // Alt+[
  EXPECT_EQ(Hex(DecodeAll("\x1bO")), Hex({0x1800}));  // Alt+O (Alt+Shift+O)
  EXPECT_EQ(Hex(DecodeAll("\x1b\x1bO")), Hex({27, 0x1800}));
}

TEST(KeyDecoderTest, SplitReadsJoin) {
  // Every way to cut a read in two gives the same keys, when the parts come
  // within the timeout.
  const std::string bytes =
      "x\x1b[1;3P\x1b\x1bOP\xe2\x96\x91\x1b[[A\x1b"
      "a\x1b[23$";
  const Keys expected = {'x', 0x6800, 0x6800, 0xB0, 0x3B00, 0x1E00, 0x8700};
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    KeyDecoder decoder;
    Keys keys;
    decoder.Feed(std::string_view(bytes).substr(0, cut), 0, keys);
    decoder.Feed(std::string_view(bytes).substr(cut), 20, keys);
    decoder.Timeout(1000, keys);
    EXPECT_EQ(Hex(keys), Hex(expected)) << "cut at " << cut;
  }
  // Byte by byte, as a slow link delivers them.
  KeyDecoder decoder;
  Keys keys;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    decoder.Feed(std::string_view(bytes).substr(i, 1), static_cast<std::int64_t>(i), keys);
  decoder.Timeout(1000, keys);
  EXPECT_EQ(Hex(keys), Hex(expected));
}

// The two replies to the protocol's queries, anywhere among the keys: never
// keys, and the first of them says whether the terminal speaks the protocol.
TEST(KeyDecoderTest, RepliesAreSwallowedAndTheFirstDecides) {
  const std::string kFlags = "\x1b[?0u", kShortDa = "\x1b[?1;2c";
  const std::string kLongDa = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";  // longer than the buffer
  struct ReplyCase {
    std::string bytes;
    Keys keys;
    bool known, spoken;
    bool attributes;  // the device attributes came, which end the replies
  };
  const ReplyCase kCases[] = {
      {kFlags + kShortDa, {}, true, true, true},
      {kFlags + kLongDa, {}, true, true, true},
      {kShortDa, {}, true, false, true},
      {kLongDa + kFlags, {}, true, false, true},  // device attributes first: not spoken
      {"a" + kFlags + "b" + kShortDa + "c", {'a', 'b', 'c'}, true, true, true},
      {"\x1b[A" + kShortDa + "\x1b[27u", {0x4800, 27}, true, false, true},
      {"\x1b" + kFlags + "\x1b[?15u" + kShortDa, {27}, true, true, true},  // after a lone Esc
      {"\x1b\x1b" + kShortDa, {27, 27}, true, false, true},                // after Esc twice
      {"\x1b" + kShortDa + "x", {27, 'x'}, true, false, true},
      {"\x1b[?u" + std::string("q"), {'q'}, true, true, false},
      {"\x1b[?1;2", {}, false, false, false},  // cut by the timeout: nothing known
  };
  for (const ReplyCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // In one read, and cut in two at every byte.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      Keys keys;
      decoder.Feed(std::string_view(c.bytes).substr(0, cut), 0, keys);
      decoder.Feed(std::string_view(c.bytes).substr(cut), 10, keys);
      decoder.Timeout(1000, keys);
      ASSERT_EQ(Hex(keys), Hex(c.keys)) << "cut at " << cut;
      ASSERT_EQ(decoder.KeyboardProtocolKnown(), c.known) << "cut at " << cut;
      ASSERT_EQ(decoder.KeyboardProtocol(), c.spoken) << "cut at " << cut;
      ASSERT_EQ(decoder.DeviceAttributesSeen(), c.attributes) << "cut at " << cut;
    }
  }
}

TEST(KeyDecoderTest, WithTheProtocolALoneEscWaitsForNothing) {
  for (bool spoken : {true, false}) {
    SCOPED_TRACE(spoken ? "spoken" : "not spoken");
    KeyDecoder decoder;
    Keys keys;
    decoder.Feed(spoken ? "\x1b[?0u\x1b[?62c" : "\x1b[?62c", 0, keys);
    ASSERT_TRUE(keys.empty());
    decoder.Feed("\x1b", 100, keys);
    EXPECT_EQ(decoder.WaitMs(100), spoken ? 0 : kEscTimeoutMs);
    decoder.Timeout(100, keys);
    EXPECT_EQ(Hex(keys), Hex(spoken ? Keys{27} : Keys{}));
    decoder.Timeout(100 + kEscTimeoutMs, keys);
    EXPECT_EQ(Hex(keys), Hex({27}));
    // Bytes already waiting when the ESC came still continue it; and the
    // forms of terminals without the protocol keep working.
    keys.clear();
    decoder.Feed("\x1b", 200, keys);
    decoder.Feed("[A\x1bx", 200, keys);
    decoder.Timeout(200, keys);
    EXPECT_EQ(Hex(keys), Hex({0x4800, 0x2D00}));
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, WithTheProtocolSequencesSplitAcrossReadsStillJoin) {
  // Only a lone ESC is taken at once: a sequence, a reply or a character cut
  // after more than its ESC waits for the rest as without the protocol. The
  // first part comes at 0, the rest at 10 ms; in between the decoder's own
  // wait is honoured, as the console honours it.
  const std::string bytes = "x\x1b[1;5D\xc3\xa9\x1b[?62;22c\x1b[27u\x1bOP\x1b[[A\x1b[57399u";
  const Keys expected = {'x', 0x7300, 0x82, 27, 0x3B00, 0x3B00, '0'};
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    if (bytes[cut - 1] == '\x1b') continue;  // a lone ESC: Esc at once, by design
    KeyDecoder decoder;
    Keys keys;
    decoder.Feed("\x1b[?0u", 0, keys);
    ASSERT_TRUE(decoder.KeyboardProtocol());
    decoder.Feed(std::string_view(bytes).substr(0, cut), 0, keys);
    const int wait = decoder.WaitMs(0);
    if (wait >= 0 && wait < 10) decoder.Timeout(wait, keys);
    decoder.Feed(std::string_view(bytes).substr(cut), 10, keys);
    decoder.Timeout(1000, keys);
    EXPECT_EQ(Hex(keys), Hex(expected)) << "cut at " << cut;
    EXPECT_TRUE(decoder.DeviceAttributesSeen()) << "cut at " << cut;
  }
}

TEST(KeyDecoderTest, AnyBytesDecodeWithoutHarm) {
  // Random input, with ESC, '[' and 'O' made common: the decoder must not
  // crash, must end every key at the timeout, and every word it gives must
  // be a key word (a character, or 0 and a scan code).
  std::mt19937 rng(12345);
  const std::string common = "\x1b[O;1~u?c";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    int length = static_cast<int>(rng() % 64);
    for (int i = 0; i < length; ++i)
      bytes += rng() % 2 ? common[rng() % common.size()] : static_cast<char>(rng() % 256);
    KeyDecoder decoder;
    Keys keys;
    decoder.Feed(bytes, 0, keys);
    decoder.Timeout(1000, keys);
    EXPECT_FALSE(decoder.Pending());
    for (KeyWord k : keys) {
      EXPECT_NE(k, 0);
      EXPECT_TRUE(KeyScan(k) == 0 || KeyChar(k) == 0) << Hex({k});
    }
  }
}

}  // namespace
}  // namespace platform
