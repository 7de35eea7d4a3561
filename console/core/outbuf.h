// A fixed byte buffer that output is assembled in before one write.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>

namespace console {

struct OutBuf {
  static constexpr std::size_t capacity = 1 << 16;
  unsigned char bytes[capacity];
  std::size_t size = 0;
};

// Appends as much of the n bytes as fits; callers keep well under capacity.
inline void Add(OutBuf& out, const void* data, std::size_t n) {
  if (n > OutBuf::capacity - out.size) n = OutBuf::capacity - out.size;
  std::memcpy(out.bytes + out.size, data, n);
  out.size += n;
}
inline void Add(OutBuf& out, unsigned char byte) {
  if (out.size < OutBuf::capacity) out.bytes[out.size++] = byte;
}
inline void Add(OutBuf& out, const char* text) {
  Add(out, text, std::strlen(text));
}

// Appends the decimal digits of n. REQUIRES: n >= 0.
inline void AddNumber(OutBuf& out, int n) {
  assert(n >= 0);
  char digits[12];
  int k = 0;
  do digits[k++] = static_cast<char>('0' + n % 10);
  while ((n /= 10) > 0);
  while (k > 0) Add(out, static_cast<unsigned char>(digits[--k]));
}

// Appends the glyph for a screen cell: printable ASCII as itself, any other code
// as its code page 437 glyph in UTF-8, or "?" when the output is not UTF-8. No
// cell can ever put a control code on the output.
void AddGlyph(OutBuf& out, unsigned char cell, bool utf8);

// Bytes AddGlyph would append.
std::size_t GlyphSize(unsigned char cell, bool utf8);

}  // namespace console
