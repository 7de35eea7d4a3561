/*
 * Encodes screen cells for output, and sizes them by the same branches so the renderer can weigh
 * rewriting cells against a cursor motion.
 */
#include "console/core/outbuf.h"

#include "console/core/cp437.h"

namespace console {

void AddGlyph(OutBuf& out, unsigned char cell, bool utf8) {
  if (cell >= 0x20 && cell < 0x7F) {
    Add(out, cell);
  } else if (!utf8) {
    Add(out, static_cast<unsigned char>('?'));
  } else {
    unsigned char bytes[3];
    Add(out, bytes, EncodeUtf8(Cp437Glyph(cell), bytes));
  }
}

std::size_t GlyphSize(unsigned char cell, bool utf8) {
  // One byte either way: the ASCII cell itself, or the '?' standing in.
  if ((cell >= 0x20 && cell < 0x7F) || !utf8) return 1;
  unsigned char bytes[3];
  return EncodeUtf8(Cp437Glyph(cell), bytes);
}

}  // namespace console
