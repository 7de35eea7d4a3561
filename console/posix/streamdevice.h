// What the two devices of the real program share: the terminal device
// (console/posix/terminaldevice.h) and the transcript device
// (console/posix/transcriptdevice.h). Keys come from a descriptor (in raw
// mode when it is a terminal: console/posix/posixterm.h); waits are poll() on
// it and on the pipe the signal handlers write to, so nothing busy-waits;
// output goes to a descriptor and, with --save, to the saved copy, through
// writes that give up once a stop is requested; a suspend gives the terminals
// back and takes them again; Close says what could not be written. A device
// of either kind adds only how it draws.
#pragma once

#include <cstddef>

#include "console/core/device.h"
#include "console/posix/posixdevice.h"

namespace console {

class StreamDevice : public Device {
 public:
  // output names the output in what Close says when it cannot be written.
  StreamDevice(const PosixOptions& options, const char* output);

  long Now() override;
  bool Interactive() const override { return options_.interactive; }
  ReadResult Read(unsigned char* bytes, int capacity, long deadline) final;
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
  // be written. A failed write ends that output for good; once a stop has
  // been requested, what is still blocked after giveUpMs is given up.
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
  // (not a closed pipe, nor a terminal that hung up: the reader's doing) and
  // returns whether everything was.
  bool Finish();

 private:
  // One output: where it goes and the first error that stopped it.
  struct Sink {
    int fd = -1;
    int error = 0;  // errno of the write that failed; the sink is then dead
    const char* what = "";

    bool Live() const { return fd >= 0 && error == 0; }
  };

  void Write(Sink& sink, const unsigned char* bytes, std::size_t size);
  // When output that cannot be written is given up, or -1 for never.
  long OutputDeadline();
  void Resume();

  PosixOptions options_;
  Sink out_;
  Sink save_;
  Sink explain_;
  bool inputEnded_ = false;
  long giveUpAt_ = -1;  // after a stop request: when blocked output is given up
};

}  // namespace console
