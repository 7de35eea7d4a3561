/*
 * Keeps an in-memory screen in step with a device and supplies the program's keys. Output changes
 * the screen first and then notes the operation to the device with the resulting cursor position.
 * GetKey draws on a pending scan code, then the type-ahead, then the device, while PollKey goes
 * straight to the device. StartConsole must come before the rest, since the device pointer starts
 * out null.
 */
#include "console/console.h"

#include "console/keydecode.h"

namespace console {
namespace {

Device* device = nullptr;
Screen screen;

unsigned char typeAhead[typeAheadCapacity];
int typeAheadSize = 0;
int typeAheadNext = 0;

// The scan code of an extended key, due as the next GetKey code (-1: none).
int pendingScan = -1;

void Note(Op op, unsigned char c = 0) {
  device->Note(op, c, screen.row, screen.col);
}

// Delete is expanded into backspace, blank, backspace, so the device sees three basic operations
// and no delete of its own.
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
      ++screen.bells;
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

// Leaves by exception, so the callers' stack unwinds and nothing after the call runs.
[[noreturn]] void End(const char* report, int status) {
  device->Close(report);
  throw Halted{status};
}

// A key from the device; the end of input and stop signals end the program.
int ReadDeviceKey(int timeoutMs) {
  const int key = device->ReadKey(timeoutMs);
  if (key == keyEnd || key == keyInterrupt) Interrupt();
  return key;
}

}  // namespace

void StartConsole(Device& d, const char* commandLine) {
  device = &d;
  ResetScreen(screen);
  pendingScan = -1;
  typeAheadSize = typeAheadNext = 0;
  while (*commandLine == ' ') ++commandLine;
  if (*commandLine == '\0') return;
  // The limit of one less than the capacity keeps a slot free for the Enter added below.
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
  // Positions are 1-based here and 0-based in the screen: (1, 1) is stored as (0, 0).
  if (row < 1 || row > screenRows || col < 1 || col > screenCols) return;
  screen.row = static_cast<int>(row) - 1;
  screen.col = static_cast<int>(col) - 1;
  Note(Op::move);
}

unsigned char GetKey() {
  int code;
  if (pendingScan >= 0) {
    code = pendingScan;
    pendingScan = -1;
  } else if (typeAheadNext < typeAheadSize) {
    code = typeAhead[typeAheadNext++];
  } else {
    const int key = ReadDeviceKey(-1);
    if (key & extendedKey) {
      // An extended key takes two calls: this one returns 0, the next returns the scan code kept
      // here.
      pendingScan = key & 0xFF;
      code = 0;
    } else {
      code = key;
    }
  }
  if (code == '\r') return EndOfLine;
  // Applies to type-ahead codes as well as to keys from the device.
  if (code == CtrlC) Interrupt();
  return static_cast<unsigned char>(code);
}

void GetWord(textutil::Text80& t) {
  auto next = [] {
    const unsigned char c = GetKey();
    // Backspace is below the blank and would end the word; as Delete it stays in the loop and
    // erases.
    return c == Backspace ? Delete : c;
  };
  textutil::Text80 word;
  std::uint16_t length = 0;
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
      // A full word has no slot left for the closing zero.
      if (length < textutil::textCapacity) word[length] = 0;
      PutCode(c);
    }
    c = next();
  }
  // Assigned only at the end, so t is untouched if an interrupt throws midway.
  t = word;
}

unsigned char PollKey() {
  const int key = ReadDeviceKey(pollTickMs);
  if (key == keyNone) return 0;
  if (key & extendedKey) {
    const int scanCode = key & 0xFF;
    // Scan code 59 comes back as 187; 133 would not fit in a byte with 128 added, so it stays 133.
    return static_cast<unsigned char>(scanCode < 128 ? scanCode + 128 : scanCode);
  }
  return static_cast<unsigned char>(key);
}

void Halt() {
  End("\n===>  HALT called\n", 2);
}

void Interrupt() {
  End("\n===>  warning\n", 1);
}

}  // namespace console
