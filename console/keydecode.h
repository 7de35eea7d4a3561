// The key decoder: turns the bytes a terminal (or a file) sends into the key
// codes a PC keyboard gives. A pure state machine with no I/O and no clock:
// the caller feeds bytes, and calls DecodeTimeout when a pending sequence has
// waited long enough (a lone Escape) or when input ends.
//
// Input recognised (anything else that starts with ESC is swallowed whole):
//   CR, LF, CR LF           Enter, one key (0x0D)
//   DEL 0x7F, BS 0x08       Backspace (0x08)
//   NUL                     dropped
//   ESC [ ... final         CSI: arrows A B C D, Home H, End F, F1-F4 P Q R S,
//                           and "n ~" keys: 1/7 Home, 2 Insert, 3 Delete,
//                           4/8 End, 5 PgUp, 6 PgDn, 11-15 F1-F5, 17-21 F6-F10,
//                           23 F11, 24 F12 (modifier parameters are ignored)
//   ESC [ [ A..E            the Linux console's F1-F5
//   ESC O [digits] final    SS3: arrows, Home, End, F1-F4, keypad Enter (M)
//   ESC ] ... BEL or ESC \  OSC string, swallowed
//   ESC P/X/^/_ ... ESC \   DCS, SOS, PM and APC strings, swallowed
//   ESC then anything else  Escape, then that byte as a key of its own
//   UTF-8                   the code page 437 code, or nothing when it has none
#pragma once

#include <cstdint>

namespace console {

// A key as the decoder gives it: a code 0..255, or extendedKey | scan code for
// keys a PC reports as 0 followed by a scan code.
inline constexpr int extendedKey = 0x100;

// PC scan codes of the extended keys.
namespace scan {
inline constexpr int up = 0x48, down = 0x50, left = 0x4B, right = 0x4D;
inline constexpr int home = 0x47, end = 0x4F, pageUp = 0x49, pageDown = 0x51;
inline constexpr int insert = 0x52, del = 0x53;
inline constexpr int f1 = 0x3B, f10 = 0x44, f11 = 0x85, f12 = 0x86;
}  // namespace scan

struct KeyDecoder {
  std::uint8_t mode = 0;        // which kind of sequence is under way
  std::uint8_t utf8Left = 0;    // continuation bytes still expected
  bool afterCr = false;         // a LF right after CR is the same Enter
  bool paramOverflow = false;   // a CSI parameter grew past any key's number
  std::uint16_t param = 0;      // first numeric parameter of a CSI sequence
  bool pastFirstParam = false;  // a parameter separator has been seen
  std::uint32_t codePoint = 0;  // UTF-8 character being assembled
  std::uint32_t utf8Min = 0;    // smallest code point its length may encode
};

// At most this many keys come out of one call.
inline constexpr int maxDecoded = 2;

// Feeds one byte; writes the keys it completes into out and returns how many.
int DecodeByte(KeyDecoder& d, unsigned char byte, int out[maxDecoded]);

// True while bytes are held for a sequence that has not ended.
bool DecodePending(const KeyDecoder& d);

// Ends a pending sequence: a lone ESC becomes the Escape key, anything else
// held is dropped. Returns the number of keys written to out.
int DecodeTimeout(KeyDecoder& d, int out[maxDecoded]);

// Decodes a whole byte string (the command line) into PC codes, no sequences
// or Enter mapping: UTF-8 becomes code page 437, other bytes pass as they are.
// Returns the number of codes written, at most capacity.
int DecodeText(const char* text, unsigned char* codes, int capacity);

}  // namespace console
