#include "textutil/text/strutil.h"

#include <cassert>
#include <cstring>

namespace textutil {

std::uint16_t RandomBelow(std::uint16_t n, std::uint16_t& seed) {
  assert(n >= 1);
  std::uint16_t x = static_cast<std::uint16_t>(seed * 6u);
  x = static_cast<std::uint16_t>(x / 9u);
  x = static_cast<std::uint16_t>(x * 17u);
  x = static_cast<std::uint16_t>(x / 3u);
  x = static_cast<std::uint16_t>(x * 13u);
  x = static_cast<std::uint16_t>(x >> 3);
  seed = static_cast<std::uint16_t>(seed + 1u);
  return static_cast<std::uint16_t>(x % n);
}

std::uint16_t FindText(const Text80& sub, const Text80& s) {
  const std::uint16_t m = Length(sub);
  const std::uint16_t n = Length(s);
  if (m > n) return NotFound;
  if (m == 0) return 0;
  // Only where the first character matches is the rest compared.
  const unsigned char first = sub.chars[0];
  for (std::uint16_t q = 0; q + m <= n; ++q)
    if (s.chars[q] == first && std::memcmp(s.chars + q + 1, sub.chars + 1, m - 1u) == 0) return q;
  return NotFound;
}

// The n characters of src from start, as a text of their own.
static Text80 Part(const Text80& src, std::uint16_t start, std::uint16_t n) {
  Text80 r;
  std::memcpy(r.chars, src.chars + start, n);
  if (n < textCapacity) r.chars[n] = 0;
  return r;
}

Text80 LeftPart(const Text80& src, std::uint16_t n) {
  const std::uint16_t len = Length(src);
  return Part(src, 0, n < len ? n : len);
}

Text80 RightPart(const Text80& src, std::uint16_t n) {
  const std::uint16_t len = Length(src);
  assert(n <= len);
  return Part(src, static_cast<std::uint16_t>(len - n), n);
}

void LowerCase(Text80& s) {
  const std::uint16_t n = Length(s);
  for (std::uint16_t i = 0; i < n; ++i) s.chars[i] = LowerLetter(s.chars[i]);
}

void UpperCase(Text80& s) {
  const std::uint16_t n = Length(s);
  for (std::uint16_t i = 0; i < n; ++i) s.chars[i] = UpperLetter(s.chars[i]);
}

}  // namespace textutil
