// Checks shared by the fuzz targets: what may appear in a plain transcript.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// True when cp is the glyph of some code page 437 code and no control of any
// kind (C0, DEL, C1), so a terminal can only show it.
inline bool ShowableGlyph(std::uint32_t cp) {
  static const std::vector<bool> glyphs = [] {
    std::vector<bool> g(0x10000, false);
    for (int code = 0; code < 256; ++code)
      g[console::Cp437Glyph(static_cast<unsigned char>(code))] = true;
    return g;
  }();
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp >= glyphs.size()) return false;
  return glyphs[cp];
}

// The UTF-8 character at text[i]: its code point and length, or length 0.
inline int Utf8At(const std::string& text, std::size_t i, std::uint32_t& cp) {
  const auto b = static_cast<unsigned char>(text[i]);
  int length;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, cp = b & 0x07u;
  } else {
    return 0;
  }
  if (i + static_cast<std::size_t>(length) > text.size()) return 0;
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  return cp < least ? 0 : length;
}

// The UTF-8 glyph at text[i]: advances i past it, or says what is wrong.
inline const char* GlyphProblem(const std::string& text, std::size_t& i) {
  std::uint32_t cp = 0;
  const int length = Utf8At(text, i, cp);
  if (length == 0) return "a control byte or broken UTF-8";
  if (!ShowableGlyph(cp)) return "a character that is no code page 437 glyph, or a control";
  i += static_cast<std::size_t>(length);
  return nullptr;
}

// Plain transcript text: printable ASCII, "\n", and, when utf8, well-formed
// UTF-8 of showable glyphs (else nothing above 0x7E). Every line holds at most
// one screen row of glyphs. Returns nullptr, or what is wrong.
inline const char* TranscriptProblem(const std::string& text, bool utf8) {
  int glyphs = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      glyphs = 0;
      ++i;
      continue;
    }
    if (++glyphs > console::screenCols) return "a line longer than the screen";
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    if (!utf8) return "a byte other than printable ASCII or newline";
    if (const char* problem = GlyphProblem(text, i)) return problem;
  }
  return nullptr;
}

// Bytes for a terminal: only the renderer's own sequences (cursor position
// and motion, clear, scroll region, attributes reset, cursor shown), CR, LF,
// BS, BEL, printable ASCII and, when utf8, UTF-8 glyphs. Returns nullptr, or
// what is wrong.
inline const char* TerminalProblem(const std::string& text, bool utf8) {
  auto digits = [&](std::size_t& i) {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x1B) {
      if (i + 1 >= text.size() || text[i + 1] != '[') return "ESC not followed by [";
      i += 2;
      // Clearing always comes with homing first: ESC [ H ESC [ 2 J.
      if (text.compare(i, 2, "2J") == 0 && (i < 5 || text.compare(i - 5, 3, "\x1b[H") != 0))
        return "a clear that is not the renderer's";
      if (text.compare(i, 2, "2J") == 0 || text.compare(i, 2, "0m") == 0) {
        i += 2;
        continue;
      }
      if (text.compare(i, 4, "?25h") == 0) {
        i += 4;
        continue;
      }
      const std::size_t first = digits(i);
      std::size_t second = 0;
      bool separated = false;
      if (i < text.size() && text[i] == ';') {
        ++i;
        separated = true;
        second = digits(i);
        if (first == 0 || second == 0) return "an empty parameter";
      }
      if (i >= text.size()) return "an unfinished sequence";
      const char final = text[i++];
      if (final == 'H') continue;
      if (final == 'r' && (separated || first == 0)) continue;
      if ((final == 'C' || final == 'D') && !separated) continue;
      return "a sequence the renderer never sends";
    }
    if (b == '\r' || b == '\n' || b == '\b' || b == '\a' || (b >= 0x20 && b < 0x7F)) {
      ++i;
      continue;
    }
    if (!utf8) return "a control byte, or a byte above 0x7E without UTF-8";
    if (const char* problem = GlyphProblem(text, i)) return problem;
  }
  return nullptr;
}

}  // namespace fuzzcheck
