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

// Writes the UTF-8 bytes of a code point below U+10000 (every glyph is) into
// out, which has room for 3; returns the count.
std::size_t EncodeUtf8(std::uint32_t codePoint, unsigned char* out);

}  // namespace console
