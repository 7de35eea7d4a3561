// Key codes, in one place: the codes the program itself gives meaning to, and
// the extended keys a PC keyboard reports as 0 followed by a scan code.
#pragma once

namespace console {

// --- Codes the program acts on ---
inline constexpr unsigned char EndOfLine = 0x1E;  // what GetKey delivers for Enter
inline constexpr unsigned char Backspace = 0x08;
inline constexpr unsigned char BellCode = 0x07;
inline constexpr unsigned char Delete = 0x7F;
inline constexpr unsigned char Escape = 0x1B;
inline constexpr unsigned char CtrlC = 0x03;
inline constexpr unsigned char CtrlD = 0x04;           // the end key, on a device that has one
inline constexpr unsigned char CarriageReturn = 0x0D;  // the Enter key, as the keyboard gives it

// --- Extended keys ---

// A key as the key decoder gives it: a code 0..255, or extendedKey | scan code
// for the keys a PC reports as 0 followed by a scan code. Real codes keep their
// byte values, so an extended key can never be mistaken for one.
inline constexpr int extendedKey = 0x100;

constexpr int Extended(int scanCode) {
  return extendedKey | scanCode;
}

// PC scan codes of the extended keys.
namespace scan {
inline constexpr int up = 0x48, down = 0x50, left = 0x4B, right = 0x4D;
inline constexpr int home = 0x47, end = 0x4F, pageUp = 0x49, pageDown = 0x51;
inline constexpr int insert = 0x52, del = 0x53;
inline constexpr int f1 = 0x3B, f10 = 0x44, f11 = 0x85, f12 = 0x86;
}  // namespace scan

}  // namespace console
