#include "console/posix/transcriptdevice.h"

#include "console/posix/posixterm.h"

namespace console {

TranscriptDevice::TranscriptDevice(const PosixOptions& o) : StreamDevice(o, "the transcript") {
  StartTranscript(transcript_, o.utf8);
}

void TranscriptDevice::Flush() {
  if (buffer_.size > 0) {
    // Saved first: what a reader of the output has seen is already kept.
    WriteSaved(buffer_.bytes, buffer_.size);
    WriteOutput(buffer_.bytes, buffer_.size);
  }
  buffer_.size = 0;
}

void TranscriptDevice::Note(Op op, unsigned char c, const Screen& s) {
  const std::size_t before = buffer_.size;
  TranscriptNote(transcript_, op, c, s.row, s.col, buffer_);
  // Saved line by line: a crash loses at most the unfinished one.
  if ((Saving() && buffer_.size > before) || buffer_.size > OutBuf::capacity / 2) Flush();
}

void TranscriptDevice::Show(const Screen&) {
  TranscriptShow(transcript_, buffer_);
  Flush();
}

// After the lines already finished: a telnet client that waits for the
// answer to its timing mark throws away what comes before it, and the lines
// the program wrote before it read the mark are what it means to throw away.
void TranscriptDevice::Reply(const unsigned char* bytes, int count) {
  Flush();
  StreamDevice::Reply(bytes, count);
}

bool TranscriptDevice::Close(const Screen&, const char* report) {
  TranscriptFinish(transcript_, buffer_);
  GiveBackTerminals();
  Add(buffer_, report);
  Flush();
  return Finish();
}

}  // namespace console
