// The 80x25 screen as a PC shows it: the single truth of what is on display.
// Devices show it; they never decide what it holds.
#pragma once

#include <cstdint>

namespace console {

inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;

struct Screen {
  unsigned char cells[screenRows][screenCols];
  int row = 0;  // cursor, counted from 0
  int col = 0;
  std::uint32_t scrolls = 0;  // lines scrolled off the top since ResetScreen
  std::uint32_t bells = 0;    // bells rung since ResetScreen
  // Operations applied since ResetScreen: a display that has drawn the screen
  // at one count needs no drawing while the count is the same.
  std::uint32_t changes = 0;
};

// All cells blank, cursor at the top left, counters at zero.
void ResetScreen(Screen& s);

// Carriage return and line feed, scrolling at the bottom row.
void ScreenLineBreak(Screen& s);

// Writes c as a character at the cursor and advances it. Writing in the last
// column moves the cursor to column 1 of the next row at once (the PC does not
// defer the wrap as terminals do), scrolling when it was the bottom row.
inline void ScreenPut(Screen& s, unsigned char c) {
  ++s.changes;
  s.cells[s.row][s.col] = c;
  if (++s.col == screenCols) ScreenLineBreak(s);
}

// One column left; at column 1 the cursor stays (it never climbs a row).
void ScreenBack(Screen& s);

// Rings the bell: writes nothing.
void ScreenBell(Screen& s);

// Blanks every cell; the cursor stays where it is.
void ScreenClear(Screen& s);

// Places the cursor at row, col (0-based). REQUIRES: both on the screen.
void ScreenMove(Screen& s, int row, int col);

}  // namespace console
