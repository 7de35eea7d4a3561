// Fuzzes the key decoder: any bytes in, only keys a PC keyboard gives out.
//
// Input: byte 0 is a timeout period k (after every k-th byte the caller's
// escape timer runs out; 0: never); the rest are the bytes a terminal sends.
// The same bytes are also decoded as a command line (DecodeText).
//
// Checked on every byte:
//   - at most maxDecoded keys come out, each a code 1..255 other than LF and
//     DEL (NUL is dropped, LF is Enter, DEL is Backspace), or extendedKey with
//     a key of the key tables;
//   - the decoder's state stays within its bounds (CSI parameter below 1000,
//     at most three UTF-8 continuation bytes awaited, a string below
//     stringLimit bytes);
//   - CR always comes out as Enter, and Ctrl-C as itself unless the decoder
//     is still inside a string (OSC, DCS ...) that owns it, except as the
//     option of a telnet command (IAC WILL 3 is Suppress Go Ahead) or inside
//     a telnet subnegotiation (a window size may hold 13);
//   - after DecodeTimeout nothing is pending, and the next plain letter comes
//     out as itself;
//   - no more keys ever come out than bytes went in, timeouts included.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/core/keydecode.h"

namespace {

using console::extendedKey;
using console::KeyDecoder;
using console::maxDecoded;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "keydecode_fuzz: %s\n", what);
  std::abort();
}

// An extended key is one of the key tables'.
bool KnownKey(int key) {
  for (const console::NumberKey& row : console::numberKeys)
    if (row.key == key) return true;
  for (const console::LetterKey& row : console::letterKeys)
    if (row.key == key) return true;
  for (const console::LetterKey& row : console::linuxKeys)
    if (row.key == key) return true;
  return false;
}

void CheckKeys(const int* keys, int n) {
  if (n < 0 || n > maxDecoded) Fail("key count out of range");
  for (int i = 0; i < n; ++i) {
    const int k = keys[i];
    if (k & extendedKey) {
      if (!KnownKey(k)) Fail("unknown extended key");
    } else if (k <= 0 || k > 0xFF || k == '\n' || k == 0x7F) {
      Fail("not a PC key code");
    }
  }
}

void CheckState(const KeyDecoder& d) {
  if (d.param >= 1000) Fail("CSI parameter unbounded");
  if (d.character.left > 3) Fail("UTF-8 continuation count unbounded");
  if (d.held >= console::stringLimit || d.telnet.held >= console::stringLimit)
    Fail("a string held past its limit");
}

bool Contains(const int* keys, int n, int key) {
  for (int i = 0; i < n; ++i)
    if (keys[i] == key) return true;
  return false;
}

// Where a telnet negotiation stands, from the bytes: one begins with an IAC
// (0xFF) that the decoder takes as a key would be taken (at rest, or after a
// sequence it ends), which leaves it waiting with no string bytes held; it
// owns the option after WILL, WONT, DO or DONT, and everything from SB up to
// IAC SE.
enum class Telnet { none, command, option, sub, subIac };

Telnet TelnetAfter(Telnet t, unsigned char b, const KeyDecoder& after) {
  switch (t) {
    case Telnet::none:
      return b == 0xFF && console::DecodePending(after) && after.held == 0 ? Telnet::command
                                                                           : Telnet::none;
    case Telnet::command:
      if (b >= 0xFB && b <= 0xFE) return Telnet::option;
      return b == 0xFA ? Telnet::sub : Telnet::none;
    case Telnet::option:
      return Telnet::none;
    case Telnet::sub:
      return b == 0xFF ? Telnet::subIac : Telnet::sub;
    case Telnet::subIac:
      return b == 0xF0 ? Telnet::none : Telnet::sub;
  }
  return Telnet::none;
}

bool OwnedByTelnet(Telnet t) {
  return t == Telnet::option || t == Telnet::sub || t == Telnet::subIac;
}

int Timeout(KeyDecoder& d) {
  int out[maxDecoded];
  const int n = console::DecodeTimeout(d, out);
  CheckKeys(out, n);
  if (n > 1 || (n == 1 && out[0] != 0x1B)) Fail("a timeout gives at most Escape");
  if (console::DecodePending(d)) Fail("bytes held after a timeout");
  CheckState(d);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned period = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;

  KeyDecoder d;
  std::size_t keysOut = 0;
  std::size_t sinceTimeout = 0;
  Telnet telnet = Telnet::none;
  for (std::size_t i = 0; i < count; ++i) {
    int out[maxDecoded];
    const unsigned char b = bytes[i];
    const Telnet before = telnet;
    const int n = console::DecodeByte(d, b, out);
    telnet = TelnetAfter(telnet, b, d);
    // A negotiation the decoder is no longer in (a subnegotiation given up at
    // its bound) is over.
    if (!console::DecodePending(d)) telnet = Telnet::none;
    CheckKeys(out, n);
    CheckState(d);
    keysOut += static_cast<std::size_t>(n);
    ++sinceTimeout;
    if (keysOut > i + 1) Fail("more keys than bytes");
    if (b == 0x03 && !Contains(out, n, 0x03) && !console::DecodePending(d) &&
        !OwnedByTelnet(before))
      Fail("Ctrl-C was swallowed");
    if (b == '\r' && !Contains(out, n, 0x0D) && !OwnedByTelnet(before))
      Fail("a line end was swallowed");
    if (period != 0 && sinceTimeout >= period) {
      keysOut += static_cast<std::size_t>(Timeout(d));
      telnet = Telnet::none;
      if (keysOut > i + 1) Fail("more keys than bytes");
      sinceTimeout = 0;
      // The decoder is back at rest: a plain letter is that letter.
      KeyDecoder probe = d;
      const int m = console::DecodeByte(probe, 'q', out);
      if (m != 1 || out[0] != 'q' || console::DecodePending(probe)) Fail("not at rest");
    }
  }
  keysOut += static_cast<std::size_t>(Timeout(d));
  if (keysOut > count) Fail("more keys than bytes");

  // The same bytes as a command line: codes stop at the first NUL and never
  // overrun the capacity given.
  std::vector<char> text(bytes, bytes + count);
  text.push_back('\0');
  constexpr int capacity = 127;
  unsigned char codes[capacity + 8];
  std::memset(codes, 0xEE, sizeof codes);
  const int n = console::DecodeText(text.data(), codes, capacity);
  if (n < 0 || n > capacity || n > static_cast<int>(std::strlen(text.data())))
    Fail("DecodeText count");
  for (int i = 0; i < n; ++i)
    if (codes[i] == 0) Fail("DecodeText gave NUL");
  for (std::size_t i = static_cast<std::size_t>(n); i < sizeof codes; ++i)
    if (codes[i] != 0xEE) Fail("DecodeText wrote past its count");
  return 0;
}
