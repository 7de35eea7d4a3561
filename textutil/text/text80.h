// Text80: a text of at most 80 one-byte characters in a fixed array of 80.
// Shorter texts end with a NUL; a text of exactly 80 characters has none.
// Everything that builds a Text80 truncates silently at 80 characters.
#pragma once

#include <algorithm>
#include <cstdint>

namespace textutil {

inline constexpr std::uint16_t textCapacity = 80;

struct Text80 {
  unsigned char chars[textCapacity] = {};

  constexpr Text80() = default;
  // From a C string; characters past the 80th are dropped.
  constexpr Text80(const char* s) {
    std::uint16_t n = 0;
    for (; n < textCapacity && s[n] != '\0'; ++n) chars[n] = static_cast<unsigned char>(s[n]);
    if (n < textCapacity) chars[n] = 0;
  }

  constexpr unsigned char& operator[](std::uint16_t i) { return chars[i]; }
  constexpr unsigned char operator[](std::uint16_t i) const { return chars[i]; }

  friend constexpr bool operator==(const Text80& a, const Text80& b);
};

// Characters before the first NUL, or 80.
constexpr std::uint16_t Length(const Text80& t) {
  std::uint16_t n = 0;
  while (n < textCapacity && t.chars[n] != 0) ++n;
  return n;
}

constexpr bool operator==(const Text80& a, const Text80& b) {
  const std::uint16_t n = Length(a);
  if (n != Length(b)) return false;
  for (std::uint16_t i = 0; i < n; ++i)
    if (a.chars[i] != b.chars[i]) return false;
  return true;
}

// Appends one character; a full text stays as it is.
constexpr void Append(Text80& t, unsigned char c) {
  const std::uint16_t n = Length(t);
  if (n == textCapacity) return;
  t.chars[n] = c;
  if (n + 1 < textCapacity) t.chars[n + 1] = 0;
}

// a followed by b, cut at 80 characters.
constexpr Text80 Concat(const Text80& a, const Text80& b) {
  Text80 r = a;
  const std::uint16_t n = Length(a);
  const std::uint16_t room = textCapacity - n;
  const std::uint16_t m = Length(b) < room ? Length(b) : room;
  std::copy_n(b.chars, m, r.chars + n);
  if (n + m < textCapacity) r.chars[n + m] = 0;
  return r;
}

// Only the ASCII letters change case.
constexpr unsigned char UpperLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
constexpr unsigned char LowerLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace textutil
