#include "console/core/render.h"

#include <algorithm>
#include <cstring>

namespace console {
namespace {

int VisibleRows(const TermView& v) {
  return std::clamp(v.rows, 1, screenRows);
}
int VisibleCols(const TermView& v) {
  return std::clamp(v.cols, 1, screenCols);
}

// A short sequence assembled before it is chosen.
struct Seq {
  unsigned char bytes[16];
  int size = 0;
  void Add(unsigned char b) { bytes[size++] = b; }
  void Add(const char* s) {
    while (*s != '\0') Add(static_cast<unsigned char>(*s++));
  }
  void Number(int n) {
    char digits[8];
    int k = 0;
    do digits[k++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    while (k > 0) Add(static_cast<unsigned char>(digits[--k]));
  }
};

Seq Position(int r, int c) {  // ESC [ row ; col H, with the defaults left out
  Seq s;
  s.Add("\x1b[");
  if (r > 0 || c > 0) s.Number(r + 1);
  if (c > 0) {
    s.Add(';');
    s.Number(c + 1);
  }
  s.Add('H');
  return s;
}

// The shortest way from where the terminal's cursor is to (r, c).
Seq Motion(const TermView& v, int r, int c) {
  Seq best = Position(r, c);
  Seq rel;
  if (v.rowKnown && v.curRow == r) {
    if (c == 0) {
      rel.Add('\r');
    } else if (v.colKnown && c < v.curCol && v.curCol - c <= 4) {
      for (int i = c; i < v.curCol; ++i) rel.Add('\b');
    } else if (v.colKnown) {
      rel.Add("\x1b[");
      if (std::abs(c - v.curCol) > 1) rel.Number(std::abs(c - v.curCol));
      rel.Add(c > v.curCol ? 'C' : 'D');
    } else {
      rel.Add('\r');
      rel.Add("\x1b[");
      if (c > 1) rel.Number(c);
      rel.Add('C');
    }
  } else if (v.rowKnown && r > v.curRow && r - v.curRow < 8 && c == 0) {
    rel.Add('\r');  // never past the region's bottom: r is a visible row below it
    for (int i = v.curRow; i < r; ++i) rel.Add('\n');
  }
  return rel.size > 0 && rel.size < best.size ? rel : best;
}

void MoveTo(TermView& v, OutBuf& out, int r, int c) {
  if (v.rowKnown && v.colKnown && v.curRow == r && v.curCol == c) return;
  const Seq m = Motion(v, r, c);
  Add(out, m.bytes, static_cast<std::size_t>(m.size));
  v.curRow = r;
  v.curCol = c;
  v.rowKnown = v.colKnown = true;
}

void WriteCell(TermView& v, OutBuf& out, int r, int c, unsigned char cell) {
  AddGlyph(out, cell, v.utf8);
  v.shown[r][c] = cell;
  v.curCol = c + 1;
  if (v.curCol >= v.cols) v.colKnown = false;  // the terminal's deferred wrap
}

// Where the view starts so that the screen's cursor row is on the terminal.
int ViewTop(const Screen& s, const TermView& v, int visible) {
  int top = v.top;
  if (s.row < top) top = s.row;
  if (s.row >= top + visible) top = s.row - visible + 1;
  return std::clamp(top, 0, screenRows - visible);
}

void Clear(TermView& v, OutBuf& out, int visible) {
  Add(out, "\x1b[H\x1b[2J\x1b[1;");
  AddNumber(out, visible);
  Add(out, static_cast<unsigned char>('r'));  // also homes the cursor
  std::memset(v.shown, ' ', sizeof v.shown);
  v.curRow = v.curCol = 0;
  v.rowKnown = v.colKnown = true;
  v.fresh = false;
}

// Moves the cursor to (r, c) of the terminal row that is to show want, where
// rewriting the cells on the way (a typed blank, a short gap) is often cheaper
// than a motion.
void Advance(TermView& v, OutBuf& out, int r, int c, const unsigned char* want) {
  if (v.rowKnown && v.colKnown && v.curRow == r && v.curCol < c) {
    std::size_t gap = 0;
    for (int k = v.curCol; k < c; ++k) gap += GlyphSize(want[k], v.utf8);
    if (gap <= static_cast<std::size_t>(Motion(v, r, c).size))
      for (int k = v.curCol; k < c; ++k) WriteCell(v, out, r, k, want[k]);
  }
  MoveTo(v, out, r, c);
}

// Brings terminal row r up to date with the cells want.
void DrawCells(TermView& v, OutBuf& out, int r, const unsigned char* want, int width) {
  for (int c = 0; c < width; ++c) {
    if (v.shown[r][c] == want[c]) continue;
    Advance(v, out, r, c, want);
    WriteCell(v, out, r, c, want[c]);
  }
}

// One line feed at the region's bottom row: the terminal's own scroll, and the
// record of what it shows with it. A carriage return goes first when the column
// is unknown, which also ends a deferred wrap. A line feed may or may not
// return the carriage, so only column 1 is still known after it.
void LineFeed(TermView& v, OutBuf& out, int visible) {
  if (!v.colKnown) {
    Add(out, static_cast<unsigned char>('\r'));
    v.curCol = 0;
    v.colKnown = true;
  }
  Add(out, static_cast<unsigned char>('\n'));
  std::memmove(v.shown[0], v.shown[1], sizeof v.shown[0] * static_cast<std::size_t>(visible - 1));
  std::memset(v.shown[visible - 1], ' ', sizeof v.shown[0]);
  v.curRow = visible - 1;
  v.rowKnown = true;
  v.colKnown = v.curCol == 0;
}

// Scrolls the region by k lines (0 < k < visible) the way text flows on a
// terminal: the rows that stay are first brought up to date where they stand,
// then each line feed makes room at the bottom for the next row that comes in.
void ScrollAndDraw(const Screen& s, TermView& v, OutBuf& out, int top, int k, int visible,
                   int width) {
  for (int r = 0; r + k < visible; ++r) DrawCells(v, out, r + k, s.cells[top + r], width);
  if (!(v.rowKnown && v.curRow == visible - 1)) MoveTo(v, out, visible - 1, 0);
  for (int r = visible - k; r < visible; ++r) {
    LineFeed(v, out, visible);
    DrawCells(v, out, visible - 1, s.cells[top + r], width);
  }
}

// The lines the terminal must scroll to catch up with the screen.
long ScrollsDue(const Screen& s, const TermView& v, int top) {
  return static_cast<long>(s.scrolls - v.scrolls) + (top - v.top);
}

// Brings the terminal up to date, from what it shows, and places the cursor.
void Update(const Screen& s, TermView& v, OutBuf& out, int top, int visible, int width) {
  const long k = ScrollsDue(s, v, top);
  if (k > 0 && k < visible) ScrollAndDraw(s, v, out, top, static_cast<int>(k), visible, width);
  v.top = top;
  v.scrolls = s.scrolls;
  for (int r = 0; r < visible; ++r) DrawCells(v, out, r, s.cells[top + r], width);
  Advance(v, out, s.row - top, std::min(s.col, v.cols - 1), s.cells[s.row]);
}

// Cells Update would blank one by one (after its scroll).
int Blankings(const Screen& s, const TermView& v, int top, int visible, int width) {
  const long k = ScrollsDue(s, v, top);
  const int shift = k > 0 && k < visible ? static_cast<int>(k) : 0;
  int n = 0;
  for (int r = 0; r + shift < visible; ++r)
    for (int c = 0; c < width; ++c) n += s.cells[top + r][c] == ' ' && v.shown[r + shift][c] != ' ';
  return n;
}

}  // namespace

void StartView(TermView& v, int rows, int cols, bool utf8) {
  v = TermView{};
  v.rows = rows;
  v.cols = cols;
  v.utf8 = utf8;
  std::memset(v.shown, ' ', sizeof v.shown);
}

void ShowView(const Screen& s, TermView& v, OutBuf& out) {
  if (v.fresh || s.changes != v.changes) Render(s, v, out);
}

void RedrawView(TermView& v) {
  v.fresh = true;
}

void ResizeView(TermView& v, int rows, int cols) {
  v.rows = rows;
  v.cols = cols;
  RedrawView(v);
}

void ExitView(const Screen& s, TermView& v, OutBuf& out) {
  ShowView(s, v, out);
  RenderExit(s, v, out);
}

void Render(const Screen& s, TermView& v, OutBuf& out) {
  const int visible = VisibleRows(v);
  const int width = VisibleCols(v);
  const int top = ViewTop(s, v, visible);
  if (v.fresh) {
    Clear(v, out, visible);
    v.top = top;
    v.scrolls = s.scrolls;  // nothing to scroll on a terminal just cleared
    Update(s, v, out, top, visible, width);
  } else if (Blankings(s, v, top, visible, width) > 8) {
    // Much to blank (the screen was cleared): erasing the terminal and drawing
    // what is left may be cheaper. Both are assembled in out, one after the
    // other, and the shorter is kept.
    TermView erased = v;
    std::memset(erased.shown, ' ', sizeof erased.shown);
    erased.curRow = erased.curCol = 0;
    erased.rowKnown = erased.colKnown = true;
    erased.top = top;
    erased.scrolls = s.scrolls;
    const std::size_t mark = out.size;
    Update(s, v, out, top, visible, width);
    const std::size_t direct = out.size - mark;
    Add(out, "\x1b[H\x1b[2J");  // the scroll region stays as it is
    Update(s, erased, out, top, visible, width);
    const std::size_t cleared = out.size - mark - direct;
    if (cleared < direct) {
      std::memmove(out.bytes + mark, out.bytes + mark + direct, cleared);
      out.size = mark + cleared;
      v = erased;
    } else {
      out.size = mark + direct;
    }
  } else {
    Update(s, v, out, top, visible, width);
  }
  if (s.bells != v.bells) {
    const std::uint32_t rings = std::min<std::uint32_t>(s.bells - v.bells, 4);
    for (std::uint32_t i = 0; i < rings; ++i) Add(out, static_cast<unsigned char>('\a'));
    v.bells = s.bells;
  }
  v.changes = s.changes;
}

void RenderExit(const Screen& s, TermView& v, OutBuf& out) {
  Add(out, "\x1b[r");  // homes the cursor, so put it back
  v.rowKnown = v.colKnown = false;
  MoveTo(v, out, s.row - v.top, std::min(s.col, v.cols - 1));
  Add(out, "\x1b[0m\x1b[?25h");
}

}  // namespace console
