// The seam between the console and whatever shows the screen and supplies
// keys: the real terminal, the plain transcript, or the in-memory device the
// tests use.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace console {

// ReadKey's answers besides a key (a key is 0..255, or extendedKey | scan).
inline constexpr int keyNone = -1;       // the wait timed out
inline constexpr int keyEnd = -2;        // input is over, or the display is gone
inline constexpr int keyInterrupt = -3;  // a signal asked the program to stop

// The screen operations a device is told of, as they happen.
enum class Op : std::uint8_t {
  put,        // a character was written (c)
  lineBreak,  // carriage return and line feed
  back,       // the cursor moved one column left (or stayed at column 1)
  bell,
  clear,  // every cell blanked; the cursor stayed
  move,   // the cursor was placed at row, col (0-based)
};

class Device {
 public:
  virtual ~Device() = default;

  // Waits up to timeoutMs (negative: for ever) for the next key. Before it has
  // to wait it brings the display up to date with the screen.
  virtual int ReadKey(int timeoutMs) = 0;

  // Told after each operation has been applied to the screen.
  virtual void Note(Op op, unsigned char c, int row, int col) = 0;

  // Shows the screen one last time, restores the terminal, and writes the
  // halt report (which starts and ends with a line break). Called once.
  virtual void Close(const char* report) = 0;
};

}  // namespace console
