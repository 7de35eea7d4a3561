// The plain transcript: the screen's operations turned into lines of text,
// for when the output is not a full-screen terminal. Only printable text and
// newlines come out, and, where text already out is changed before its line
// is finished, backspaces: edits are applied to a line before it is written,
// the bell writes nothing, and clearing or moving the cursor writes no codes.
#pragma once

#include "console/core/device.h"
#include "console/core/outbuf.h"

namespace console {

struct Transcript {
  unsigned char line[screenCols];  // the screen row the cursor is on
  int col = 0;
  int row = 0;
  bool dirty = false;  // something was written since the line began
  bool utf8 = false;   // glyphs above 0x7F as UTF-8, else "?"

  // What of the current line is already out (TranscriptShow): the cells
  // sent, and the column the output's cursor stands at.
  unsigned char sent[screenCols];
  int sentCols = 0;
  int sentCursor = 0;
};

void StartTranscript(Transcript& t, bool utf8);

// Applies one screen operation; a finished line is appended to out with "\n".
// A line ends at a line break, at the wrap after column 80, and when the cursor
// is moved to another row after text was written (so text meant for another
// row never joins it). A line runs to the cursor, or to its last non-blank
// when that lies further.
void TranscriptNote(Transcript& t, Op op, unsigned char c, int row, int col, OutBuf& out);

// The program is about to wait: appends what brings the output up to the
// current line as far as the cursor, without its line end, so that a prompt
// is out before it is answered. Text already out that has changed since is
// rewritten after backspaces (an erased character: BS SP BS), as on a dumb
// terminal. Input that never makes the program wait gives the same lines as
// without it.
void TranscriptShow(Transcript& t, OutBuf& out);

// Appends the unfinished line, if anything was written to it, without "\n".
void TranscriptFinish(Transcript& t, OutBuf& out);

}  // namespace console
