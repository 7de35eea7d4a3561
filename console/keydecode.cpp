#include "console/keydecode.h"

#include "console/cp437.h"

namespace console {
namespace {

enum Mode : std::uint8_t {
  ground,
  escape,     // ESC seen
  csi,        // ESC [
  csiLinux,   // ESC [ [
  ss3,        // ESC O
  oscString,  // ESC ] ... ended by BEL or ESC backslash
  ctlString,  // ESC P, X, ^ or _ ... ended by ESC backslash
  stringEsc,  // ESC inside a string
  utf8,       // inside a multi-byte character
};

constexpr std::uint16_t paramLimit = 1000;

int Emit(int out[], int n, int key) {
  out[n] = key;
  return n + 1;
}

int Extended(int scanCode) {
  return extendedKey | scanCode;
}

// The key for a CSI "n ~" sequence, or -1.
int TildeKey(std::uint16_t n) {
  switch (n) {
    case 1:
    case 7:
      return Extended(scan::home);
    case 2:
      return Extended(scan::insert);
    case 3:
      return Extended(scan::del);
    case 4:
    case 8:
      return Extended(scan::end);
    case 5:
      return Extended(scan::pageUp);
    case 6:
      return Extended(scan::pageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Extended(scan::f1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Extended(scan::f1 + 5 + (n - 17));
    case 23:
      return Extended(scan::f11);
    case 24:
      return Extended(scan::f12);
    default:
      return -1;
  }
}

// The key for a CSI or SS3 final letter, or -1.
int LetterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return Extended(scan::up);
    case 'B':
      return Extended(scan::down);
    case 'C':
      return Extended(scan::right);
    case 'D':
      return Extended(scan::left);
    case 'H':
      return Extended(scan::home);
    case 'F':
      return Extended(scan::end);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Extended(scan::f1 + (final - 'P'));
    default:
      return -1;
  }
}

void StartSequence(KeyDecoder& d, Mode mode) {
  d.mode = mode;
  d.param = 0;
  d.pastFirstParam = false;
  d.paramOverflow = false;
}

int Ground(KeyDecoder& d, unsigned char b, int out[], int n) {
  const bool afterCr = d.afterCr;
  d.afterCr = false;
  if (b == 0x1B) {
    StartSequence(d, escape);
    return n;
  }
  if (b == '\r') {
    d.afterCr = true;
    return Emit(out, n, 0x0D);
  }
  if (b == '\n') return afterCr ? n : Emit(out, n, 0x0D);
  if (b == 0x7F || b == 0x08) return Emit(out, n, 0x08);
  if (b == 0x00) return n;
  if (b < 0x80) return Emit(out, n, b);
  // The lead byte of a UTF-8 character; anything else above 0x7F is dropped.
  if (b >= 0xC2 && b <= 0xDF) {
    d.mode = utf8, d.utf8Left = 1, d.codePoint = b & 0x1Fu, d.utf8Min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.mode = utf8, d.utf8Left = 2, d.codePoint = b & 0x0Fu, d.utf8Min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.mode = utf8, d.utf8Left = 3, d.codePoint = b & 0x07u, d.utf8Min = 0x10000;
  }
  return n;
}

int Step(KeyDecoder& d, unsigned char b, int out[], int n);

// A byte that cannot continue the current sequence: the sequence is dropped and
// the byte starts afresh, so a control key (Enter, Ctrl-C) is never lost in it.
int Abort(KeyDecoder& d, unsigned char b, int out[], int n) {
  d.mode = ground;
  return b < 0x20 || b == 0x7F ? Step(d, b, out, n) : n;
}

int Step(KeyDecoder& d, unsigned char b, int out[], int n) {
  switch (d.mode) {
    case ground:
      return Ground(d, b, out, n);

    case escape:
      switch (b) {
        case '[':
          StartSequence(d, csi);
          return n;
        case 'O':
          StartSequence(d, ss3);
          return n;
        case ']':
          StartSequence(d, oscString);
          return n;
        case 'P':
        case 'X':
        case '^':
        case '_':
          StartSequence(d, ctlString);
          return n;
        default:
          // Escape on its own, then this byte as a key of its own (ESC ESC
          // leaves the second one pending).
          d.mode = ground;
          return Ground(d, b, out, Emit(out, n, 0x1B));
      }

    case csi:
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
      if (b >= 0x40 && b <= 0x7E) {
        d.mode = ground;
        if (b == '[' && d.param == 0 && !d.pastFirstParam && !d.paramOverflow) {
          d.mode = csiLinux;
          return n;
        }
        if (d.paramOverflow) return n;
        const int key = b == '~' ? TildeKey(d.param) : LetterKey(b);
        return key < 0 ? n : Emit(out, n, key);
      }
      return Abort(d, b, out, n);

    case csiLinux:
      if (b >= 'A' && b <= 'E') {
        d.mode = ground;
        return Emit(out, n, Extended(scan::f1 + (b - 'A')));
      }
      if (b >= 0x40 && b <= 0x7E) {
        d.mode = ground;
        return n;
      }
      return Abort(d, b, out, n);

    case ss3:
      if ((b >= '0' && b <= '9') || b == ';') return n;  // modifiers
      if (b >= 0x40 && b <= 0x7E) {
        d.mode = ground;
        if (b == 'M') return Emit(out, n, 0x0D);
        const int key = LetterKey(b);
        return key < 0 ? n : Emit(out, n, key);
      }
      return Abort(d, b, out, n);

    case oscString:
      if (b == 0x07) {
        d.mode = ground;
        return n;
      }
      [[fallthrough]];
    case ctlString:
      if (b == 0x1B)
        d.mode = stringEsc;
      else if (b == 0x18 || b == 0x1A)
        d.mode = ground;  // CAN and SUB cancel
      return n;

    case stringEsc:
      d.mode = ground;
      if (b == '\\') return n;   // the string terminator
      StartSequence(d, escape);  // a new sequence begins at this ESC
      return Step(d, b, out, n);

    case utf8:
      if ((b & 0xC0) != 0x80) {  // a broken character is dropped; this byte starts afresh
        d.mode = ground;
        return Ground(d, b, out, n);
      }
      d.codePoint = (d.codePoint << 6) | (b & 0x3Fu);
      if (--d.utf8Left > 0) return n;
      d.mode = ground;
      if (d.codePoint < d.utf8Min) return n;  // overlong form
      if (const unsigned char code = Cp437FromUnicode(d.codePoint)) return Emit(out, n, code);
      return n;
  }
  d.mode = ground;
  return n;
}

}  // namespace

int DecodeByte(KeyDecoder& d, unsigned char byte, int out[maxDecoded]) {
  return Step(d, byte, out, 0);
}

bool DecodePending(const KeyDecoder& d) {
  return d.mode != ground;
}

int DecodeTimeout(KeyDecoder& d, int out[maxDecoded]) {
  const bool loneEscape = d.mode == escape;
  d.mode = ground;
  return loneEscape ? Emit(out, 0, 0x1B) : 0;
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
