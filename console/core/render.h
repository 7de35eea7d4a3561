// Drawing the screen on a terminal: what the terminal is known to show, and the
// bytes that bring it up to date. Pure: no I/O, so tests count every byte.
// Every device that draws on a terminal (the terminal device, and those of
// the tests, benchmarks and fuzzers that count its bytes) draws through the
// view's three steps below: ShowView, RedrawView, ExitView.
//
// Sequences sent (the ANSI/VT100 set every current terminal shares):
//   ESC [ H  ESC [ 2 J     home and clear the whole terminal (start, resize, and
//                          after a clear of the screen when that is shorter)
//   ESC [ 1 ; n r          scroll region: the rows the screen occupies
//   ESC [ r                scroll region reset to the whole terminal (at exit)
//   ESC [ row ; col H      cursor position
//   ESC [ n C  ESC [ n D   cursor forward, back
//   CR  LF  BS             column 1, next row (scrolls at the region's bottom),
//                          one column back
//   BEL                    the bell
//   ESC [ 0 m  ESC [ ? 25 h  attributes reset, cursor shown (at exit)
// Nothing else is ever sent: cells are drawn as glyphs (see AddGlyph), so no
// text on the screen can become a control sequence.
#pragma once

#include <cstdint>

#include "console/core/outbuf.h"
#include "console/core/screen.h"

namespace console {

struct TermView {
  int rows = screenRows;  // terminal size
  int cols = screenCols;
  bool utf8 = false;
  bool fresh = true;  // the terminal must be cleared and drawn anew

  // What the terminal shows: terminal row r holds screen row top + r.
  unsigned char shown[screenRows][screenCols];
  int top = 0;
  std::uint32_t scrolls = 0;  // the screen's scroll count when last drawn
  std::uint32_t bells = 0;    // the screen's bell count when last drawn
  std::uint32_t changes = 0;  // the screen's change count when last drawn

  // The terminal's cursor, 0-based in terminal coordinates; a column is
  // unknown after writing in the last column (terminals defer the wrap there)
  // and after a line feed (which may or may not return the carriage).
  int curRow = 0;
  int curCol = 0;
  bool rowKnown = false;
  bool colKnown = false;
};

// --- The view ---

// A new view of a terminal of the given size; the first draw clears it.
void StartView(TermView& v, int rows, int cols, bool utf8);

// The program is about to wait: appends what brings the terminal up to date
// with s (Render), unless s has not changed since the view last drew it.
void ShowView(const Screen& s, TermView& v, OutBuf& out);

// The terminal may show anything now (a redraw key, a resume): the next draw
// clears it and draws everything.
void RedrawView(TermView& v);

// After a resize: RedrawView, at the new size.
void ResizeView(TermView& v, int rows, int cols);

// The terminal is given back (the halt, a suspend): ShowView, then the
// sequences of RenderExit.
void ExitView(const Screen& s, TermView& v, OutBuf& out);

// --- The drawing itself ---

// Appends what brings the terminal from what it shows to what the screen
// holds, then places the cursor where the screen's cursor is. Appends nothing
// when they already agree.
void Render(const Screen& s, TermView& v, OutBuf& out);

// Appends the sequences that leave the terminal as the program found it, with
// the cursor where the screen's cursor is, ready for text below the screen.
void RenderExit(const Screen& s, TermView& v, OutBuf& out);

}  // namespace console
