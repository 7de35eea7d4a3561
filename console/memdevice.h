// The in-memory device: scripted keys in, the screen and a transcript out.
// For tests and fuzzing; the program itself never uses it.
#pragma once

#include <deque>
#include <string>

#include "console/device.h"
#include "console/keydecode.h"
#include "console/outbuf.h"
#include "console/transcript.h"

namespace console {

class MemoryDevice : public Device {
 public:
  MemoryDevice();

  // Keys as the device gives them (codes, or extendedKey | scan).
  void AddKey(int key) { keys_.push_back(key); }
  // Bytes as a terminal would send them, through the key decoder; a sequence
  // left unfinished at the end is resolved as a timeout would.
  void AddBytes(const std::string& bytes);
  // The next n waits that have a timeout (PollKey's) find no key.
  void AddEmptyPolls(long n) { emptyPolls_ += n; }
  // A stop signal arrives once the scripted keys run out (instead of the end).
  void InterruptAtEnd() { interruptAtEnd_ = true; }

  int ReadKey(int timeoutMs) override;
  void Note(Op op, unsigned char c, int row, int col) override;
  void Close(const char* report) override;

  // Everything written, as the plain transcript would show it, halt report included.
  const std::string& TranscriptText() const { return text_; }
  const std::string& Report() const { return report_; }
  long Polls() const { return polls_; }
  long Waits() const { return waits_; }

 private:
  void Drain();

  std::deque<int> keys_;
  long emptyPolls_ = 0;
  long polls_ = 0;  // waits with a timeout
  long waits_ = 0;  // every ReadKey
  bool interruptAtEnd_ = false;
  Transcript transcript_;
  OutBuf out_;
  std::string text_;
  std::string report_;
};

// The screen's row (0-based) as text, trailing blanks kept.
std::string ScreenRow(const Screen& s, int row);

}  // namespace console
