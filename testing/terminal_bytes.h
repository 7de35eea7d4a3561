// What a consultation costs the terminal: the program run in-process on a
// device that draws the screen through the terminal view, as the terminal
// device does (each time the program is about to wait, one update with
// whatever changed), with every update's bytes counted next to the
// characters the program wrote before it. Shared by the bytes benchmark and
// the tests that pin its figures.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/core/outbuf.h"
#include "console/core/render.h"
#include "testing/memdevice.h"

namespace testkit {

// One update of the terminal, and what led to it.
struct Update {
  int key;            // the byte read just before (-1: none yet)
  std::size_t bytes;  // written to the terminal
  long puts;          // characters written to the screen since the last update
};

// Keys typed one at a time, each drawn for before it is read.
class TerminalCounter : public MemoryDevice {
 public:
  explicit TerminalCounter(bool utf8 = false) { console::StartView(view_, 25, 80, utf8); }

  console::ReadResult Read(unsigned char* bytes, int capacity, long deadline) override {
    const console::ReadResult r = MemoryDevice::Read(bytes, capacity, deadline);
    if (r.what == console::Input::bytes) lastKey_ = bytes[0];
    return r;
  }
  void Note(console::Op op, unsigned char c, const console::Screen& s) override {
    if (op == console::Op::put) ++puts_;
    MemoryDevice::Note(op, c, s);
  }
  void Show(const console::Screen& s) override {
    out_.size = 0;
    console::ShowView(s, view_, out_);
    if (onUpdate) onUpdate(out_.bytes, out_.size);
    if (out_.size > 0 || puts_ > 0) updates.push_back({lastKey_, out_.size, puts_});
    puts_ = 0;
    MemoryDevice::Show(s);
  }
  bool Close(const console::Screen& s, const char* report) override {
    Show(s);  // the last update; leaving the screen then only sends the exit
    out_.size = 0;
    console::ExitView(s, view_, out_);
    exitBytes = out_.size;
    if (onUpdate) onUpdate(out_.bytes, out_.size);
    return MemoryDevice::Close(s, report);
  }

  std::vector<Update> updates;  // one for each wait that wrote something
  std::size_t exitBytes = 0;    // what leaving the screen wrote
  // Given every update's bytes, as the terminal would receive them.
  std::function<void(const unsigned char*, std::size_t)> onUpdate;

 private:
  console::TermView view_;
  console::OutBuf out_;
  int lastKey_ = -1;
  long puts_ = 0;
};

// A scripted consultation: a patient who types 30 lines of every kind (keyword
// replies early and late in the table, stock replies, swaps, long lines, a
// correction with backspace) and says goodbye.
inline const std::vector<std::string>& ConsultationLines() {
  static const std::vector<std::string> lines = {
      "hello doctor",
      "I feel tired all the time",
      "my mother never listened to me",
      "I think you are clever",
      "do you think i am mad",
      "the weather is nice",
      "I can't sleep at nigjt\b\bht",
      "why don't you ever answer properly",
      "I have been to see three other doctors and none of them could tell me a thing",
      "I want you to listen",
      "you are not very helpful",
      "I had a strange dream last night",
      "do you know my wife and me",
      "because I said so",
      "marriage is hard",
      "my cat is called Fred",
      "I like walking the dog",
      "I drink beer every night",
      "nobody seems to understand",
      "it rained all day yesterday",
      "I am worried about my job",
      "can you help me",
      "I feel that you are not really listening to a single word that I am saying to you today",
      "what should I do",
      "I hate Mondays",
      "the vellomar is late this year",
      "I love my wife",
      "you do not understand me",
      "I keep losing things",
      "thank you",
  };
  return lines;
}

struct CountedConsultation {
  std::vector<Update> updates;
  std::size_t exitBytes = 0;
  int status = 0;
};

// Runs the scripted consultation for patient name, then "bye", on a
// TerminalCounter; "\b" in a line is the backspace key.
inline CountedConsultation CountConsultation(const std::string& name = "Ann") {
  TerminalCounter device;
  std::string keys = "x" + name + "\r";
  for (const std::string& line : ConsultationLines()) keys += line + "\r";
  keys += "bye\r";
  for (const char c : keys) device.AddKey(static_cast<unsigned char>(c));
  CountedConsultation c;
  c.status = app::RunProgram(device, "");
  c.updates = device.updates;
  c.exitBytes = device.exitBytes;
  return c;
}

// A consultation's updates sorted by what caused them.
struct Summary {
  std::size_t totalBytes = 0;           // every update, and leaving the screen
  long shownChars = 0;                  // every character written to the screen
  std::vector<std::size_t> typedBytes;  // the update after each echoed key
  struct Reply {
    std::size_t bytes;
    long length;  // characters written: the reply line, name prefix included
  };
  std::vector<Reply> replies;  // the update after each Enter of the conversation
};

// The updates come in this order: the title, the greeting (after the title
// key), the name's keys and its Enter, then the conversation's keys and Enters,
// the last of which ("bye") leads to the farewell.
inline Summary Summarise(const CountedConsultation& c) {
  Summary s;
  s.totalBytes = c.exitBytes;
  int enters = 0;
  for (std::size_t i = 0; i < c.updates.size(); ++i) {
    const Update& u = c.updates[i];
    s.totalBytes += u.bytes;
    s.shownChars += u.puts;
    if (i >= 2 && u.key >= ' ' && u.key <= 'z') s.typedBytes.push_back(u.bytes);
    if (u.key == '\r' && ++enters > 1 && i + 1 < c.updates.size())
      s.replies.push_back({u.bytes, u.puts});
  }
  return s;
}

}  // namespace testkit
