/*
 * Plays a script of input chunks to the console on a simulated clock and records what the console
 * writes. Type, Queue and Resume append chunks, and Read takes them from the front, moving the
 * clock only when it waits. Transcript output gathers in out_, which Drain empties into both text_
 * and output_, so telnet answers added to output_ keep their place among the text.
 */
#include "testing/memdevice.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "console/core/cp437.h"
#include "console/core/keydecode.h"

namespace testkit {

using console::Input;
using console::ReadResult;

std::string KeyBytes(int key) {
  if (key & console::extendedKey) {
    for (const console::LetterKey& k : console::letterKeys)
      if (k.key == key) return std::string("\x1b[") + static_cast<char>(k.letter);
    for (const console::NumberKey& k : console::numberKeys)
      if (k.key == key) return "\x1b[" + std::to_string(k.number) + "~";
    for (const console::LetterKey& k : console::linuxKeys)
      if (k.key == key) return std::string("\x1b[[") + static_cast<char>(k.letter);
    return "";
  }
  if (key == 0 || key == '\n' || key == console::Delete || key < 0 || key > 0xFF) return "";
  if (key < 0x80) return std::string(1, static_cast<char>(key));
  // A code from 0x80 up goes out as the UTF-8 of its code page 437 glyph: 0x82 is U+00E9, so the
  // bytes are C3 A9.
  unsigned char utf8[3];
  const std::size_t n =
      console::EncodeUtf8(console::Cp437Glyph(static_cast<unsigned char>(key)), utf8);
  return std::string(reinterpret_cast<const char*>(utf8), n);
}

MemoryDevice::MemoryDevice() {
  console::StartTranscript(transcript_, true);
}

void MemoryDevice::Type(std::string_view bytes, long afterMs) {
  // The pause an Escape left behind is added to this chunk alone, then cleared.
  script_.push_back({std::string(bytes), afterMs + nextPause_, false});
  nextPause_ = 0;
}

void MemoryDevice::Queue(std::string_view bytes) {
  script_.push_back({std::string(bytes), 0, true});
}

void MemoryDevice::AddKey(int key) {
  const std::string bytes = KeyBytes(key);
  if (bytes.empty()) throw std::invalid_argument("no bytes type key " + std::to_string(key));
  Type(bytes);
  // Read still delivers a chunk that is due exactly at the deadline, so the extra millisecond
  // makes a wait of escapeWaitMs time out first.
  if (key == console::Escape) nextPause_ = console::escapeWaitMs + 1;
}

void MemoryDevice::AddKeys(std::string_view typed) {
  // KeyBytes has no bytes for LF, and AddKey would throw, so a newline is typed as CR. The cast
  // keeps bytes above 0x7F from turning into negative keys.
  for (const char c : typed) AddKey(c == '\n' ? '\r' : static_cast<unsigned char>(c));
}

void MemoryDevice::Resume(long afterMs) {
  script_.push_back({"", afterMs + nextPause_, false, true});
  nextPause_ = 0;
}

ReadResult MemoryDevice::Read(unsigned char* bytes, int capacity, long deadline) {
  ++reads_;
  const bool canWait = deadline < 0 || deadline > now_;
  if (canWait) ++waits_;
  if (script_.empty()) return {stopAtEnd_ ? Input::stopped : Input::ended};
  Chunk& c = script_.front();
  // The delay counts from when the last chunk was taken, not from this read. With takenAt_ 0 and
  // afterMs 100, a read with deadline 40 times out at 40, and one with deadline 150 then gets the
  // bytes at 100.
  const long due = takenAt_ + c.afterMs;
  if (!(c.queued && due <= now_)) {
    if (!canWait) return {Input::timeout};
    if (deadline >= 0 && due > deadline) {
      now_ = deadline;
      return {Input::timeout};
    }
    now_ = std::max(now_, due);
  }
  if (c.resume) {
    takenAt_ = now_;
    script_.pop_front();
    ReadResult r{Input::redraw};
    r.resumed = true;
    return r;
  }
  const int n =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(capacity), c.bytes.size()));
  std::memcpy(bytes, c.bytes.data(), static_cast<std::size_t>(n));
  takenAt_ = now_;
  // A chunk larger than capacity is handed out in pieces: 5 bytes at capacity 2 take three reads.
  // Marking the rest as queued lets even a read that cannot wait have it.
  if (static_cast<std::size_t>(n) < c.bytes.size()) {
    c.bytes.erase(0, static_cast<std::size_t>(n));
    c.afterMs = 0;
    c.queued = true;  // the rest is there for the next read
  } else {
    script_.pop_front();
  }
  return {Input::bytes, n, now_};
}

void MemoryDevice::Note(console::Op op, unsigned char c, const console::Screen& s) {
  console::TranscriptNote(transcript_, op, c, s.row, s.col, out_);
  Drain();
}

void MemoryDevice::Show(const console::Screen&) {
  ++shows_;
}

void MemoryDevice::Reply(const unsigned char* bytes, int count) {
  // Text still in out_ must go first, or the answer would overtake it in output_.
  Drain();
  replies_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  output_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

bool MemoryDevice::Close(const console::Screen&, const char* report) {
  // Finishing comes before the report is appended, so that whatever it writes stands ahead of the
  // report.
  console::TranscriptFinish(transcript_, out_);
  Drain();
  report_ = report;
  text_ += report;
  output_ += report;
  closed_ = true;
  return !failWrites_;
}

void MemoryDevice::Drain() {
  text_.append(reinterpret_cast<const char*>(out_.bytes), out_.size);
  output_.append(reinterpret_cast<const char*>(out_.bytes), out_.size);
  out_.size = 0;
}

std::string ScreenRow(const console::Screen& s, int row) {
  // The length is passed explicitly, so a zero cell does not cut the row short.
  return std::string(reinterpret_cast<const char*>(s.cells[row]), console::screenCols);
}

}  // namespace testkit
