/*
 * Scripted keys queue up in keys_ and ReadKey hands them out in order, while Note and Close send
 * output through out_ and drain it at once into text_, so the transcript text is current after
 * each call.
 */
#include "console/memdevice.h"

namespace console {

MemoryDevice::MemoryDevice() {
  StartTranscript(transcript_, true);
}

void MemoryDevice::AddBytes(const std::string& bytes) {
  KeyDecoder d;
  int out[maxDecoded];
  for (const char b : bytes) {
    const int n = DecodeByte(d, static_cast<unsigned char>(b), out);
    for (int i = 0; i < n; ++i) keys_.push_back(out[i]);
  }
  const int n = DecodeTimeout(d, out);
  for (int i = 0; i < n; ++i) keys_.push_back(out[i]);
}

int MemoryDevice::ReadKey(int timeoutMs) {
  ++waits_;
  if (timeoutMs >= 0) {
    ++polls_;
    // Queued keys stay put while an empty poll is used up: with two empty polls and one key, the
    // third timed wait returns the key.
    if (emptyPolls_ > 0) {
      --emptyPolls_;
      return keyNone;
    }
  }
  if (keys_.empty()) return interruptAtEnd_ ? keyInterrupt : keyEnd;
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryDevice::Note(Op op, unsigned char c, int row, int col) {
  TranscriptNote(transcript_, op, c, row, col, out_);
  Drain();
}

void MemoryDevice::Close(const char* report) {
  TranscriptFinish(transcript_, out_);
  Drain();
  report_ = report;
  text_ += report;
}

void MemoryDevice::Drain() {
  text_.append(reinterpret_cast<const char*>(out_.bytes), out_.size);
  out_.size = 0;
}

std::string ScreenRow(const Screen& s, int row) {
  return std::string(reinterpret_cast<const char*>(s.cells[row]), screenCols);
}

}  // namespace console
