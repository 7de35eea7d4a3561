// The console: screen and keyboard operations the rest of the program uses,
// and the halt that ends it. The screen is an 80x25 PC text screen kept in
// memory (console/core/screen.h); a Device shows it and supplies keys.
#pragma once

#include <cstdint>

#include "console/core/device.h"
#include "console/core/keys.h"
#include "console/core/screen.h"
#include "textutil/text/text80.h"

namespace console {

// The most codes the type-ahead buffer holds, the closing Enter included.
inline constexpr int typeAheadCapacity = 128;

// How long each PollKey stands for: it answers "none" when no key arrives
// within a tick. One real wait of the device covers up to pollBatch ticks
// (about 17 minutes), so that the title screen wakes for its key and for
// nothing else.
inline constexpr int pollTickMs = 1;
inline constexpr long pollBatch = 1L << 20;

// Thrown by Halt and by the interrupt once the halt report is written; the
// program's entry catches it and exits with status.
struct Halted {
  int status;
};

// --- Setting up ---

// Makes device the console's device, blanks the screen, and fills the
// type-ahead buffer from the command-line text: leading blanks removed, UTF-8
// turned into PC codes, cut to leave room for the Enter that follows it.
// A blank text leaves the buffer empty. With no key for idleTimeoutMs
// (negative: never) a wait for a key ends the program as a stop request does:
// bytes that decode to no key (a NUL, telnet, a sequence not finished) do not
// count, and the idle time starts again when the program is resumed after a
// stop. On a device whose input is a network connection it starts the
// connection's telnet side (console/core/telnet.h), whose opening it hands to
// the device.
void StartConsole(Device& device, const char* commandLine, long idleTimeoutMs = -1);

// The screen as it stands (for tests; devices are handed it).
const Screen& TheScreen();

// --- Output ---

// Writes the characters of t at the cursor. Backspace moves left without
// erasing (never past column 1), the bell rings and writes nothing, delete
// erases the character before the cursor, EndOfLine is a line break; every
// other code is written as a character.
void PutText(const textutil::Text80& t);

// The same for count characters from chars: part of a text, or a single one.
void PutText(const unsigned char* chars, std::uint16_t count);

// The cursor moves to column 1 of the next row, scrolling at the bottom.
void PutLineBreak();

// Blanks the whole screen; the cursor does not move.
void ClearScreen();

// Moves the cursor when 1 <= row <= 25 and 1 <= col <= 80; otherwise nothing.
void SetCursor(unsigned row, unsigned col);

// --- Input ---

// Waits for a key, type-ahead first. Enter comes as EndOfLine; an extended key
// as 0 and then its scan code. Ctrl-C, the end of input or a stop signal end
// the program with the "warning" report. No echo.
unsigned char GetKey();

// GetKey for a reader whose line holds `held` characters (the line editor's
// text, the word being collected). On a device with the end key
// (Device::HasEndKey) Ctrl-D from the device ends the program on a line that
// holds nothing, as the end of the input does, and is dropped on any other
// (the next key is read). Elsewhere, and from the type-ahead, it is GetKey.
unsigned char GetLineKey(std::uint16_t held);

// Reads one blank-delimited word with echo (backspace and delete erase, at
// most 80 characters kept); the code that ends it is consumed. Escape before
// any character gives the empty word. Keys come through GetLineKey.
void GetWord(textutil::Text80& t);

// A key if one arrives within pollTickMs, else 0. Bypasses the type-ahead and
// applies no translation (Enter is 0x0D, Ctrl-C is 3); an extended key comes
// as its scan code plus 128 where that fits in a byte, else its scan code. A
// stop signal or the end of input end the program with the "warning" report.
//
// Calls count as ticks of real time: a key that arrives k ticks into a wait
// is given by the (k+1)th call, the k calls before it answering 0, whether or
// not the device woke for each. A key already waiting is given at once. On a
// device that is not interactive PollKey waits for the key, untimed. On a
// device with the end key, Ctrl-D ends the program as the end of input does
// (the title screen has no line that could hold anything).
unsigned char PollKey();

// --- Ending ---

// Ends the program with the "HALT called" report and status 2.
[[noreturn]] void Halt();

// Ends the program with the "warning" report and status 1.
[[noreturn]] void Interrupt();

}  // namespace console
