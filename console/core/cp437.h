// Code page 437: the PC's character set, as Unicode code points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// The code point of the PC glyph for each code. Codes below 0x20 and 0x7F have
// glyphs too (the smiley faces, the arrows, the house), used when such a code
// has to be drawn rather than obeyed.
std::uint32_t Cp437Glyph(unsigned char code);

// The PC code above 0x7F for a code point, or 0 when code page 437 lacks it.
unsigned char Cp437FromUnicode(std::uint32_t codePoint);

// --- UTF-8 ---

// Writes the UTF-8 bytes of a code point below U+10000 (every glyph is) into
// out, which has room for 3; returns the count.
std::size_t EncodeUtf8(std::uint32_t codePoint, unsigned char* out);

// A UTF-8 character read a byte at a time: the one decoder of the keys (the
// key decoder) and of the checks of what the program writes (the tests').
struct Utf8Reader {
  std::uint8_t left = 0;        // continuation bytes still expected
  std::uint32_t codePoint = 0;  // the bits so far
  std::uint32_t least = 0;      // the smallest code point its length may encode
};

// Begins a character at its lead byte; false when lead begins none (ASCII, a
// continuation byte, 0xC0, 0xC1, 0xF5 to 0xFF), and r is then unchanged.
bool Utf8Begin(Utf8Reader& r, unsigned char lead);

enum class Utf8Step : std::uint8_t {
  more,     // the character goes on
  done,     // it is complete: r.codePoint is a Unicode scalar value
  invalid,  // it is complete but stands for none: overlong, a surrogate, past U+10FFFF
  broken,   // b is no continuation byte: the character is lost, and b is not part of it
};

// Takes the byte after the lead or a continuation byte. REQUIRES: r.left > 0
// (Utf8Begin said yes, and no step has ended the character).
Utf8Step Utf8Next(Utf8Reader& r, unsigned char b);

}  // namespace console
