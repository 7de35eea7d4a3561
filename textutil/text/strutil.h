// Operations on Text80 values and the program's pseudo-random generator.
// All are total over the texts the program gives them and report nothing.
#pragma once

#include <cstdint>

#include "textutil/text/text80.h"

namespace textutil {

// What FindText answers when sub does not occur; any position below it is a hit.
inline constexpr std::uint16_t NotFound = 1000;

// A number from 0 to n - 1 drawn from seed, which then advances by one.
// Products keep only their low 16 bits, so the sequence is that of a 16-bit
// machine. REQUIRES: n >= 1.
std::uint16_t RandomBelow(std::uint16_t n, std::uint16_t& seed);

// The leftmost position at which sub occurs in s, byte for byte, or NotFound.
std::uint16_t FindText(const Text80& sub, const Text80& s);

// The first n characters of src (all of it when shorter).
Text80 LeftPart(const Text80& src, std::uint16_t n);

// The last n characters of src. REQUIRES: n <= Length(src).
Text80 RightPart(const Text80& src, std::uint16_t n);

// Changes "A".."Z" to "a".."z" in place.
void LowerCase(Text80& s);

// Changes "a".."z" to "A".."Z" in place.
void UpperCase(Text80& s);

}  // namespace textutil
