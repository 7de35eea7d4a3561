// Fuzzes the whole program in-process: the title screen, the greeting and the
// conversation, fed any byte stream as the keys a terminal sends.
//
// Input:
//   byte 0        ms the title screen waits for the first byte (so the seed varies)
//   byte 1        bit 0: the input ends in a stop signal instead of its end;
//                 bits 1-2: the terminal's size (80x25, 80x24, 132x40, 40x10);
//                 bit 3: the terminal shows UTF-8; bits 4-5: when the terminal is
//                 drawn (before every key wait, only after Enter, before every
//                 eighth wait, only at the end: as a real terminal draws when
//                 typing pauses); bit 6: Ctrl-D is the end key, as at the
//                 full-screen terminal; bit 7: the input is a network
//                 connection, whose telnet the console takes out
//   byte 2        n, the length of the command line that follows
//   n bytes       the command line (typed ahead; cut at a NUL)
//   the rest      bytes from the terminal, one at a time as the program waits
//                 for them (so no sequence is cut by a timeout but at the end)
//
// Checked:
//   - the program ends at the farewell (status 2, "HALT called") or at the
//     interrupt, the stop signal or the end of input (status 1, "warning"),
//     exactly as a model of the key stream predicts, with the name the model
//     predicts;
//   - it never reads again after being told the input is over, never reads
//     in the middle of a reply, waits without a deadline only after the title
//     screen and with one only for a poll or a sequence's rest, and never
//     writes without bound between two keys;
//   - the cursor stays on the screen, and agrees with the screen's;
//   - every line of the plain transcript is printable and within 80 characters;
//   - the terminal renderer, drawing before key waits and at the end,
//     sends only its own sequences and printable glyphs, and afterwards the
//     terminal shows what the screen holds;
//   - the line editor echoes only the characters it accepts, and every
//     answered turn writes exactly one reply line: the typed line ends, a
//     blank line, the reply, and its line break, all before the next key;
//   - on a connection, the only telnet the program sends is IAC WILL
//     TIMING-MARK, one for each IAC DO TIMING-MARK it read, and none of it in
//     the transcript.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/core/console.h"
#include "console/core/device.h"
#include "console/core/keydecode.h"
#include "console/core/outbuf.h"
#include "console/core/render.h"
#include "console/core/telnet.h"
#include "console/core/transcript.h"
#include "conversation/consultation.h"
#include "fail.h"
#include "testing/output_check.h"
#include "textutil/text/text80.h"

namespace {

constexpr const char* target = "program_fuzz";

[[noreturn]] void Fail(const char* what) {
  fuzzing::Fail(target, what);
}

void FailOn(const std::string& problem) {
  fuzzing::FailOn(target, problem);
}

// The most screen operations one key may cause: the greeting and a type-ahead
// full of short lines, each answered, stay far below it.
constexpr long opsPerKeyLimit = 100000;

// The greeting writes this many line breaks; the conversation starts after them.
constexpr int greetingLineBreaks = 8;

// What the model of the key stream predicts.
struct Outcome {
  int status = 1;
  int turns = 0;       // lines answered (the farewell line not counted)
  bool named = false;  // the name prompt finished
  std::string name;    // as the greeting stores it
};

// Follows the codes GetKey delivers, as the name prompt and the line editor
// take them: the type-ahead, then the keys after the title screen's. With the
// end key, Ctrl-D from the device ends the program where the word or the line
// holds nothing, and is dropped elsewhere.
class Model {
 public:
  Model(const std::vector<unsigned char>& typeAhead, const std::vector<int>& keys, bool endKey) {
    for (const unsigned char code : typeAhead) codes_.push_back({code, false});
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (keys[i] & console::extendedKey) {
        codes_.push_back({0, false});
        codes_.push_back({keys[i] & 0xFF, false});
      } else {
        codes_.push_back({keys[i], endKey && keys[i] == console::CtrlD});
      }
    }
  }

  Outcome Run(bool titleGetsKey) {
    Outcome o;
    if (!titleGetsKey) return o;
    int c;
    std::string word;
    // The name: blanks and controls skipped (not Escape), then a word.
    do {
      if (!NextForWord(c, word.size())) return o;
    } while (c <= ' ' && c != console::Escape);
    while (c > ' ') {
      if (c == console::Delete) {
        if (!word.empty()) word.pop_back();
      } else if (word.size() < 80) {
        word += static_cast<char>(c);
      }
      if (!NextForWord(c, word.size())) return o;
    }
    for (char& ch : word)
      ch = static_cast<char>(textutil::LowerLetter(static_cast<unsigned char>(ch)));
    if (!word.empty())
      word[0] = static_cast<char>(textutil::UpperLetter(static_cast<unsigned char>(word[0])));
    o.named = true;
    o.name = word;
    // The conversation: one line at a time.
    std::string line;
    for (;;) {
      if (!Next(c, line.size())) return o;
      if (c == console::EndOfLine) {
        if (line.empty()) continue;
        if (IsBye(line)) {
          o.status = 2;
          return o;
        }
        ++o.turns;
        line.clear();
      } else if (c == console::Backspace) {
        if (!line.empty()) line.pop_back();
      } else if (c >= ' ' && c <= 'z') {
        if (line.size() < 80) line += static_cast<char>(c);
      }
    }
  }

 private:
  // GetLineKey for a line that holds held characters: Enter as EndOfLine;
  // Ctrl-C, the end key on a line that holds nothing, and the end of the
  // codes stop.
  bool Next(int& c, std::size_t held) {
    for (;;) {
      if (next_ >= codes_.size()) return false;
      const Code code = codes_[next_++];
      if (code.endKey) {
        if (held == 0) return false;
        continue;
      }
      c = code.code == '\r' ? console::EndOfLine : code.code;
      return c != console::CtrlC;
    }
  }
  bool NextForWord(int& c, std::size_t held) {
    if (!Next(c, held)) return false;
    if (c == console::Backspace) c = console::Delete;
    return true;
  }
  // Upper-cased, a last character below "A" blanked, the first three match
  // "BYE" where neither side is a blank.
  static bool IsBye(std::string line) {
    for (char& ch : line)
      ch = static_cast<char>(textutil::UpperLetter(static_cast<unsigned char>(ch)));
    if (static_cast<unsigned char>(line.back()) < 'A') line.back() = ' ';
    if (line.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
      if (line[static_cast<std::size_t>(i)] != ' ' && line[static_cast<std::size_t>(i)] != "BYE"[i])
        return false;
    return true;
  }

  struct Code {
    int code;
    bool endKey;  // the device's Ctrl-D, with the end key
  };
  std::vector<Code> codes_;
  std::size_t next_ = 0;
};

class FuzzDevice : public console::Device {
 public:
  enum DrawWhen { everyWait, afterEnter, everyEighthWait, atEnd };

  FuzzDevice(std::string bytes, long titleWaitMs, bool stopAtEnd, int rows, int cols, bool utf8,
             DrawWhen drawWhen, bool endKey, bool connection)
      : bytes_(std::move(bytes)),
        titleWaitMs_(titleWaitMs),
        stopAtEnd_(stopAtEnd),
        drawWhen_(drawWhen),
        endKey_(endKey),
        connection_(connection) {
    console::StartTranscript(transcript_, false);
    console::StartView(view_, rows, cols, utf8);
    out_ = new console::OutBuf;
    termOut_ = new console::OutBuf;
  }
  ~FuzzDevice() override {
    delete out_;
    delete termOut_;
  }

  long Now() override { return now_; }
  bool HasEndKey() const override { return endKey_; }
  console::TelnetUse Telnet() const override {
    return connection_ ? console::TelnetUse::answer : console::TelnetUse::none;
  }

  // A plain port answers nothing but the timing mark.
  void Reply(const unsigned char* bytes, int count) override {
    if (!connection_) Fail("a telnet answer on a device that is no connection");
    if (closed_) Fail("a telnet answer after Close");
    for (int i = 0; i < count; i += 3, ++marksAnswered_)
      if (count - i < 3 || bytes[i] != console::telnet::iac ||
          bytes[i + 1] != console::telnet::will || bytes[i + 2] != console::telnet::timingMark)
        Fail("a telnet answer other than IAC WILL TIMING-MARK");
  }

  // One byte for every read that waits: as a person types, or as a terminal
  // sends a sequence, each byte right after the one before.
  console::ReadResult Read(unsigned char* bytes, int, long deadline) override {
    if (toldEnd_) Fail("read after the input was over");
    if (state_ != typing) Fail("read in the middle of a reply");
    CheckCursor();
    if (deadline >= 0) {
      const long limit = phase_ == title ? console::pollBatch * console::pollTickMs
                                         : static_cast<long>(console::escapeWaitMs);
      if (deadline - now_ > limit) Fail("a deadline further off than a poll or a sequence's rest");
      if (deadline <= now_) return {console::Input::timeout};
    } else if (phase_ == title) {
      Fail("a wait without a deadline on the title screen");
    }
    if (next_ == bytes_.size()) {
      toldEnd_ = true;
      return {stopAtEnd_ ? console::Input::stopped : console::Input::ended};
    }
    const long due = next_ == 0 ? titleWaitMs_ : now_;
    if (deadline >= 0 && due > deadline) {
      now_ = deadline;
      return {console::Input::timeout};
    }
    now_ = std::max(now_, due);
    bytes[0] = static_cast<unsigned char>(bytes_[next_++]);
    opsSinceKey_ = 0;
    return {console::Input::bytes, 1, now_};
  }

  // Through the terminal view, as the terminal device draws; like a real
  // terminal, it may draw only when typing pauses.
  void Show(const console::Screen& s) override {
    ++waits_;
    if (drawWhen_ == everyWait || (drawWhen_ == everyEighthWait && waits_ % 8 == 0) ||
        (drawWhen_ == afterEnter && next_ > 0 && bytes_[next_ - 1] == '\r'))
      Draw(s, false);
  }

  void Note(console::Op op, unsigned char c, const console::Screen& s) override {
    if (closed_) Fail("written after Close");
    if (s.row < 0 || s.row >= console::screenRows || s.col < 0 || s.col >= console::screenCols)
      Fail("the cursor left the screen");
    if (&s != &console::TheScreen()) Fail("the note is not about the console's screen");
    if (++opsSinceKey_ > opsPerKeyLimit) Fail("output without input");
    // The greeting's first operation comes once the title has had its key.
    if (phase_ == title && next_ > 0) phase_ = greeting, titleGotKey_ = true;

    console::TranscriptNote(transcript_, op, c, s.row, s.col, *out_);
    Drain();

    if (phase_ == greeting && op == console::Op::lineBreak &&
        ++greetingBreaks_ == greetingLineBreaks)
      phase_ = conversing;
    else if (phase_ == conversing)
      Converse(op, c);
  }

  bool Close(const console::Screen& s, const char* report) override {
    if (closed_) Fail("closed twice");
    closed_ = true;
    CheckCursor();
    Draw(s, true);
    console::TranscriptFinish(transcript_, *out_);
    Drain();
    report_ = report;
    return true;
  }

  bool TitleGotKey() const { return titleGotKey_; }
  std::size_t BytesRead() const { return next_; }
  int MarksAnswered() const { return marksAnswered_; }
  bool Closed() const { return closed_; }
  const std::string& Report() const { return report_; }
  int Replies() const { return replies_; }
  const std::string& LastReply() const { return reply_; }
  bool AfterFarewell() const { return phase_ == conversing && state_ == lineEnded; }
  bool Typing() const { return state_ == typing; }
  bool Conversing() const { return phase_ == conversing; }

 private:
  enum Phase { title, greeting, conversing };
  enum State { typing, lineEnded, blankLine, replying };

  // One turn's output: echo while typing; the typed line's break, a blank
  // line, the reply and its break.
  void Converse(console::Op op, unsigned char c) {
    using console::Op;
    if (op == Op::clear || op == Op::move) Fail("the conversation cleared or moved");
    switch (state_) {
      case typing:
        if (op == Op::lineBreak) state_ = lineEnded;
        if (op == Op::put && (c < ' ' || c > 'z')) Fail("the line editor echoed a code it refuses");
        break;
      case lineEnded:
        if (op != Op::lineBreak) Fail("no blank line after the typed line");
        state_ = blankLine;
        break;
      case blankLine:
        if (op != Op::put) Fail("the reply line is empty");
        reply_.assign(1, static_cast<char>(c));
        state_ = replying;
        break;
      case replying:
        if (op == Op::put) {
          reply_ += static_cast<char>(c);
        } else if (op == Op::lineBreak) {
          ++replies_;
          state_ = typing;
        } else {
          Fail("a reply that backs up or rings");
        }
        break;
    }
  }

  void CheckCursor() const {
    const console::Screen& s = console::TheScreen();
    if (s.row < 0 || s.row >= console::screenRows || s.col < 0 || s.col >= console::screenCols)
      Fail("the screen's cursor left the screen");
  }

  // Brings the terminal view up to date as the terminal device does, checks
  // the bytes, and that the view now agrees with the screen.
  void Draw(const console::Screen& s, bool atExit) {
    console::ShowView(s, view_, *termOut_);
    const std::string bytes(reinterpret_cast<const char*>(termOut_->bytes), termOut_->size);
    termOut_->size = 0;
    FailOn(testkit::TerminalProblem(bytes, view_.utf8));
    const int rows = std::min(view_.rows, console::screenRows);
    const int cols = std::min(view_.cols, console::screenCols);
    if (s.row < view_.top || s.row >= view_.top + rows) Fail("the cursor's row is not in view");
    for (int r = 0; r < rows; ++r)
      if (std::memcmp(view_.shown[r], s.cells[view_.top + r], static_cast<std::size_t>(cols)) != 0)
        Fail("the terminal does not show what the screen holds");
    if (atExit) {
      console::ExitView(s, view_, *termOut_);  // shown already: only the exit
      const std::string tail(reinterpret_cast<const char*>(termOut_->bytes), termOut_->size);
      termOut_->size = 0;
      FailOn(testkit::TerminalProblem(tail, view_.utf8));
    }
  }

  void Drain() {
    if (out_->size == 0) return;
    const std::string chunk(reinterpret_cast<const char*>(out_->bytes), out_->size);
    out_->size = 0;
    FailOn(testkit::TranscriptProblem(chunk, false));
  }

  std::string bytes_;
  std::size_t next_ = 0;
  long titleWaitMs_;
  bool stopAtEnd_;
  DrawWhen drawWhen_;
  bool endKey_;
  bool connection_;
  int marksAnswered_ = 0;
  long now_ = 0;
  long waits_ = 0;
  bool toldEnd_ = false;
  bool closed_ = false;
  bool titleGotKey_ = false;
  Phase phase_ = title;
  State state_ = typing;
  int greetingBreaks_ = 0;
  int replies_ = 0;
  long opsSinceKey_ = 0;
  std::string reply_;
  std::string report_;
  console::Transcript transcript_;
  console::TermView view_;
  console::OutBuf* out_;
  console::OutBuf* termOut_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  const long titleWaitMs = next();
  const std::uint8_t flags = next();
  const bool stopAtEnd = (flags & 1) != 0;
  constexpr int sizes[4][2] = {{25, 80}, {24, 80}, {40, 132}, {10, 40}};
  const int* termSize = sizes[(flags >> 1) & 3];
  const bool utf8 = (flags & 8) != 0;
  const auto drawWhen = static_cast<FuzzDevice::DrawWhen>((flags >> 4) & 3);
  const bool endKey = (flags & 0x40) != 0;
  const bool connection = (flags & 0x80) != 0;
  const std::size_t commandLength = next();
  std::string commandLine;
  for (std::size_t i = 0; i < commandLength && at < size; ++i)
    commandLine += static_cast<char>(next());
  commandLine = commandLine.c_str();  // a NUL ends it, as in argv

  // The terminal's bytes as keys, the decoder's unfinished sequence resolved
  // at the end as the end of input does; a stop signal ends the program at
  // once, and a lone Escape still waiting for the rest of a sequence is lost
  // with it.
  // On a connection, the bytes pass through the telnet side first.
  const std::string bytes(reinterpret_cast<const char*>(data) + at, size - at);
  std::vector<int> keys;
  std::vector<int> marksBefore;  // timing marks in the bytes before each one
  console::KeyDecoder decoder;
  console::TelnetState telnet;
  unsigned char answer[console::telnetAnswerMax];
  console::StartTelnet(telnet, connection ? console::TelnetUse::answer : console::TelnetUse::none,
                       answer);
  int out[console::maxDecoded];
  int marks = 0;
  for (; at < size; ++at) {
    marksBefore.push_back(marks);
    int byte = data[at];
    if (connection) {
      int answered;
      byte = console::TelnetByte(telnet, data[at], answer, answered);
      marks += answered / 3;
      if (byte < 0) continue;
    }
    const int n = console::DecodeByte(decoder, static_cast<unsigned char>(byte), out);
    keys.insert(keys.end(), out, out + n);
  }
  marksBefore.push_back(marks);
  if (!stopAtEnd) {
    const int n = console::DecodeTimeout(decoder, out);
    keys.insert(keys.end(), out, out + n);
  }

  // The type-ahead as the console fills it: leading blanks removed, at most
  // 127 codes and the Enter.
  std::vector<unsigned char> typeAhead;
  const char* text = commandLine.c_str();
  while (*text == ' ') ++text;
  if (*text != '\0') {
    unsigned char codes[console::typeAheadCapacity];
    const int count = console::DecodeText(text, codes, console::typeAheadCapacity - 1);
    typeAhead.assign(codes, codes + count);
    typeAhead.push_back('\r');
  }

  FuzzDevice device(bytes, titleWaitMs, stopAtEnd, termSize[0], termSize[1], utf8, drawWhen, endKey,
                    connection);
  const int status = app::RunProgram(device, commandLine.c_str());
  if (device.MarksAnswered() != marksBefore[device.BytesRead()])
    Fail("not one answer for every timing mark read");
  const Outcome expected = Model(typeAhead, keys, endKey).Run(device.TitleGotKey());

  if (!device.Closed()) Fail("ended without closing the device");
  if (status != 1 && status != 2) Fail("an exit status other than 1 or 2");
  if (status != expected.status) Fail("the exit status is not the one the keys call for");
  const std::string report = status == 2 ? "\n===>  HALT called\n" : "\n===>  warning\n";
  if (device.Report() != report) Fail("the halt report does not match the status");
  if (!expected.named) {
    if (device.Conversing()) Fail("the conversation began without a name");
    return 0;
  }
  const std::string name(reinterpret_cast<const char*>(conversation::patientName.chars),
                         textutil::Length(conversation::patientName));
  if (name != expected.name) Fail("the name is not the one typed");
  if (!device.Conversing()) Fail("the greeting did not finish");
  if (status == 2) {
    if (!device.AfterFarewell()) Fail("the farewell is not one line and a blank line");
    if (device.LastReply().rfind("Okay, " + name + ".", 0) != 0) Fail("the farewell is not said");
    if (device.Replies() - 1 != expected.turns) Fail("not one reply line for every line typed");
  } else {
    if (!device.Typing()) Fail("interrupted in the middle of a reply");
    if (device.Replies() != expected.turns) Fail("not one reply line for every line typed");
  }
  return 0;
}
