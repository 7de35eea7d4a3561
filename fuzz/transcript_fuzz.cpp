// Fuzzes the plain transcript writer: any sequence of screen operations must
// give printable text and newlines only, and never a line wider than the screen.
//
// Input: byte 0, bit 0: UTF-8 output. Then operations, each an opcode byte
// (taken modulo 6) and its arguments:
//   0 put c   1 line break   2 back   3 bell   4 clear   5 move row col
// (row and col bytes stand for byte - 2, so moves off the screen occur too).
// The operations are given twice: straight to the writer, as arbitrary notes;
// and through the console's own PutText, PutLineBreak, ClearScreen and
// SetCursor on the in-memory device, as the program gives them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/core/console.h"
#include "console/core/outbuf.h"
#include "console/core/transcript.h"
#include "fail.h"
#include "testing/memdevice.h"
#include "testing/output_check.h"

namespace {

constexpr const char* target = "transcript_fuzz";

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
};

void Check(const std::string& text, bool utf8) {
  fuzzing::FailOn(target, testkit::TranscriptProblem(text, utf8));
}

void Drain(console::OutBuf& out, std::string& text) {
  text.append(reinterpret_cast<const char*>(out.bytes), out.size);
  out.size = 0;
}

// The operations as raw notes to the writer.
void Direct(Reader r, bool utf8) {
  console::Transcript t;
  console::StartTranscript(t, utf8);
  console::OutBuf* out = new console::OutBuf;
  std::string text;
  int row = 0, col = 0;
  while (r.More()) {
    const int op = r.Next() % 6;
    unsigned char c = 0;
    if (op == 0) c = r.Next();
    if (op == 5) {
      row = r.Next() - 2;
      col = r.Next() - 2;
    }
    console::TranscriptNote(t, static_cast<console::Op>(op), c, row, col, *out);
    if (t.col < 0 || t.col >= console::screenCols || t.row < 0 || t.row >= console::screenRows)
      fuzzing::Fail(target, "the writer's cursor left the screen");
    Drain(*out, text);
  }
  console::TranscriptFinish(t, *out);
  Drain(*out, text);
  delete out;
  Check(text, utf8);
}

// The operations through the console, whose device keeps a UTF-8 transcript.
void ThroughConsole(Reader r) {
  testkit::MemoryDevice device;
  console::StartConsole(device, "");
  try {
    while (r.More()) {
      switch (r.Next() % 6) {
        case 0: {
          const unsigned char one[2] = {r.Next(), 0};
          console::PutText(reinterpret_cast<const char*>(one));
          break;
        }
        case 1:
          console::PutLineBreak();
          break;
        case 2:
          console::PutText("\b");
          break;
        case 3:
          console::PutText("\a");
          break;
        case 4:
          console::ClearScreen();
          break;
        case 5: {
          const unsigned row = r.Next();
          console::SetCursor(row, r.Next());
          break;
        }
      }
    }
    console::Halt();
  } catch (const console::Halted&) {
  }
  std::string text = device.TranscriptText();
  const std::string report = "\n===>  HALT called\n";
  if (text.size() < report.size() ||
      text.compare(text.size() - report.size(), report.size(), report) != 0)
    fuzzing::Fail(target, "the halt report is missing");
  Check(text, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const Reader ops{data + 1, size - 1};
  Direct(ops, utf8);
  ThroughConsole(ops);
  return 0;
}
