/*
 * Edits the cell grid and cursor in place, bumping counters from which a display can tell whether
 * anything happened since it last drew.
 */
#include "console/core/screen.h"

#include <cassert>
#include <cstring>

namespace console {
namespace {

void ScrollUp(Screen& s) {
  // Rows 1 to 24 (1920 bytes) move onto rows 0 to 23; the ranges overlap, hence memmove.
  std::memmove(s.cells[0], s.cells[1], sizeof s.cells - sizeof s.cells[0]);
  std::memset(s.cells[screenRows - 1], ' ', screenCols);
  ++s.scrolls;
}

}  // namespace

void ResetScreen(Screen& s) {
  std::memset(s.cells, ' ', sizeof s.cells);
  s.row = s.col = 0;
  s.scrolls = s.bells = s.changes = 0;
}

void ScreenLineBreak(Screen& s) {
  // A put that wraps counts twice, in ScreenPut and here.
  ++s.changes;
  s.col = 0;
  if (s.row == screenRows - 1)
    ScrollUp(s);
  else
    ++s.row;
}

void ScreenBack(Screen& s) {
  // Counted even at column 0, where nothing moves.
  ++s.changes;
  if (s.col > 0) --s.col;
}

void ScreenBell(Screen& s) {
  ++s.changes;
  ++s.bells;
}

void ScreenClear(Screen& s) {
  ++s.changes;
  std::memset(s.cells, ' ', sizeof s.cells);
}

void ScreenMove(Screen& s, int row, int col) {
  assert(row >= 0 && row < screenRows && col >= 0 && col < screenCols);
  ++s.changes;
  s.row = row;
  s.col = col;
}

}  // namespace console
