// The devices of the real program, and the only code that makes system
// calls: keys from standard input (in raw mode when it is a terminal); the
// screen drawn on standard output when that is a terminal (TERM set and not
// "dumb": console/posix/terminaldevice.h), else written as a plain transcript
// (console/posix/transcriptdevice.h). What the two share is
// console/posix/streamdevice.h; the terminal's modes and the signals are
// console/posix/posixterm.h.
#pragma once

#include <cstdint>

#include "console/core/device.h"

namespace console {

struct PosixOptions {
  int inputFd = 0;
  int outputFd = 1;
  bool rawInput = false;    // input is a terminal: put it in raw mode
  bool drawScreen = false;  // output is a terminal: draw the screen on it
  bool utf8 = false;        // the locale's character set is UTF-8
  // Keys come from a person (a terminal, a socket), so their timing counts;
  // not from a file or a pipe, whose bytes replay the same every time.
  bool interactive = true;
  // The full-screen terminal's own keys: Ctrl-Z suspends, Ctrl-L redraws,
  // Ctrl-D is the end key (on a line that holds nothing it ends the input).
  bool unixKeys = false;
  int saveFd = -1;     // where the plain transcript is also written, or -1
  int explainFd = -1;  // where the accounts of the doctor's choices are written, or -1
  // Output that takes nothing for this long is given up (negative: never):
  // the consultation's idle timeout, so that a reader that stops reading
  // holds the program no longer than one that stops typing.
  long idleTimeoutMs = -1;
  // Standard input is a network connection (a socket): telnet is taken out of
  // it and the timing mark answered; with --telnet character at a time is
  // offered too (console/core/telnet.h).
  TelnetUse telnet = TelnetUse::none;
};

// Makes sure descriptors 0 to 2 are open (a closed one is opened on
// /dev/null), so that nothing the program opens later takes their place.
// Call first.
void KeepStandardDescriptors();

// Why a file to save the consultation in is refused, when it could be opened.
enum class SaveRefusal : std::uint8_t {
  none,
  notYours,      // a regular file that belongs to another user
  openToOthers,  // a regular file that other users may read or write
  noReader,      // a FIFO that nothing reads from
};

// Opens path to append the saved consultation to: created readable and
// writable by the user alone, never truncated, and never waited on (a FIFO
// without a reader is refused at once). What a patient says is theirs: an
// existing regular file must be the user's and no one else's. Returns the
// descriptor, or -1 with refusal set, or -1 with errno set.
int OpenSaveFile(const char* path, SaveRefusal& refusal);

// What the process's standard input, standard output, TERM and locale call for.
PosixOptions DetectOptions();

// Sets up the terminal (raw mode, signal handlers: see console/posix/posixterm.h)
// and returns the device of the kind the options call for: the terminal
// device when drawScreen, else the transcript device. One per process. Its Close gives the terminal
// back as it was found, and says on standard error what could not be written; the signal handlers
// stay, since the process ends after it.
Device& OpenPosixDevice(const PosixOptions& options);

}  // namespace console
