#include "console/transcript.h"

#include <cstring>

namespace console {
namespace {

void Blank(Transcript& t) {
  std::memset(t.line, ' ', sizeof t.line);
  t.dirty = false;
}

// The line runs to the cursor, or to its last non-blank when that lies further:
// blanks a reply ends with are kept, the blank an erased character left is not.
void WriteLine(Transcript& t, OutBuf& out) {
  int end = screenCols;
  while (end > 0 && t.line[end - 1] == ' ') --end;
  if (end < t.col) end = t.col;
  for (int i = 0; i < end; ++i) AddGlyph(out, t.line[i], t.utf8);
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
      Blank(t);
      break;
    case Op::move:
      if (row < 0 || row >= screenRows || col < 0 || col >= screenCols) break;
      if (row != t.row) {
        if (t.dirty) {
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

void TranscriptFinish(Transcript& t, OutBuf& out) {
  if (t.dirty) WriteLine(t, out);
  Blank(t);
}

}  // namespace console
