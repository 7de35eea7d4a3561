// The seam between the console and whatever shows the screen and supplies the
// keys: the terminal, the plain transcript, a web page, or the in-memory
// device of the tests.
//
// A device only moves bytes and draws, through the drawing part of its kind
// of output (the terminal view of console/core/render.h, the transcript of
// console/core/transcript.h). Everything else is the console's and is the
// same for every device: decoding the bytes into keys, the lone Escape's
// deadline, the title screen's poll ticks, the end key, the idle clock, a
// connection's telnet, and when to draw (Show comes before every read that
// would have to wait, and at no other time).
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/core/screen.h"
#include "console/core/telnet.h"

namespace console {

// The screen operations a device is told of, as they happen.
enum class Op : std::uint8_t {
  put,        // a character was written (c)
  lineBreak,  // carriage return and line feed
  back,       // the cursor moved one column left (or stayed at column 1)
  bell,
  clear,  // every cell blanked; the cursor stayed
  move,   // the cursor was placed (at s.row, s.col)
};

// How a wait for input ended.
enum class Input : std::uint8_t {
  bytes,    // count bytes were stored
  timeout,  // the deadline came first
  ended,    // the input is over (end of file, a hang-up), or the display is gone
  stopped,  // a stop was requested (a signal, the page's own stop)
  redraw,   // the display must be drawn anew (resized, resumed): Show follows
};

struct ReadResult {
  Input what;
  int count = 0;  // bytes stored (at least one), when what is Input::bytes
  long at = 0;    // when they arrived, on Now()'s clock, when what is Input::bytes
  // The program was stopped (a suspend, SIGSTOP) and runs again: the time
  // before this read returned is not idle time.
  bool resumed = false;
};

class Device {
 public:
  virtual ~Device() = default;

  // --- Input and the clock ---

  // Milliseconds on a monotonic clock; every deadline is on this clock.
  virtual long Now() = 0;

  // Waits until input bytes arrive, the deadline passes (negative: never),
  // the input ends or a stop is requested, whichever comes first, and stores
  // up to capacity of the bytes that have arrived, with the time they came. A
  // deadline at or before Now() only takes what is already there. Never
  // busy-waits: a device wakes only for input, a signal, or the deadline.
  // REQUIRES: capacity >= 1.
  virtual ReadResult Read(unsigned char* bytes, int capacity, long deadline) = 0;

  // True when the keys come from a person (a terminal, a socket, a page) and
  // their timing means something: the title screen counts the time waited,
  // and a lone ESC becomes the Escape key after escapeWaitMs. False for a file
  // or a pipe: the title takes its key at once and a sequence is never cut.
  virtual bool Interactive() const { return true; }

  // True when the device has the full-screen terminal's end key: Ctrl-D on a
  // line that holds nothing ends the input, and elsewhere in a line it is
  // dropped (see GetLineKey). False: Ctrl-D is a code like any other.
  virtual bool HasEndKey() const { return false; }

  // Whether the input is a network connection, where a telnet client may
  // speak telnet (see console/core/telnet.h). Not TelnetUse::none: the console
  // takes telnet out of the bytes before they are decoded and hands its
  // answers to Reply.
  virtual TelnetUse Telnet() const { return TelnetUse::none; }

  // --- Output ---

  // Told of every screen operation once s has applied it.
  virtual void Note(Op op, unsigned char c, const Screen& s) { (void)op, (void)c, (void)s; }

  // The program is about to wait for input: bring the display up to date
  // with s. Nothing needs drawing while s.changes is what it was at the last
  // draw (Show comes before every wait, whether or not anything was written).
  virtual void Show(const Screen& s) = 0;

  // Bytes of the telnet protocol for the other end: written at once, after
  // whatever output the device holds, to the connection alone (never to a
  // saved copy). Called only when Telnet() is not TelnetUse::none.
  virtual void Reply(const unsigned char* bytes, int count) { (void)bytes, (void)count; }

  // An account of how the program chose what it did (the title's seed, a
  // turn's reply): size bytes of UTF-8 text, whole lines, for whoever asked
  // for it (--explain, the page's panel). Never part of the screen or the
  // transcript. A device that keeps none ignores it.
  virtual void Explain(const char* text, std::size_t size) { (void)text, (void)size; }

  // Shows s one last time, gives back whatever the device took (the
  // terminal's modes), and writes the halt report, which starts and ends with
  // a line break. Called once. Returns false when something the device had to
  // write could not be written: the program then ends with a failure status.
  virtual bool Close(const Screen& s, const char* report) = 0;
};

}  // namespace console
