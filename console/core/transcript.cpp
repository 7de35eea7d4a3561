#include "console/core/transcript.h"

#include <algorithm>
#include <cstring>

namespace console {
namespace {

void Blank(Transcript& t) {
  std::memset(t.line, ' ', sizeof t.line);
  t.dirty = false;
  t.sentCols = t.sentCursor = 0;
}

// Moves the output's cursor to column c of the line: back with backspaces,
// forward by writing the line's own cells (which the output then shows).
void SendCursorTo(Transcript& t, int c, OutBuf& out) {
  for (; t.sentCursor > c; --t.sentCursor) Add(out, static_cast<unsigned char>('\b'));
  for (; t.sentCursor < c; ++t.sentCursor) {
    AddGlyph(out, t.line[t.sentCursor], t.utf8);
    t.sent[t.sentCursor] = t.line[t.sentCursor];
  }
  t.sentCols = std::max(t.sentCols, t.sentCursor);
}

// Brings the output to show the line's first width cells.
void SendLine(Transcript& t, int width, OutBuf& out) {
  width = std::max(width, t.sentCols);  // what is out past width must be overwritten too
  for (int i = 0; i < width; ++i) {
    if (i < t.sentCols && t.sent[i] == t.line[i]) continue;
    SendCursorTo(t, i, out);
    SendCursorTo(t, i + 1, out);
  }
}

// The line runs to the cursor, or to its last non-blank when that lies further:
// blanks a reply ends with are kept, the blank an erased character left is not.
void WriteLine(Transcript& t, OutBuf& out) {
  int end = screenCols;
  while (end > 0 && t.line[end - 1] == ' ') --end;
  SendLine(t, std::max(end, t.col), out);
}

void EndLine(Transcript& t, OutBuf& out) {
  WriteLine(t, out);
  Add(out, static_cast<unsigned char>('\n'));
  Blank(t);
  t.col = 0;
  if (t.row < screenRows - 1) ++t.row;
}

}  // namespace

void StartTranscript(Transcript& t, bool utf8) {
  Blank(t);
  t.col = t.row = 0;
  t.utf8 = utf8;
}

void TranscriptNote(Transcript& t, Op op, unsigned char c, int row, int col, OutBuf& out) {
  switch (op) {
    case Op::put:
      t.line[t.col] = c;
      t.dirty = true;
      if (++t.col == screenCols) EndLine(t, out);
      break;
    case Op::lineBreak:
      EndLine(t, out);
      break;
    case Op::back:
      if (t.col > 0) --t.col;
      break;
    case Op::bell:
      break;
    case Op::clear:
      // What is already out stays there; its line is ended first.
      if (t.sentCols > 0) Add(out, static_cast<unsigned char>('\n'));
      Blank(t);
      break;
    case Op::move:
      if (row < 0 || row >= screenRows || col < 0 || col >= screenCols) break;
      if (row != t.row) {
        if (t.dirty || t.sentCols > 0) {
          WriteLine(t, out);
          Add(out, static_cast<unsigned char>('\n'));
        }
        Blank(t);
        t.row = row;
      }
      t.col = col;
      break;
  }
}

void TranscriptShow(Transcript& t, OutBuf& out) {
  if (!t.dirty && t.sentCols == 0) return;
  SendLine(t, t.col, out);
  SendCursorTo(t, t.col, out);
}

void TranscriptFinish(Transcript& t, OutBuf& out) {
  if (t.dirty || t.sentCols > 0) WriteLine(t, out);
  Blank(t);
}

}  // namespace console
