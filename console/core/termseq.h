// Every control sequence the program may send to a terminal, in one place:
// the renderer's, and what the terminal device writes when it gives the
// terminal back. Whatever checks the output (the renderer's tests, the
// fuzzers, the tests of the real program) allows these and nothing else, so a
// new sequence is allowed here and only here.
//
// In a pattern '#' stands for a decimal number of one or more digits. Besides
// these, only CR, LF, BS and BEL are sent as control bytes, and glyphs (see
// AddGlyph): no text on the screen can become a sequence.
#pragma once

namespace console {

struct TermSequence {
  const char* pattern;
  const char* meaning;
};

// Longer patterns first where one begins another.
inline constexpr TermSequence termSequences[] = {
    {"\x1b[H\x1b[2J", "home, then clear the whole terminal (never a clear without the home)"},
    {"\x1b[H", "cursor to the top left"},
    {"\x1b[#H", "cursor to row #, column 1"},
    {"\x1b[#;#H", "cursor to row, column"},
    {"\x1b[1;#r", "scroll region: rows 1 to #, the rows the screen occupies"},
    {"\x1b[r", "scroll region reset to the whole terminal"},
    {"\x1b[C", "cursor forward one column"},
    {"\x1b[#C", "cursor forward # columns"},
    {"\x1b[D", "cursor back one column"},
    {"\x1b[#D", "cursor back # columns"},
    {"\x1b[0m", "attributes reset"},
    {"\x1b[?25h", "cursor shown"},
};

}  // namespace console
