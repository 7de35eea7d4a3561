// Helpers for the conversation tests: whole consultations run in-process on
// the in-memory device, and single turns of the reply code with a fixed seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/console.h"
#include "console/memdevice.h"
#include "conversation/consultation.h"
#include "conversation/input.h"
#include "conversation/replies.h"
#include "conversation/tables.h"
#include "textutil/strutil.h"
#include "textutil/text80.h"

namespace convtest {

// The in-memory device that also keeps what the program wrote, character for
// character (no wrap or line splitting as in the transcript), and the seed
// each time the program waited for a key without a timeout.
class RecordingDevice : public console::MemoryDevice {
 public:
  int ReadKey(int timeoutMs) override {
    if (timeoutMs < 0) seedAtKey.push_back(conversation::seed);
    return MemoryDevice::ReadKey(timeoutMs);
  }
  void Note(console::Op op, unsigned char c, int row, int col) override {
    if (op == console::Op::put) written += static_cast<char>(c);
    if (op == console::Op::lineBreak) written += '\n';
    if (op == console::Op::back) written += '\b';
    MemoryDevice::Note(op, c, row, col);
  }

  // Every byte is one key code; "\n" stands for the Enter key.
  void AddTyped(const std::string& keys) {
    for (const char c : keys) AddKey(c == '\n' ? '\r' : static_cast<unsigned char>(c));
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

// How many empty polls make the title screen leave seed at s.
inline long PollsForSeed(std::uint16_t s) {
  return s == 0 ? static_cast<long>(conversation::seedLimit) : static_cast<long>(s) - 1;
}

// Runs the whole program. The title screen finds emptyPolls empty polls and
// then takes the first of keys; every byte of keys is a key ("\n" is Enter).
// When the keys run out the program ends as at the end of input.
inline Session RunKeys(const std::string& keys, long emptyPolls = 0, const char* commandLine = "") {
  RecordingDevice device;
  device.AddEmptyPolls(emptyPolls);
  device.AddTyped(keys);
  Session s;
  s.status = app::RunProgram(device, commandLine);
  s.transcript = device.TranscriptText();
  s.written = device.written;
  s.seedAtKey = device.seedAtKey;
  return s;
}

// A consultation: a title key after the polls that leave seed at seedAfterTitle,
// the name, then each line, each followed by Enter.
inline Session RunConsultation(const std::string& name, const std::vector<std::string>& lines,
                               std::uint16_t seedAfterTitle = 1) {
  std::string keys = "x" + name + "\n";
  for (const std::string& line : lines) keys += line + "\n";
  return RunKeys(keys, PollsForSeed(seedAfterTitle));
}

// The tail of a transcript from the first occurrence of marker on.
inline std::string From(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at);
}

inline std::string AsString(const textutil::Text80& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), textutil::Length(t));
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
  device.AddTyped(typed + "\n");
  Normalised n;
  try {
    conversation::ReadInput();
    n.line = AsString(conversation::inputLine);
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

// The lowest seed whose template draw picks replyA (pickA) or replyB.
inline std::uint16_t SeedPicking(bool pickA) {
  for (std::uint16_t s = 0;; ++s) {
    std::uint16_t probe = s;
    if ((textutil::RandomBelow(2, probe) == 0) == pickA) return s;
  }
}

enum class Template { A, B };

inline std::uint16_t SeedFor(Template t) {
  return SeedPicking(t == Template::A);
}

}  // namespace convtest
