// What may reach the output, checked the same way everywhere: by the
// renderer's tests, the fuzzers, and (through vorna_output_check) the tests of
// the real program. The terminal's vocabulary is console/core/termseq.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testkit {

// The well-formed UTF-8 character at text[i] (shortest form, no surrogate,
// at most U+10FFFF), read by the program's own decoder (console::Utf8Next):
// stores its code point and returns its length, or 0.
int Utf8At(std::string_view text, std::size_t i, std::uint32_t& codePoint);

// True when codePoint is the glyph of some code page 437 code and no control
// of any kind (C0, DEL, C1), so that a terminal can only show it.
bool ShowableGlyph(std::uint32_t codePoint);

// Bytes for a terminal: the sequences of console/core/termseq.h, CR, LF, BS, BEL,
// printable ASCII and, when utf8, UTF-8 glyphs. Empty when all is well, else
// what is wrong and where.
std::string TerminalProblem(std::string_view bytes, bool utf8);

// A plain transcript: printable ASCII, "\n" and, when utf8, UTF-8 glyphs; no
// line holds more than one screen row of glyphs. Empty, or what is wrong.
std::string TranscriptProblem(std::string_view bytes, bool utf8);

}  // namespace testkit
