#include "console/render.h"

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
  } else if (v.rowKnown && r == v.curRow + 1 && c == 0) {
    rel.Add("\r\n");  // never at the region's bottom: r is a visible row below it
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

// Scrolls the terminal's region by k lines with its own line feeds, and the
// record of what it shows with it.
void Scroll(TermView& v, OutBuf& out, int k, int visible) {
  if (!(v.rowKnown && v.curRow == visible - 1)) {
    const Seq p = Position(visible - 1, 0);
    Add(out, p.bytes, static_cast<std::size_t>(p.size));
    v.curCol = 0;
    v.colKnown = true;
  }
  for (int i = 0; i < k; ++i) Add(out, static_cast<unsigned char>('\n'));
  std::memmove(v.shown[0], v.shown[k], sizeof v.shown[0] * static_cast<std::size_t>(visible - k));
  std::memset(v.shown[visible - k], ' ', sizeof v.shown[0] * static_cast<std::size_t>(k));
  v.curRow = visible - 1;
  v.rowKnown = true;
  v.colKnown = false;  // a line feed may return the carriage too
}

void DrawRow(const Screen& s, TermView& v, OutBuf& out, int r, int width) {
  const unsigned char* want = s.cells[v.top + r];
  for (int c = 0; c < width; ++c) {
    if (v.shown[r][c] == want[c]) continue;
    // Rewriting a few unchanged cells is often cheaper than jumping over them.
    if (v.rowKnown && v.colKnown && v.curRow == r && v.curCol < c) {
      std::size_t gap = 0;
      for (int k = v.curCol; k < c; ++k) gap += GlyphSize(want[k], v.utf8);
      if (gap <= static_cast<std::size_t>(Motion(v, r, c).size))
        for (int k = v.curCol; k < c; ++k) WriteCell(v, out, r, k, want[k]);
    }
    MoveTo(v, out, r, c);
    WriteCell(v, out, r, c, want[c]);
  }
}

}  // namespace

void StartView(TermView& v, int rows, int cols, bool utf8) {
  v = TermView{};
  v.rows = rows;
  v.cols = cols;
  v.utf8 = utf8;
  std::memset(v.shown, ' ', sizeof v.shown);
}

void ResizeView(TermView& v, int rows, int cols) {
  v.rows = rows;
  v.cols = cols;
  v.fresh = true;
}

void Render(const Screen& s, TermView& v, OutBuf& out) {
  const int visible = VisibleRows(v);
  const int width = VisibleCols(v);
  const int top = ViewTop(s, v, visible);
  if (v.fresh) {
    Clear(v, out, visible);
  } else {
    const long k = static_cast<long>(s.scrolls - v.scrolls) + (top - v.top);
    if (k > 0 && k < visible) Scroll(v, out, static_cast<int>(k), visible);
  }
  v.top = top;
  v.scrolls = s.scrolls;
  for (int r = 0; r < visible; ++r) DrawRow(s, v, out, r, width);
  MoveTo(v, out, s.row - top, std::min(s.col, v.cols - 1));
  if (s.bells != v.bells) {
    const std::uint32_t rings = std::min<std::uint32_t>(s.bells - v.bells, 4);
    for (std::uint32_t i = 0; i < rings; ++i) Add(out, static_cast<unsigned char>('\a'));
    v.bells = s.bells;
  }
}

void RenderExit(const Screen& s, TermView& v, OutBuf& out) {
  Add(out, "\x1b[r");  // homes the cursor, so put it back
  v.rowKnown = v.colKnown = false;
  MoveTo(v, out, s.row - v.top, std::min(s.col, v.cols - 1));
  Add(out, "\x1b[0m\x1b[?25h");
}

}  // namespace console
