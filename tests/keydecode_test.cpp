// The key decoder: the bytes a terminal sends and the PC codes they give.
#include "console/core/keydecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

using console::Extended;
using namespace std::string_literals;
namespace scan = console::scan;

using Keys = std::vector<int>;

constexpr int enter = 0x0D;
constexpr int backspace = 0x08;
constexpr int escape = 0x1B;

// Feeds bytes into d and collects the keys.
void Feed(console::KeyDecoder& d, const std::string& bytes, Keys& keys) {
  int out[console::maxDecoded];
  for (const char b : bytes) {
    const int n = console::DecodeByte(d, static_cast<unsigned char>(b), out);
    ASSERT_LE(n, console::maxDecoded);
    keys.insert(keys.end(), out, out + n);
  }
}

void Timeout(console::KeyDecoder& d, Keys& keys) {
  int out[console::maxDecoded];
  const int n = console::DecodeTimeout(d, out);
  keys.insert(keys.end(), out, out + n);
}

// The keys for bytes that arrive together and are then followed by silence.
Keys Decode(const std::string& bytes) {
  console::KeyDecoder d;
  Keys keys;
  Feed(d, bytes, keys);
  Timeout(d, keys);
  return keys;
}

std::string Printable(const std::string& bytes) {
  std::string s;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x21 && b < 0x7F) {
      s += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      s += hex;
    }
  }
  return s;
}

struct Case {
  std::string bytes;
  Keys keys;
};

// clang-format off
const std::vector<Case> cases = {
    // Ordinary bytes.
    {"a", {'a'}},
    {"Az 9~{", {'A', 'z', ' ', '9', '~', '{'}},
    {"\x03", {3}},
    {"\t", {'\t'}},
    {std::string("a\0b", 3), {'a', 'b'}},
    // Enter: CR, LF and CR LF are one key each.
    {"\r", {enter}},
    {"\n", {enter}},
    {"\r\n", {enter}},
    {"\r\r", {enter, enter}},
    {"\n\n", {enter, enter}},
    {"\n\r", {enter, enter}},
    {"\r\n\r\n", {enter, enter}},
    {"a\r\nb", {'a', enter, 'b'}},
    // Backspace: DEL and ^H.
    {"\x7F", {backspace}},
    {"\x08", {backspace}},
    // Arrows, CSI and SS3, with and without modifiers.
    {"\x1b[A", {Extended(scan::up)}},
    {"\x1b[B", {Extended(scan::down)}},
    {"\x1b[C", {Extended(scan::right)}},
    {"\x1b[D", {Extended(scan::left)}},
    {"\x1bOA", {Extended(scan::up)}},
    {"\x1bOB", {Extended(scan::down)}},
    {"\x1bOC", {Extended(scan::right)}},
    {"\x1bOD", {Extended(scan::left)}},
    {"\x1b[1;5A", {Extended(scan::up)}},
    {"\x1b[1;2D", {Extended(scan::left)}},
    {"\x1b[1;10B", {Extended(scan::down)}},
    {"\x1bO5C", {Extended(scan::right)}},
    // Home and End.
    {"\x1b[H", {Extended(scan::home)}},
    {"\x1b[F", {Extended(scan::end)}},
    {"\x1bOH", {Extended(scan::home)}},
    {"\x1bOF", {Extended(scan::end)}},
    {"\x1b[1~", {Extended(scan::home)}},
    {"\x1b[7~", {Extended(scan::home)}},
    {"\x1b[4~", {Extended(scan::end)}},
    {"\x1b[8~", {Extended(scan::end)}},
    {"\x1b[1;5H", {Extended(scan::home)}},
    // The editing keys.
    {"\x1b[5~", {Extended(scan::pageUp)}},
    {"\x1b[6~", {Extended(scan::pageDown)}},
    {"\x1b[2~", {Extended(scan::insert)}},
    {"\x1b[3~", {Extended(scan::del)}},
    {"\x1b[3;5~", {Extended(scan::del)}},
    {"\x1b[5;2~", {Extended(scan::pageUp)}},
    // Function keys: SS3, CSI numbers, the Linux console's ESC [ [.
    {"\x1bOP", {Extended(0x3B)}},
    {"\x1bOQ", {Extended(0x3C)}},
    {"\x1bOR", {Extended(0x3D)}},
    {"\x1bOS", {Extended(0x3E)}},
    {"\x1b[1;2P", {Extended(0x3B)}},
    {"\x1b[11~", {Extended(0x3B)}},
    {"\x1b[12~", {Extended(0x3C)}},
    {"\x1b[13~", {Extended(0x3D)}},
    {"\x1b[14~", {Extended(0x3E)}},
    {"\x1b[15~", {Extended(0x3F)}},
    {"\x1b[17~", {Extended(0x40)}},
    {"\x1b[18~", {Extended(0x41)}},
    {"\x1b[19~", {Extended(0x42)}},
    {"\x1b[20~", {Extended(0x43)}},
    {"\x1b[21~", {Extended(0x44)}},
    {"\x1b[23~", {Extended(0x85)}},
    {"\x1b[24~", {Extended(0x86)}},
    {"\x1b[15;5~", {Extended(0x3F)}},
    {"\x1b[24;2~", {Extended(0x86)}},
    {"\x1b[[A", {Extended(0x3B)}},
    {"\x1b[[B", {Extended(0x3C)}},
    {"\x1b[[C", {Extended(0x3D)}},
    {"\x1b[[D", {Extended(0x3E)}},
    {"\x1b[[E", {Extended(0x3F)}},
    // The keypad's Enter.
    {"\x1bOM", {enter}},
    // Escape on its own, twice, and before other keys.
    {"\x1b", {escape}},
    {"\x1b\x1b", {escape, escape}},
    {"\x1b\x1b[A", {escape, Extended(scan::up)}},
    {"\x1bx", {escape, 'x'}},
    {"\x1b" "A", {escape, 'A'}},
    {"\x1b" "3", {escape, '3'}},
    {"\x1b\r", {escape, enter}},
    {"\x1b\x7F", {escape, backspace}},
    {"\x1b\xC3\xA9", {escape, 0x82}},
    // Unknown and malformed sequences are swallowed whole.
    {"\x1b[Z", {}},
    {"\x1b[Za", {'a'}},
    {"\x1b[99~", {}},
    {"\x1b[0~", {}},
    {"\x1b[10000~", {}},
    {"\x1b[65541~", {}},  // would be 5 (PgUp) if the number wrapped
    {"\x1b[?1h", {}},
    {"\x1b[?1hb", {'b'}},
    {"\x1b[?3~", {}},
    {"\x1b[>0;136;0c", {}},
    {"\x1b[<0;1;1M", {}},
    {"\x1b[<0;12;40m", {}},
    {"\x1b[200~hi\x1b[201~", {'h', 'i'}},
    {"\x1b[1[", {}},
    {"\x1b[[Z", {}},
    {"\x1bOz", {}},
    {"\x1b]52;c;xyz\x07", {}},
    {"\x1b]52;c;xyz\x07q", {'q'}},
    {"\x1b]0;title\x1b\\ok", {'o', 'k'}},
    {"\x1b]0;a\x03\x07k", {'k'}},
    // A string ends at a line end, which is then Enter: a stray ESC P does
    // not swallow what is typed after it.
    {"\x1b]0;a\rb\x03\x07k", {enter, 'b', 3, 7, 'k'}},
    {"\x1bPabc\nbye\r", {enter, 'b', 'y', 'e', enter}},
    {"\x1b_x\r\nok", {enter, 'o', 'k'}},
    {"\x1bP1$r0m\x1b\\ok", {'o', 'k'}},
    {"\x1b_Gi=1;OK\x1b\\z", {'z'}},
    {"\x1bXsos\x1b\\z", {'z'}},
    {"\x1b^pm\x1b\\z", {'z'}},
    {"\x1b]0;unfinished\x1b[A", {Extended(scan::up)}},  // a new sequence ends the string
    // A control byte inside a sequence is not lost; the sequence is.
    {"\x1b[1\r", {enter}},
    {"\x1b[\r", {enter}},
    {"\x1b[1;5\x03", {3}},
    {"\x1b[1\x7F", {backspace}},
    {"\x1bO\r", {enter}},
    {"\x1bO5\x03", {3}},
    {"\x1b[[\r", {enter}},
    {"\x1b[\x1b[A", {Extended(scan::up)}},
    {"\x1b[1;\x1bOB", {Extended(scan::down)}},
    // UTF-8: the code page 437 code, or nothing.
    {"\xC3\xA9", {0x82}},
    {"\xC2\xA3", {0x9C}},
    {"\xC3\x9F", {0xE1}},
    {"\xC3\x87", {0x80}},
    {"\xC3\xBF", {0x98}},
    {"\xC2\xA0", {0xFF}},
    {"\xC2\xBD", {0xAB}},
    {"\xCE\xB1", {0xE0}},
    {"\xE2\x96\x88", {0xDB}},
    {"\xE2\x94\x80", {0xC4}},
    {"a\xC3\xA9" "b", {'a', 0x82, 'b'}},
    {"\xE2\x82\xAC", {}},          // euro sign
    {"\xF0\x9F\x98\x80", {}},      // emoji
    {"\xE2\x82\xAC" "a", {'a'}},
    {"\xE2\x98\xBA", {}},          // the glyph of code 1 is not code 1
    {"\xE2\x80\xA2", {}},          // the glyph of the bell is not the bell
    {"\xE2\x8C\x82", {}},          // the glyph of DEL is not a backspace
    {"\xE2\x86\x90", {}},          // the glyph of ESC is not an escape
    {"\xC2\x85", {}},              // C1 control
    {"\xC2\x9B" "A", {'A'}},       // C1 CSI as UTF-8 is no sequence
    // Invalid UTF-8 is dropped without taking the byte after it.
    {"\x80" "a", {'a'}},
    {"\xBF\xBF" "a", {'a'}},
    {"\xC3" "a", {'a'}},
    {"\xE2\x82" "a", {'a'}},
    {"\xF0\x9F\x98" "a", {'a'}},
    {"\xC3\r", {enter}},
    {"\xC3\x1b[A", {Extended(scan::up)}},
    {"\xC3\xC3\xA9", {0x82}},
    {"\xC0\xAF" "a", {'a'}},                // overlong "/"
    {"\xC1\xBF" "a", {'a'}},
    {"\xE0\x80\xAF" "a", {'a'}},            // overlong "/" in three bytes
    {"\xE0\x83\xA9", {}},                   // overlong e-acute
    {"\xF0\x82\x96\x88", {}},               // overlong full block
    {"\xED\xA0\x80" "a", {'a'}},            // surrogate
    {"\xF4\x90\x80\x80" "a", {'a'}},        // beyond U+10FFFF
    {"\xF5\x80\x80\x80" "a", {'a'}},
    {"\xFE\xFF" "a", {'a'}},
    // A telnet client's negotiation is swallowed: nothing in it is typed.
    {"\xFF\xFD\x03" "a", {'a'}},                  // IAC DO SUPPRESS-GO-AHEAD
    {"\xFF\xFB\x18\xFF\xFB\x1F" "ok", {'o', 'k'}},  // IAC WILL TERMINAL-TYPE, NAWS
    {"\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0" "x"s, {'x'}},  // the window size
    {"\xFF\xFA\x18\x00xterm\xFF\xF0\r"s, {enter}},
    {"\xFF\xFA\xFF\xFF\x0D\xFF\xF0" "a", {'a'}},  // IAC IAC is data inside it
    {"\xFF\xF1" "a", {'a'}},                       // IAC NOP
    {"\xFF\xFF" "a", {'a'}},                       // the data byte 0xFF is no key
    {"\xFF" "a", {'a'}},                            // IAC and no command: typed
    {"\xFF\r", {enter}},
    {"a\xC3", {'a'}},                       // cut off by the end of input
    {"\xE2\x82", {}},
};
// clang-format on

TEST(KeyDecode, Table) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    EXPECT_EQ(Decode(c.bytes), c.keys);
  }
}

// However the bytes are split between reads, the keys are the same as when
// they come at once.
TEST(KeyDecode, SplitAcrossReadsGivesTheSameKeys) {
  for (const Case& c : cases) {
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE(Printable(c.bytes) + " split at " + std::to_string(split));
      console::KeyDecoder d;
      Keys keys;
      Feed(d, c.bytes.substr(0, split), keys);
      (void)console::DecodePending(d);  // what a device asks between reads
      Feed(d, c.bytes.substr(split), keys);
      Timeout(d, keys);
      EXPECT_EQ(keys, c.keys);
    }
  }
}

// A finished key leaves nothing behind that changes the next one.
TEST(KeyDecode, NoStateLeaksFromOneKeyToTheNext) {
  for (const Case& a : cases) {
    console::KeyDecoder probe;
    Keys ignored;
    Feed(probe, a.bytes, ignored);
    if (console::DecodePending(probe) || a.bytes.empty() || a.bytes.back() == '\r') continue;
    for (const Case& b : cases) {
      SCOPED_TRACE(Printable(a.bytes) + " then " + Printable(b.bytes));
      Keys want = a.keys;
      want.insert(want.end(), b.keys.begin(), b.keys.end());
      ASSERT_EQ(Decode(a.bytes + b.bytes), want);
    }
  }
}

// Every proper prefix of a sequence gives no key yet and is pending.
TEST(KeyDecode, PendingWhileASequenceIsOpen) {
  const std::vector<std::string> sequences = {
      "\x1b[A",
      "\x1bOP",
      "\x1b[1;5A",
      "\x1b[24~",
      "\x1b[[E",
      "\x1b[?1h",
      "\x1b]0;t\x07",
      "\x1bP1$r\x1b\\",
      "\xC3\xA9",
      "\xE2\x96\x88",
      "\xF0\x9F\x98\x80",
      "\xFF\xFD\x03",
      "\xFF\xFA\x1F\x00\xFF\xF0"s,
  };
  for (const std::string& s : sequences) {
    console::KeyDecoder d;
    Keys keys;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      SCOPED_TRACE(Printable(s.substr(0, i + 1)));
      Feed(d, s.substr(i, 1), keys);
      EXPECT_TRUE(console::DecodePending(d));
      EXPECT_TRUE(keys.empty());
    }
    Feed(d, s.substr(s.size() - 1), keys);
    EXPECT_FALSE(console::DecodePending(d)) << Printable(s);
  }
}

TEST(KeyDecode, NothingPendingBetweenKeys) {
  for (const std::string s : {"a", "\r", "\n", "\x7F", "\x1b[A", "\xC3\xA9", "\x1b[Z", "\x1bx"}) {
    console::KeyDecoder d;
    Keys keys;
    Feed(d, s, keys);
    EXPECT_FALSE(console::DecodePending(d)) << Printable(s);
  }
}

TEST(KeyDecode, LoneEscapeComesOnlyWithTheTimeout) {
  console::KeyDecoder d;
  Keys keys;
  Feed(d, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(console::DecodePending(d));
  Timeout(d, keys);
  EXPECT_EQ(keys, Keys{escape});
  EXPECT_FALSE(console::DecodePending(d));
  Feed(d, "[A", keys);  // after the timeout these are ordinary keys
  EXPECT_EQ(keys, (Keys{escape, '[', 'A'}));
}

TEST(KeyDecode, TimeoutDropsAnUnfinishedSequence) {
  struct TimedCase {
    std::string before, after;
    Keys keys;
  };
  const std::vector<TimedCase> timed = {
      {"\x1b[", "A", {'A'}},
      {"\x1b[1;5", "A", {'A'}},
      {"\x1bO", "P", {'P'}},
      {"\x1b]0;title", "ok", {'o', 'k'}},
      {"\x1bPdata", "ok", {'o', 'k'}},
      {"\xC3",
       "\xA9"
       "a",
       {'a'}},
      {"", "", {}},
  };
  for (const TimedCase& t : timed) {
    SCOPED_TRACE(Printable(t.before) + " | " + Printable(t.after));
    console::KeyDecoder d;
    Keys keys;
    Feed(d, t.before, keys);
    Timeout(d, keys);
    EXPECT_FALSE(console::DecodePending(d));
    Feed(d, t.after, keys);
    EXPECT_EQ(keys, t.keys);
  }
}

// A string that never meets its terminator is given up after stringLimit
// bytes, and what follows is typed; up to the limit it is swallowed.
TEST(KeyDecode, AStringEndsAtItsLimit) {
  for (const char* start : {"\x1bP", "\x1b]", "\x1b_", "\x1bX", "\x1b^"}) {
    SCOPED_TRACE(Printable(start));
    const std::string body(console::stringLimit - 1, 'q');
    EXPECT_EQ(Decode(start + body + "\x1b\\ok"), (Keys{'o', 'k'}));
    EXPECT_EQ(Decode(start + body + "qok"), (Keys{'o', 'k'}));
    EXPECT_EQ(Decode(start + body + "q" + "\x1b\\ok"), (Keys{escape, '\\', 'o', 'k'}));
  }
}

TEST(KeyDecode, ATelnetSubnegotiationEndsAtItsLimit) {
  const std::string body(console::stringLimit - 2, 'q');
  EXPECT_EQ(Decode("\xFF\xFA" + body + "\xFF\xF0ok"), (Keys{'o', 'k'}));
  EXPECT_EQ(Decode("\xFF\xFA" + body + "qqok"), (Keys{'o', 'k'}));
}

TEST(KeyDecode, TimeoutWithNothingHeldGivesNothing) {
  console::KeyDecoder d;
  Keys keys;
  Feed(d, "ab", keys);
  Timeout(d, keys);
  Timeout(d, keys);
  EXPECT_EQ(keys, (Keys{'a', 'b'}));
}

// The command line: UTF-8 becomes code page 437; nothing else is translated.
TEST(DecodeText, Table) {
  struct TextCase {
    std::string text;
    int capacity;
    std::vector<unsigned char> codes;
  };
  const std::vector<TextCase> textCases = {
      {"Ann", 10, {'A', 'n', 'n'}},
      {"", 10, {}},
      {"Zo\xC3\xAB", 10, {'Z', 'o', 0x89}},
      {"\xC3\xA9"
       "clair",
       10,
       {0x82, 'c', 'l', 'a', 'i', 'r'}},
      {"\xE2\x82\xAC"
       "uro",
       10,
       {'u', 'r', 'o'}},
      {"a\xC3", 10, {'a'}},
      {"\xC3"
       "a",
       10,
       {'a'}},
      {"\xC0\xAF"
       "a",
       10,
       {'a'}},
      {"a\rb\x1b\x7F", 10, {'a', '\r', 'b', 0x1B, 0x7F}},
      {"abcdef", 3, {'a', 'b', 'c'}},
      {"\xC3\xA9\xC3\xA9", 1, {0x82}},
      {"abc", 0, {}},
  };
  for (const TextCase& t : textCases) {
    SCOPED_TRACE(Printable(t.text) + " / " + std::to_string(t.capacity));
    unsigned char codes[16];
    std::fill(std::begin(codes), std::end(codes), 0xEE);
    const int n = console::DecodeText(t.text.c_str(), codes, t.capacity);
    EXPECT_EQ(std::vector<unsigned char>(codes, codes + n), t.codes);
    for (int i = n; i < 16; ++i) EXPECT_EQ(codes[i], 0xEE) << "written past the count at " << i;
  }
}

}  // namespace
