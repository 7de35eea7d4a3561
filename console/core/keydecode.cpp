#include "console/core/keydecode.h"

#include <cstddef>

#include "console/core/cp437.h"
#include "console/core/telnet.h"

namespace console {
namespace {

using enum DecodeMode;

constexpr std::uint16_t paramLimit = 1000;

int Emit(int out[], int n, int key) {
  out[n] = key;
  return n + 1;
}

// The key a table gives for a CSI number or a final letter, or -1.
int NumberKeyFor(std::uint16_t number) {
  for (const NumberKey& row : numberKeys)
    if (row.number == number) return row.key;
  return -1;
}

template <std::size_t size>
int LetterKeyFor(const LetterKey (&table)[size], unsigned char letter) {
  for (const LetterKey& row : table)
    if (row.letter == letter) return row.key;
  return -1;
}

void Start(KeyDecoder& d, DecodeMode mode) {
  d.mode = mode;
  d.param = 0;
  d.pastFirstParam = false;
  d.paramOverflow = false;
  d.held = 0;
}

bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

bool IsControl(unsigned char b) {
  return b < 0x20 || b == 0x7F;
}

int Step(KeyDecoder& d, unsigned char b, int out[], int n);

// A byte that cannot continue the current sequence: the sequence is dropped
// and a control byte starts afresh, so a control key (Enter, Ctrl-C) is never
// lost in it.
int Abort(KeyDecoder& d, unsigned char b, int out[], int n) {
  d.mode = ground;
  return IsControl(b) ? Step(d, b, out, n) : n;
}

int Ground(KeyDecoder& d, unsigned char b, int out[], int n) {
  const bool afterCr = d.afterCr;
  d.afterCr = false;
  if (b == Escape) {
    Start(d, escape);
    return n;
  }
  if (b == '\r') {
    d.afterCr = true;
    return Emit(out, n, CarriageReturn);
  }
  if (b == '\n') return afterCr ? n : Emit(out, n, CarriageReturn);
  if (b == Delete || b == Backspace) return Emit(out, n, Backspace);
  if (b == 0x00) return n;
  if (b < 0x80) return Emit(out, n, b);
  if (b == telnet::iac) {  // no UTF-8 byte: a telnet client's negotiation
    Start(d, telnetCommand);
    d.telnet = TelnetState{};  // TelnetUse::none
    return Step(d, b, out, n);
  }
  // The lead byte of a UTF-8 character; anything else above 0x7F is dropped.
  if (Utf8Begin(d.character, b)) d.mode = utf8;
  return n;
}

int AfterEscape(KeyDecoder& d, unsigned char b, int out[], int n) {
  switch (b) {
    case '[':
      Start(d, csi);
      return n;
    case 'O':
      Start(d, ss3);
      return n;
    case ']':
      Start(d, oscString);
      return n;
    case 'P':
    case 'X':
    case '^':
    case '_':
      Start(d, ctlString);
      return n;
    default:
      // Escape on its own, then this byte as a key of its own (ESC ESC leaves
      // the second one pending).
      d.mode = ground;
      return Ground(d, b, out, Emit(out, n, Escape));
  }
}

int InCsi(KeyDecoder& d, unsigned char b, int out[], int n) {
  if (b >= '0' && b <= '9') {
    if (!d.pastFirstParam) {  // only the first parameter names the key
      d.param = static_cast<std::uint16_t>(d.param * 10 + (b - '0'));
      if (d.param >= paramLimit) d.paramOverflow = true, d.param = 0;
    }
    return n;
  }
  if (b == ';' || b == ':') {
    d.pastFirstParam = true;
    return n;
  }
  if (b >= 0x20 && b <= 0x3F) {  // private markers and intermediates:
    d.paramOverflow = true;      // no key of ours carries them
    return n;
  }
  if (!IsFinal(b)) return Abort(d, b, out, n);
  d.mode = ground;
  if (b == '[' && d.param == 0 && !d.pastFirstParam && !d.paramOverflow) {
    d.mode = csiLinux;
    return n;
  }
  if (d.paramOverflow) return n;
  const int key = b == '~' ? NumberKeyFor(d.param) : LetterKeyFor(letterKeys, b);
  return key < 0 ? n : Emit(out, n, key);
}

int InCsiLinux(KeyDecoder& d, unsigned char b, int out[], int n) {
  if (!IsFinal(b)) return Abort(d, b, out, n);
  d.mode = ground;
  const int key = LetterKeyFor(linuxKeys, b);
  return key < 0 ? n : Emit(out, n, key);
}

int InSs3(KeyDecoder& d, unsigned char b, int out[], int n) {
  if ((b >= '0' && b <= '9') || b == ';') return n;  // modifiers
  if (!IsFinal(b)) return Abort(d, b, out, n);
  d.mode = ground;
  if (b == 'M') return Emit(out, n, CarriageReturn);  // the keypad's Enter
  const int key = LetterKeyFor(letterKeys, b);
  return key < 0 ? n : Emit(out, n, key);
}

int InString(KeyDecoder& d, unsigned char b, int out[], int n) {
  if (b == BellCode && d.mode == oscString) {
    d.mode = ground;
    return n;
  }
  if (b == '\r' || b == '\n') return Abort(d, b, out, n);  // nobody's string runs past a line
  if (b == Escape) {
    d.mode = stringEsc;
  } else if (b == 0x18 || b == 0x1A) {
    d.mode = ground;  // CAN and SUB cancel
  } else if (++d.held >= stringLimit) {
    d.mode = ground;  // too long to be a terminal's: what follows is typed
  }
  return n;
}

int InStringEscape(KeyDecoder& d, unsigned char b, int out[], int n) {
  d.mode = ground;
  if (b == '\\') return n;  // the string terminator
  Start(d, escape);         // a new sequence begins at this ESC
  return Step(d, b, out, n);
}

int InUtf8(KeyDecoder& d, unsigned char b, int out[], int n) {
  const Utf8Step step = Utf8Next(d.character, b);
  if (step == Utf8Step::more) return n;
  d.mode = ground;
  switch (step) {
    case Utf8Step::broken:  // the broken character is dropped; this byte starts afresh
      return Ground(d, b, out, n);
    case Utf8Step::done:
      if (const unsigned char code = Cp437FromUnicode(d.character.codePoint))
        return Emit(out, n, code);
      return n;
    case Utf8Step::more:
    case Utf8Step::invalid:
      break;
  }
  return n;
}

// The telnet side's own parse, as for no connection: the command is
// swallowed whole and nothing answered or honoured; a byte it gives back as
// data (IAC and no command) is typed.
int InTelnet(KeyDecoder& d, unsigned char b, int out[], int n) {
  unsigned char unanswered[telnetAnswerMax];
  int answerSize;
  const int data = TelnetByte(d.telnet, b, unanswered, answerSize);
  if (d.telnet.mode == TelnetMode::data) d.mode = ground;
  return data < 0 ? n : Step(d, static_cast<unsigned char>(data), out, n);
}

// The step for the mode the decoder is in.
int Step(KeyDecoder& d, unsigned char b, int out[], int n) {
  switch (d.mode) {
    case ground:
      return Ground(d, b, out, n);
    case escape:
      return AfterEscape(d, b, out, n);
    case csi:
      return InCsi(d, b, out, n);
    case csiLinux:
      return InCsiLinux(d, b, out, n);
    case ss3:
      return InSs3(d, b, out, n);
    case oscString:
    case ctlString:
      return InString(d, b, out, n);
    case stringEsc:
      return InStringEscape(d, b, out, n);
    case utf8:
      return InUtf8(d, b, out, n);
    case telnetCommand:
      return InTelnet(d, b, out, n);
  }
  return n;
}

}  // namespace

int DecodeByte(KeyDecoder& d, unsigned char byte, int out[maxDecoded]) {
  return Step(d, byte, out, 0);
}

bool DecodePending(const KeyDecoder& d) {
  return d.mode != ground;
}

bool DecodeTimed(const KeyDecoder& d) {
  switch (d.mode) {
    case escape:
    case csi:
    case csiLinux:
    case ss3:
    case oscString:
    case ctlString:
    case stringEsc:
      return true;
    case ground:
    case utf8:
    case telnetCommand:
      return false;
  }
  return false;
}

int DecodeTimeout(KeyDecoder& d, int out[maxDecoded]) {
  const bool loneEscape = d.mode == escape;
  d.mode = ground;
  return loneEscape ? Emit(out, 0, Escape) : 0;
}

int DecodeText(const char* text, unsigned char* codes, int capacity) {
  int count = 0;
  KeyDecoder d;
  for (const char* p = text; *p != '\0' && count < capacity; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      d.mode = ground;  // drops a broken character before it
      codes[count++] = b;
      continue;
    }
    int out[maxDecoded];
    if (Step(d, b, out, 0) == 1) codes[count++] = static_cast<unsigned char>(out[0]);
  }
  return count;
}

}  // namespace console
