// The plain transcript: the screen's operations turned into lines of text,
// for when the output is not a terminal. Only printable text and newlines come
// out: edits are applied to a line before it is written, the bell writes
// nothing, and clearing or moving the cursor writes no codes.
#pragma once

#include "console/device.h"
#include "console/outbuf.h"

namespace console {

struct Transcript {
  unsigned char line[screenCols];  // the screen row the cursor is on
  int col = 0;
  int row = 0;
  bool dirty = false;  // something was written since the line began
  bool utf8 = false;   // glyphs above 0x7F as UTF-8, else "?"
};

void StartTranscript(Transcript& t, bool utf8);

// Applies one screen operation; a finished line is appended to out with "\n".
// A line ends at a line break, at the wrap after column 80, and when the cursor
// is moved to another row after text was written (so text meant for another
// row never joins it).
void TranscriptNote(Transcript& t, Op op, unsigned char c, int row, int col, OutBuf& out);

// Appends the unfinished line, if anything was written to it, without "\n".
void TranscriptFinish(Transcript& t, OutBuf& out);

}  // namespace console
