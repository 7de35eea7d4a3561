// Helpers for the tests and tools: texts from strings and back, keys, and
// whole consultations run in-process on the in-memory device. The console
// fixture of the unit tests is testing/console_fixture.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "console/core/console.h"
#include "console/core/keys.h"
#include "conversation/consultation.h"
#include "conversation/input.h"
#include "conversation/replies.h"
#include "conversation/tables.h"
#include "testing/memdevice.h"
#include "textutil/text/strutil.h"
#include "textutil/text/text80.h"

namespace testkit {

// --- Texts ---

// A Text80 holding the bytes of s (any byte but NUL), cut at 80.
inline textutil::Text80 Text(std::string_view s) {
  textutil::Text80 t;
  std::size_t n = 0;
  for (; n < s.size() && n < textutil::textCapacity; ++n)
    t.chars[n] = static_cast<unsigned char>(s[n]);
  if (n < textutil::textCapacity) t.chars[n] = 0;
  return t;
}

// The characters of t up to its length.
inline std::string Str(const textutil::Text80& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), textutil::Length(t));
}

// Writes s with PutText, 80 bytes at a time.
inline void Put(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = s.size() < textutil::textCapacity ? s.size() : textutil::textCapacity;
    console::PutText(Text(s.substr(0, n)));
    s.remove_prefix(n);
  }
}

// Screen row (0-based) without its trailing blanks.
inline std::string RowText(const console::Screen& s, int row) {
  std::string r = ScreenRow(s, row);
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

// n characters cycling through the letters, so that a shifted or lost one shows.
inline std::string Letters(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (first - 'a' + i) % 26);
  return s;
}

// --- Keys ---

// Every byte of s as a key code.
inline std::vector<int> Keys(std::string_view s) {
  std::vector<int> k;
  for (const char c : s) k.push_back(static_cast<unsigned char>(c));
  return k;
}

// The keys of a, then those of b.
inline std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs f and returns the status it halted with, or -1 if it returned.
template <class F>
int HaltStatus(F&& f) {
  try {
    f();
  } catch (const console::Halted& h) {
    return h.status;
  }
  return -1;
}

// --- Whole consultations ---

// The in-memory device that also keeps what the program wrote, character for
// character (no wrap or line splitting as in the transcript), and the seed
// each time the program waited for a key with no deadline.
class RecordingDevice : public MemoryDevice {
 public:
  console::ReadResult Read(unsigned char* bytes, int capacity, long deadline) override {
    if (deadline < 0) seedAtKey.push_back(conversation::seed);
    return MemoryDevice::Read(bytes, capacity, deadline);
  }
  void Note(console::Op op, unsigned char c, const console::Screen& s) override {
    if (op == console::Op::put) written += static_cast<char>(c);
    if (op == console::Op::lineBreak) written += '\n';
    if (op == console::Op::back) written += '\b';
    MemoryDevice::Note(op, c, s);
  }

  std::string written;
  std::vector<std::uint16_t> seedAtKey;
};

struct Session {
  int status = 0;
  std::string transcript;  // the plain transcript, halt report included
  std::string written;     // what was written, as RecordingDevice keeps it
  std::vector<std::uint16_t> seedAtKey;
};

// How long the title screen must wait for its key to leave seed at s: one
// poll tick a millisecond, the key's own poll counted too.
inline long TitleWaitForSeed(std::uint16_t s) {
  return s == 0 ? static_cast<long>(conversation::seedLimit) : static_cast<long>(s) - 1;
}

// Runs the whole program. The first of keys (each byte a key, "\n" the Enter
// key) comes titleWaitMs into the title screen's wait, the others as the
// program asks for them. When the keys run out the input ends.
inline Session RunKeys(const std::string& keys, long titleWaitMs = 0,
                       const char* commandLine = "") {
  RecordingDevice device;
  if (!keys.empty()) {
    device.Type(KeyBytes(keys[0] == '\n' ? '\r' : static_cast<unsigned char>(keys[0])),
                titleWaitMs);
    device.AddKeys(std::string_view(keys).substr(1));
  }
  Session s;
  s.status = app::RunProgram(device, commandLine);
  s.transcript = device.TranscriptText();
  s.written = device.written;
  s.seedAtKey = device.seedAtKey;
  return s;
}

// A consultation: a title key that leaves seed at seedAfterTitle, the name,
// then each line, each followed by Enter.
inline Session RunConsultation(const std::string& name, const std::vector<std::string>& lines,
                               std::uint16_t seedAfterTitle = 1) {
  std::string keys = "x" + name + "\n";
  for (const std::string& line : lines) keys += line + "\n";
  return RunKeys(keys, TitleWaitForSeed(seedAfterTitle));
}

// The tail of a transcript from the first occurrence of marker on.
inline std::string From(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at);
}

// The console on a fresh in-memory device with the tables loaded, for calling
// the conversation's procedures one at a time.
inline void StartOn(RecordingDevice& device) {
  console::StartConsole(device, "");
  conversation::LoadTables();
  conversation::patientName = "Ann";
}

struct Normalised {
  bool farewell = false;  // the line ended the consultation
  std::string line;       // inputLine after ReadInput (when it did not)
};

// Types line and Enter into ReadInput.
inline Normalised Normalise(const std::string& typed) {
  RecordingDevice device;
  StartOn(device);
  device.AddKeys(typed + "\n");
  Normalised n;
  try {
    conversation::ReadInput();
    n.line = Str(conversation::inputLine);
  } catch (const console::Halted& halted) {
    n.farewell = halted.status == 2;
  }
  return n;
}

// The reply line FindKeyword writes for inputLine = normalised with seed s on
// entry (no name prefix: that draw belongs to the conversation loop).
inline std::string ReplyToNormalised(const std::string& normalised, std::uint16_t s) {
  RecordingDevice device;
  StartOn(device);
  conversation::inputLine = textutil::Text80(normalised.c_str());
  conversation::seed = s;
  conversation::FindKeyword();
  std::string r = device.written;
  if (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

// The reply to a typed line: ReadInput, then FindKeyword from seed s.
inline std::string ReplyTo(const std::string& typed, std::uint16_t s) {
  return ReplyToNormalised(Normalise(typed).line, s);
}

enum class Template { A, B };

// The lowest seed whose template draw picks t.
inline std::uint16_t SeedFor(Template t) {
  for (std::uint16_t s = 0;; ++s) {
    std::uint16_t probe = s;
    if ((textutil::RandomBelow(2, probe) == 0) == (t == Template::A)) return s;
  }
}

}  // namespace testkit
