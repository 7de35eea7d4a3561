// The key decoder: turns the bytes a terminal (or a file, or a web page) sends
// into the key codes a PC keyboard gives. A pure state machine with no I/O and
// no clock: the caller feeds bytes, and calls DecodeTimeout when a sequence
// begun with ESC has had no byte for escapeWaitMs (a lone ESC is then the
// Escape key; see DecodeTimed), or when the input ends.
//
// Input recognised (anything else that starts with ESC is swallowed whole):
//   CR, LF, CR LF           Enter, one key (0x0D)
//   DEL 0x7F, BS 0x08       Backspace (0x08)
//   NUL                     dropped
//   ESC [ n ~               the keys of numberKeys below (further parameters,
//                           the modifiers, are ignored)
//   ESC [ letter            the keys of letterKeys below, also with modifiers
//   ESC [ [ A..E            the Linux console's F1-F5
//   ESC O [digits] letter   SS3: the keys of letterKeys, and M for the keypad's Enter
//   ESC ] ... BEL or ST     OSC string, swallowed
//   ESC P/X/^/_ ... ST      DCS, SOS, PM and APC strings, swallowed (ST is ESC \)
//   ESC then anything else  Escape, then that byte as a key of its own
//   UTF-8                   the code page 437 code, or nothing when it has none
//   IAC (0xFF) ...          what looks like a telnet client's negotiation,
//                           swallowed by the telnet side's parse (telnet.h, as
//                           for no connection): IAC and a command (IP too),
//                           IAC WILL/WONT/DO/DONT and an option, IAC SB ...
//                           IAC SE (from a network connection the console's
//                           telnet side has taken telnet out before the bytes
//                           get here)
// A string also ends at a line end (which is then Enter), and a string or a
// telnet subnegotiation after stringLimit bytes, so that a stray ESC P or
// IAC SB cannot swallow what follows it. A control byte that cannot continue
// any other sequence ends it and is decoded afresh, so Enter or Ctrl-C is
// never lost inside one.
#pragma once

#include <cstdint>

#include "console/core/cp437.h"
#include "console/core/keys.h"
#include "console/core/telnet.h"

namespace console {

// How long a lone ESC waits for the rest of a sequence before it is the Escape
// key, and how long a started sequence may stall before it is dropped.
inline constexpr int escapeWaitMs = 40;

// The most bytes an OSC, DCS, SOS, PM or APC string may hold.
inline constexpr int stringLimit = 4096;

// --- The key tables ---

// ESC [ number ~
struct NumberKey {
  std::uint16_t number;
  int key;
};
inline constexpr NumberKey numberKeys[] = {
    {1, Extended(scan::home)},    {2, Extended(scan::insert)},  {3, Extended(scan::del)},
    {4, Extended(scan::end)},     {5, Extended(scan::pageUp)},  {6, Extended(scan::pageDown)},
    {7, Extended(scan::home)},    {8, Extended(scan::end)},     {11, Extended(scan::f1)},
    {12, Extended(scan::f1 + 1)}, {13, Extended(scan::f1 + 2)}, {14, Extended(scan::f1 + 3)},
    {15, Extended(scan::f1 + 4)}, {17, Extended(scan::f1 + 5)}, {18, Extended(scan::f1 + 6)},
    {19, Extended(scan::f1 + 7)}, {20, Extended(scan::f1 + 8)}, {21, Extended(scan::f10)},
    {23, Extended(scan::f11)},    {24, Extended(scan::f12)},
};

// ESC [ letter and ESC O letter
struct LetterKey {
  unsigned char letter;
  int key;
};
inline constexpr LetterKey letterKeys[] = {
    {'A', Extended(scan::up)},     {'B', Extended(scan::down)},   {'C', Extended(scan::right)},
    {'D', Extended(scan::left)},   {'H', Extended(scan::home)},   {'F', Extended(scan::end)},
    {'P', Extended(scan::f1)},     {'Q', Extended(scan::f1 + 1)}, {'R', Extended(scan::f1 + 2)},
    {'S', Extended(scan::f1 + 3)},
};

// ESC [ [ letter: the Linux console's function keys
inline constexpr LetterKey linuxKeys[] = {
    {'A', Extended(scan::f1)},     {'B', Extended(scan::f1 + 1)}, {'C', Extended(scan::f1 + 2)},
    {'D', Extended(scan::f1 + 3)}, {'E', Extended(scan::f1 + 4)},
};

// --- The decoder ---

// Which kind of sequence is under way.
enum class DecodeMode : std::uint8_t {
  ground,         // none
  escape,         // ESC seen
  csi,            // ESC [
  csiLinux,       // ESC [ [
  ss3,            // ESC O
  oscString,      // ESC ] ... ended by BEL or ST
  ctlString,      // ESC P, X, ^ or _ ... ended by ST
  stringEsc,      // ESC inside a string
  utf8,           // inside a multi-byte character
  telnetCommand,  // inside a telnet command begun with IAC: KeyDecoder::telnet
};

struct KeyDecoder {
  DecodeMode mode = DecodeMode::ground;
  bool afterCr = false;         // a LF right after CR is the same Enter
  bool paramOverflow = false;   // a CSI parameter grew past any key's number
  std::uint16_t param = 0;      // first numeric parameter of a CSI sequence
  bool pastFirstParam = false;  // a parameter separator has been seen
  std::uint16_t held = 0;       // bytes of the string under way
  Utf8Reader character;         // the UTF-8 character under way
  TelnetState telnet;           // the telnet command under way (TelnetUse::none)
};

// At most this many keys come out of one call.
inline constexpr int maxDecoded = 2;

// Feeds one byte; writes the keys it completes into out and returns how many.
int DecodeByte(KeyDecoder& d, unsigned char byte, int out[maxDecoded]);

// DecodeByte for the common case, inline: a printable byte with no sequence
// under way is its own key.
inline int DecodeNext(KeyDecoder& d, unsigned char byte, int out[maxDecoded]) {
  if (d.mode == DecodeMode::ground && byte >= 0x20 && byte < 0x7F) {
    d.afterCr = false;
    out[0] = byte;
    return 1;
  }
  return DecodeByte(d, byte, out);
}

// True while bytes are held for a sequence that has not ended.
bool DecodePending(const KeyDecoder& d);

// True while the sequence held began with ESC: only such a sequence is given
// up when no byte has come for escapeWaitMs (a lone ESC is the Escape key; a
// terminal sends the rest of a sequence at once). A UTF-8 character or a
// telnet negotiation waits for its next byte however long it takes.
bool DecodeTimed(const KeyDecoder& d);

// Ends a pending sequence: a lone ESC becomes the Escape key, anything else
// held is dropped. Returns the number of keys written to out.
int DecodeTimeout(KeyDecoder& d, int out[maxDecoded]);

// Decodes a whole byte string (the command line) into PC codes, no sequences
// or Enter mapping: UTF-8 becomes code page 437, other bytes pass as they are.
// Returns the number of codes written, at most capacity.
int DecodeText(const char* text, unsigned char* codes, int capacity);

}  // namespace console
