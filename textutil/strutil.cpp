#include "textutil/strutil.h"

#include <cstring>

namespace textutil {

std::uint16_t RandomBelow(std::uint16_t n, std::uint16_t& seed) {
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
  for (std::uint16_t q = 0; q + m <= n; ++q)
    if (std::memcmp(s.chars + q, sub.chars, m) == 0) return q;
  return NotFound;
}

Text80 LeftPart(const Text80& src, std::uint16_t n) {
  Text80 r;
  const std::uint16_t len = Length(src);
  for (std::uint16_t i = 0; i < n && i < len; ++i) Append(r, src.chars[i]);
  return r;
}

Text80 RightPart(const Text80& src, std::uint16_t n) {
  const std::uint16_t len = Length(src);
  if (n > len) n = len;
  Text80 r;
  for (std::uint16_t i = len - n; i < len; ++i) Append(r, src.chars[i]);
  return r;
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
