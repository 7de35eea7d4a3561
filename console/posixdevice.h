// The device of the real program, and the only code that makes system calls:
// keys from standard input (in raw mode when it is a terminal), the screen
// drawn on standard output when that is a terminal (TERM set and not "dumb"),
// else written as a plain transcript. Waits are poll() on the input and on a
// pipe the signal handlers write to, so nothing busy-waits.
#pragma once

#include "console/device.h"

namespace console {

struct PosixOptions {
  int inputFd = 0;
  int outputFd = 1;
  bool rawInput = false;    // input is a terminal: put it in raw mode
  bool drawScreen = false;  // output is a terminal: draw the screen on it
  bool utf8 = false;        // the locale's character set is UTF-8
};

// What the process's standard input, standard output, TERM and locale call for.
PosixOptions DetectOptions();

// Sets up the terminal (raw mode, signal handlers) and returns the device.
// One per process. Its Close gives the terminal back as it was found; the
// signal handlers stay, since the process ends after it.
Device& OpenPosixDevice(const PosixOptions& options);

}  // namespace console
