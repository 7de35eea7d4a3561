#include "console/core/screen.h"

#include <cstring>

namespace console {
namespace {

void ScrollUp(Screen& s) {
  std::memmove(s.cells[0], s.cells[1], sizeof s.cells - sizeof s.cells[0]);
  std::memset(s.cells[screenRows - 1], ' ', screenCols);
  ++s.scrolls;
}

}  // namespace

void ResetScreen(Screen& s) {
  std::memset(s.cells, ' ', sizeof s.cells);
  s.row = s.col = 0;
  s.scrolls = s.bells = 0;
}

void ScreenLineBreak(Screen& s) {
  s.col = 0;
  if (s.row == screenRows - 1)
    ScrollUp(s);
  else
    ++s.row;
}

void ScreenBack(Screen& s) {
  if (s.col > 0) --s.col;
}

void ScreenClear(Screen& s) {
  std::memset(s.cells, ' ', sizeof s.cells);
}

}  // namespace console
