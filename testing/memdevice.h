// The in-memory device: input scripted as bytes that arrive on a scripted
// clock, the screen and the plain transcript out. For tests, benchmarks and
// fuzzers; the program never links it.
//
// The clock stands still except while the program waits: a read that waits
// moves it on to when the next bytes arrive, or to the deadline. Bytes are
// scripted in chunks, each one read as it arrives (a read takes one chunk, or
// as much of it as fits):
//   Type(bytes, afterMs)  arrives afterMs into the program's wait for it, as a
//                         person types: never there at a read that does not
//                         wait, so the display is drawn before each
//   Queue(bytes)          already there when the program looks (typed before
//                         it was asked for, or a file)
//   Resume(afterMs)       the program stopped and resumed afterMs into the
//                         wait: the read returns a redraw that says so
// When the script runs out the input ends, or a stop is requested.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/core/device.h"
#include "console/core/outbuf.h"
#include "console/core/transcript.h"

namespace testkit {

// The bytes a terminal sends for key (a code 0..255, or Extended(scan)), so
// that the key decoder gives key back; empty for a key no bytes give (NUL, LF
// and DEL among the codes, scan codes that are in no key table).
std::string KeyBytes(int key);

class MemoryDevice : public console::Device {
 public:
  MemoryDevice();

  // --- The script ---
  void Type(std::string_view bytes, long afterMs = 0);
  void Queue(std::string_view bytes);
  // The bytes of key typed as one chunk (see KeyBytes). After an Escape the
  // next chunk comes escapeWaitMs later, so that it is the Escape key.
  void AddKey(int key);
  // Every byte of typed as a key of its own ("\n" is the Enter key).
  void AddKeys(std::string_view typed);
  void Resume(long afterMs);
  // A stop is requested when the script runs out, instead of the end.
  void StopAtEnd() { stopAtEnd_ = true; }
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  // Ctrl-D is the end key, as at the full-screen terminal (set before the
  // console starts).
  void SetEndKey(bool endKey) { endKey_ = endKey; }
  // Close reports that what it had to write could not be written.
  void FailWrites() { failWrites_ = true; }
  // The input is a network connection, used for telnet as use (set before
  // the console starts).
  void SetTelnet(console::TelnetUse use) { telnet_ = use; }

  // --- The device ---
  long Now() override { return now_; }
  console::ReadResult Read(unsigned char* bytes, int capacity, long deadline) override;
  bool Interactive() const override { return interactive_; }
  bool HasEndKey() const override { return endKey_; }
  console::TelnetUse Telnet() const override { return telnet_; }
  void Reply(const unsigned char* bytes, int count) override;
  void Note(console::Op op, unsigned char c, const console::Screen& s) override;
  void Show(const console::Screen& s) override;
  bool Close(const console::Screen& s, const char* report) override;
  void Explain(const char* text, std::size_t size) override { accounts_.append(text, size); }

  // --- What happened ---
  // Everything written, as the plain transcript shows it, halt report included.
  const std::string& TranscriptText() const { return text_; }
  const std::string& Report() const { return report_; }
  // The telnet answers, in order; in Output, where they came among the text.
  const std::string& Replies() const { return replies_; }
  const std::string& Output() const { return output_; }
  // Every account handed to Explain, in order.
  const std::string& Accounts() const { return accounts_; }
  long Reads() const { return reads_; }  // every Read
  long Waits() const { return waits_; }  // the reads that could wait
  long Shows() const { return shows_; }
  bool Closed() const { return closed_; }

 private:
  struct Chunk {
    std::string bytes;
    long afterMs;
    bool queued;
    bool resume = false;
  };
  void Drain();

  std::deque<Chunk> script_;
  long now_ = 0;
  long takenAt_ = 0;  // when the last chunk was read
  long nextPause_ = 0;
  bool stopAtEnd_ = false;
  bool interactive_ = true;
  bool endKey_ = false;
  long reads_ = 0;
  long waits_ = 0;
  long shows_ = 0;
  bool closed_ = false;
  bool failWrites_ = false;
  console::TelnetUse telnet_ = console::TelnetUse::none;
  console::Transcript transcript_;
  console::OutBuf out_;
  std::string text_;
  std::string report_;
  std::string replies_;
  std::string output_;  // the transcript's text and the answers, as written
  std::string accounts_;
};

// The screen's row (0-based) as text, trailing blanks kept.
std::string ScreenRow(const console::Screen& s, int row);

}  // namespace testkit
