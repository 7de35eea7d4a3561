#include "console/core/console.h"

#include <cassert>

#include "console/core/keydecode.h"

namespace console {
namespace {

Device* device = nullptr;
Screen screen;

unsigned char typeAhead[typeAheadCapacity];
int typeAheadSize = 0;
int typeAheadNext = 0;

// The scan code of an extended key, due as the next GetKey code (-1: none).
int pendingScan = -1;

// --- Keys from the device ---

constexpr int interruptStatus = 1;

// What NextKey answers besides a key.
constexpr int keyNone = -1;       // the deadline came first
constexpr int keyEnd = -2;        // the input is over, or the display is gone
constexpr int keyInterrupt = -3;  // a stop was requested

struct KeyInput {
  bool interactive = true;
  bool endKey = false;  // Ctrl-D from the device is the end key (Device::HasEndKey)
  KeyDecoder decoder;
  long heldUntil = 0;  // when the sequence the decoder holds is given up
  int queue[maxDecoded];
  int queued = 0;
  int queueNext = 0;
  unsigned char bytes[4096];
  int size = 0;
  int next = 0;
  long bytesAt = 0;  // when the bytes being decoded came
  bool ended = false;
  // Only a key restarts the idle clock: bytes that decode to none (a NUL,
  // telnet, a sequence not finished) do not, nor does a redraw.
  long idleMs = -1;    // how long with no key ends the program (negative: never)
  long lastKeyAt = 0;  // when the last key came (or the program started or resumed)
  TelnetState telnet;  // a connection's telnet side

  // PollKey's ticks: calls still to answer "none" for time already waited,
  // and the key that arrived at the end of that time.
  long ticksOwed = 0;
  int heldKey = keyNone;
};
KeyInput in;

// The earlier of two deadlines, either of which may be never (negative).
long Earliest(long a, long b) {
  return a < 0 ? b : b < 0 ? a : (a < b ? a : b);
}

// Queues what the sequence the decoder holds gives up (a lone Escape, say):
// keys typed when its bytes came.
void GiveUpHeld() {
  in.queued = DecodeTimeout(in.decoder, in.queue);
  in.queueNext = 0;
  if (in.queued > 0) in.lastKeyAt = in.bytesAt;
}

// What is already decoded: the next key of the queue, the buffered bytes
// decoded until one comes out, and at the end of the input what the sequence
// the decoder holds gives up. False when there is none.
bool TakeDecoded(int& key) {
  while (in.queued == 0 && in.next < in.size) {
    in.queued = DecodeNext(in.decoder, in.bytes[in.next++], in.queue);
    in.queueNext = 0;
    if (in.queued > 0) in.lastKeyAt = in.bytesAt;
  }
  if (in.queued == 0 && in.ended) GiveUpHeld();
  if (in.queued == 0) return false;
  key = in.queue[in.queueNext++];
  if (in.queueNext == in.queued) in.queued = 0;
  return true;
}

// The deadlines a wait has besides the caller's: the idle limit, and the rest
// of a sequence the decoder holds (only one begun with ESC, and only when the
// keys' timing means something).
struct Due {
  long until;     // the earliest of them and the caller's (negative: never)
  bool idleOver;  // the idle limit has passed: the program ends
  bool heldOver;  // the sequence held is to be given up
};

Due EarliestDeadline(long deadline, long now) {
  const long idleUntil = in.idleMs >= 0 ? in.lastKeyAt + in.idleMs : -1;
  const long heldUntil = in.interactive && DecodeTimed(in.decoder) ? in.heldUntil : -1;
  return {Earliest(Earliest(deadline, heldUntil), idleUntil), idleUntil >= 0 && now >= idleUntil,
          heldUntil >= 0 && now >= heldUntil};
}

// The wait: a probe read takes whatever has come already; only when nothing
// has, and the caller's deadline is still ahead, is the screen shown and the
// read made that waits, until `until`.
ReadResult Wait(long now, long deadline, long until) {
  const ReadResult probe = device->Read(in.bytes, sizeof in.bytes, now);
  if (probe.what != Input::timeout || (deadline >= 0 && now >= deadline)) return probe;
  device->Show(screen);
  return device->Read(in.bytes, sizeof in.bytes, until);
}

// Takes a connection's telnet out of the count bytes just read, in place, and
// hands the answers to the device as they come; returns the bytes left.
int TakeTelnet(int count) {
  unsigned char answers[128];
  int size = 0;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    int n;
    const int data = TelnetByte(in.telnet, in.bytes[i], answers + size, n);
    size += n;
    if (data >= 0) in.bytes[kept++] = static_cast<unsigned char>(data);
    if (size > static_cast<int>(sizeof answers) - telnetAnswerMax) {
      device->Reply(answers, size);
      size = 0;
    }
  }
  if (size > 0) device->Reply(answers, size);
  return kept;
}

// The next key, waiting for it until deadline (negative: for ever); keyNone
// when the deadline comes first.
int NextKey(long deadline) {
  for (;;) {
    int key;
    if (TakeDecoded(key)) return key;
    if (in.ended) return keyEnd;
    const long now = device->Now();
    const Due due = EarliestDeadline(deadline, now);
    if (due.idleOver) return keyInterrupt;
    if (due.heldOver) {
      GiveUpHeld();
      continue;
    }
    const ReadResult r = Wait(now, deadline, due.until);
    // Time stopped is not idle time: the idle clock starts again.
    if (r.resumed) in.lastKeyAt = device->Now();
    switch (r.what) {
      case Input::bytes:
        assert(r.count >= 1 && r.count <= static_cast<int>(sizeof in.bytes));
        in.size = in.telnet.use == TelnetUse::none ? r.count : TakeTelnet(r.count);
        in.next = 0;
        in.bytesAt = r.at;
        // The rest of a sequence may come escapeWaitMs after its last byte.
        if (in.size > 0) in.heldUntil = r.at + escapeWaitMs;
        break;
      case Input::ended:
        in.ended = true;
        break;
      case Input::stopped:
        return keyInterrupt;
      case Input::timeout:
        if (deadline >= 0 && now >= deadline) return keyNone;
        break;
      case Input::redraw:
        break;
    }
  }
}

// --- Output ---

void Note(Op op, unsigned char c = 0) {
  device->Note(op, c, screen);
}

void PutCode(unsigned char c) {
  if (c >= ' ' && c != Delete) {  // the common case: a character to show
    ScreenPut(screen, c);
    Note(Op::put, c);
    return;
  }
  switch (c) {
    case Backspace:
      ScreenBack(screen);
      Note(Op::back);
      break;
    case BellCode:
      ScreenBell(screen);
      Note(Op::bell);
      break;
    case Delete:
      PutCode(Backspace);
      PutCode(' ');
      PutCode(Backspace);
      break;
    case EndOfLine:
      PutLineBreak();
      break;
    default:
      ScreenPut(screen, c);
      Note(Op::put, c);
      break;
  }
}

// A consultation whose output could not be written ends as the interrupt
// does, whatever ended it: never reported as a success.
[[noreturn]] void End(const char* report, int status) {
  const bool written = device->Close(screen, report);
  throw Halted{written ? status : interruptStatus};
}

// A key from NextKey; the end of input and a stop request end the program.
int ExpectKey(int key) {
  if (key == keyEnd || key == keyInterrupt) Interrupt();
  return key;
}

// GetKey's code; endKey tells whether it is the device's end key.
unsigned char NextCode(bool& endKey) {
  endKey = false;
  int code;
  if (pendingScan >= 0) {
    code = pendingScan;
    pendingScan = -1;
  } else if (typeAheadNext < typeAheadSize) {
    code = typeAhead[typeAheadNext++];
  } else {
    const int key = ExpectKey(NextKey(-1));
    if (key & extendedKey) {
      pendingScan = key & 0xFF;
      code = 0;
    } else {
      code = key;
      endKey = in.endKey && key == CtrlD;
    }
  }
  if (code == '\r') return EndOfLine;
  if (code == CtrlC) Interrupt();
  return static_cast<unsigned char>(code);
}

// A key for the title screen, where no line holds anything: there the end key
// is the end of the input.
int PollNext(long deadline) {
  const int key = NextKey(deadline);
  return in.endKey && key == CtrlD ? keyEnd : key;
}

}  // namespace

void StartConsole(Device& d, const char* commandLine, long idleTimeoutMs) {
  device = &d;
  ResetScreen(screen);
  in = KeyInput{};
  in.interactive = d.Interactive();
  in.endKey = d.HasEndKey();
  in.idleMs = idleTimeoutMs;
  in.lastKeyAt = d.Now();
  unsigned char opening[telnetAnswerMax];
  if (const int n = StartTelnet(in.telnet, d.Telnet(), opening)) d.Reply(opening, n);
  pendingScan = -1;
  typeAheadSize = typeAheadNext = 0;
  while (*commandLine == ' ') ++commandLine;
  if (*commandLine == '\0') return;
  typeAheadSize = DecodeText(commandLine, typeAhead, typeAheadCapacity - 1);
  typeAhead[typeAheadSize++] = '\r';
}

const Screen& TheScreen() {
  return screen;
}

void PutText(const textutil::Text80& t) {
  PutText(t.chars, textutil::Length(t));
}

void PutText(const unsigned char* chars, std::uint16_t count) {
  for (std::uint16_t i = 0; i < count; ++i) PutCode(chars[i]);
}

void PutLineBreak() {
  ScreenLineBreak(screen);
  Note(Op::lineBreak);
}

void ClearScreen() {
  ScreenClear(screen);
  Note(Op::clear);
}

void SetCursor(unsigned row, unsigned col) {
  if (row < 1 || row > screenRows || col < 1 || col > screenCols) return;
  ScreenMove(screen, static_cast<int>(row) - 1, static_cast<int>(col) - 1);
  Note(Op::move);
}

unsigned char GetKey() {
  bool endKey;
  return NextCode(endKey);
}

unsigned char GetLineKey(std::uint16_t held) {
  for (;;) {
    bool endKey;
    const unsigned char c = NextCode(endKey);
    if (!endKey) return c;
    if (held == 0) Interrupt();
  }
}

void GetWord(textutil::Text80& t) {
  textutil::Text80 word;
  std::uint16_t length = 0;
  auto next = [&length] {
    const unsigned char c = GetLineKey(length);
    return c == Backspace ? Delete : c;
  };
  unsigned char c = next();
  while (c <= ' ' && c != Escape) c = next();
  while (c > ' ') {
    if (c == Delete) {
      if (length > 0) {
        word[--length] = 0;
        PutCode(Delete);
      }
    } else if (length < textutil::textCapacity) {
      word[length++] = c;
      if (length < textutil::textCapacity) word[length] = 0;
      PutCode(c);
    }
    c = next();
  }
  t = word;
}

unsigned char PollKey() {
  if (in.ticksOwed > 0) {
    --in.ticksOwed;
    return 0;
  }
  int key;
  if (in.heldKey != keyNone) {
    key = in.heldKey;
    in.heldKey = keyNone;
  } else if (!in.interactive) {
    key = PollNext(-1);
  } else {
    // One wait for up to pollBatch ticks; the ticks it took are answered
    // "none" first, then the key that ended it.
    const long start = device->Now();
    key = PollNext(start + pollBatch * pollTickMs);
    const long ticks = (device->Now() - start) / pollTickMs;
    if (ticks > 0 && key != keyEnd && key != keyInterrupt) {
      in.heldKey = key;
      in.ticksOwed = ticks - 1;
      return 0;
    }
  }
  ExpectKey(key);
  if (key == keyNone) return 0;
  if (key & extendedKey) {
    const int scanCode = key & 0xFF;
    return static_cast<unsigned char>(scanCode < 128 ? scanCode + 128 : scanCode);
  }
  return static_cast<unsigned char>(key);
}

void Halt() {
  End("\n===>  HALT called\n", 2);
}

void Interrupt() {
  End("\n===>  warning\n", interruptStatus);
}

}  // namespace console
