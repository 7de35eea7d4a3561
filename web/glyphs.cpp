// Prints the code points of the 256 PC glyphs the screen can show, as
// "U+XXXX" words on one line: the characters the page's font must have.
#include <cstdio>

#include "console/core/cp437.h"

int main() {
  for (int c = 0; c < 256; ++c)
    std::printf("%sU+%04X", c > 0 ? " " : "",
                static_cast<unsigned>(console::Cp437Glyph(static_cast<unsigned char>(c))));
  std::printf("\n");
}
