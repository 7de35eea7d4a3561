// What the two devices of the real program share: the terminal device
// (console/posix/terminaldevice.h) and the transcript device
// (console/posix/transcriptdevice.h). Keys come from a descriptor (in raw
// mode when it is a terminal: console/posix/posixterm.h); waits are poll() on
// it and on the pipe the signal handlers write to, so nothing busy-waits;
// output goes to a descriptor and, with --save, to the saved copy, through
// writes that give up when they make no progress for the idle time, or once
// a stop is requested (OutputDeadline); a suspend gives the terminals back
// and takes them again; Close says what could not be written. A device of
// either kind adds only how it draws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/core/device.h"
#include "console/posix/posixdevice.h"

namespace console {

class StreamDevice : public Device {
 public:
  // output names the output in what Close says when it cannot be written.
  StreamDevice(const PosixOptions& options, const char* output);

  long Now() override;
  bool Interactive() const override { return options_.interactive; }
  TelnetUse Telnet() const override { return options_.telnet; }
  ReadResult Read(unsigned char* bytes, int capacity, long deadline) final;
  void Reply(const unsigned char* bytes, int count) override;
  // Each account is written to the --explain file as it comes, whole.
  void Explain(const char* text, std::size_t size) final {
    Write(explain_, reinterpret_cast<const unsigned char*>(text), size);
  }

 protected:
  const PosixOptions& Options() const { return options_; }

  // --- What a kind of device adds (each does nothing unless overridden) ---

  // The process is about to stop (a suspend): leaves the display as the
  // shell should find it.
  virtual void BeforeStop() {}
  // The terminals are taken again after a stop, in the foreground: the
  // display may show anything.
  virtual void AfterResume() {}
  // The terminal was resized; true when the display must be drawn anew.
  virtual bool Resized() { return false; }
  // Takes out of the count bytes just read the keys the device acts on
  // itself, and returns how many are left for the program; redraw tells
  // whether the display must be drawn anew after them.
  virtual int TakeOwnKeys(unsigned char* bytes, int count, bool& redraw) {
    (void)bytes, (void)redraw;
    return count;
  }

  // --- Shared ---

  // Writes everything to the output, or to the saved copy: as much as can
  // be written. A failed write ends that output for good, and so does one
  // that has taken nothing for the idle time; once a stop has been
  // requested, what is still blocked after giveUpMs is given up.
  void WriteOutput(const unsigned char* bytes, std::size_t size);
  void WriteSaved(const unsigned char* bytes, std::size_t size);
  // Whether the saved copy is kept and can still be written.
  bool Saving() const { return save_.Live(); }

  // Suspended by a key or a signal: BeforeStop, the terminals given back as
  // they were found, the process stopped with sig; once it is continued, the
  // terminals taken again in the foreground and AfterResume. A stop the
  // kernel discards returns at once, to the same end.
  void Suspend(int sig);

  // The end of Close: says on standard error what could not be written
  // (not a closed pipe, a terminal that hung up, nor a reader that stopped
  // reading: the reader's doing) and returns whether everything was.
  bool Finish();

 private:
  // How an output is written so that no write outlasts its deadline: after
  // poll() says it takes bytes, a write that cannot block.
  enum class Writer : std::uint8_t {
    plain,     // a file or a device whose writes do not wait: write(2)
    pipe,      // a pipe or a FIFO: PIPE_BUF bytes go at once when it has room
    socket,    // send(2) with MSG_DONTWAIT: what fits goes at once
    terminal,  // a terminal, through a non-blocking description of the program's
               // own when it could be opened, else in small pieces
  };

  // One output: where it goes, how, and what stopped it.
  struct Sink {
    int fd = -1;
    Writer writer = Writer::plain;
    bool own = false;      // fd is a description this device opened for writing
    int error = 0;         // errno of the write that failed; the sink is then dead
    bool stalled = false;  // it took nothing for the idle time; dead too
    const char* what = "";

    bool Live() const { return fd >= 0 && error == 0 && !stalled; }
    bool Dead() const { return fd >= 0 && !Live(); }
  };

  void Open(Sink& sink, int fd, const char* what);
  void Write(Sink& sink, const unsigned char* bytes, std::size_t size);
  // Waits until sink takes bytes, or the output deadline for output that has
  // taken nothing since `since`; a continue after a stop (ContinueCount past
  // `continues`) moves `since` on. False when the deadline came first.
  bool AwaitOutput(const Sink& sink, long& since, unsigned& continues);
  // When output that has taken nothing since `since` is given up, or -1 for
  // never.
  long OutputDeadline(long since);
  ReadResult Wait(unsigned char* bytes, int capacity, long deadline);
  void Resume();

  PosixOptions options_;
  Sink out_;
  Sink save_;
  Sink explain_;
  bool inputEnded_ = false;
  bool resumed_ = false;  // stopped and continued since the last Read returned
  long giveUpAt_ = -1;    // after a stop request: when blocked output is given up
  // The output as a telnet connection carries it, a piece at a time (on a
  // port meant for telnet only: elsewhere these pages are never touched).
  unsigned char telnetText_[1024];
};

}  // namespace console
