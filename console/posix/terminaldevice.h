// The full-screen terminal: the screen drawn on standard output, a terminal
// (TERM set and not "dumb"), through the terminal view (console/core/render.h).
// With the keys from that terminal it has the terminal's own keys: Ctrl-Z
// suspends, Ctrl-L draws the whole screen again (both taken out of the bytes
// before they are decoded), and Ctrl-D is the end key (console::GetLineKey).
// With --save it also writes the plain transcript to the saved copy, line by
// line.
#pragma once

#include "console/core/outbuf.h"
#include "console/core/render.h"
#include "console/core/transcript.h"
#include "console/posix/streamdevice.h"

namespace console {

class TerminalDevice final : public StreamDevice {
 public:
  explicit TerminalDevice(const PosixOptions& options);

  bool HasEndKey() const override { return Options().unixKeys; }
  void Note(Op op, unsigned char c, const Screen& s) override;
  void Show(const Screen& s) override;
  bool Close(const Screen& s, const char* report) override;

 private:
  void BeforeStop() override;
  void AfterResume() override;
  bool Resized() override;
  int TakeOwnKeys(unsigned char* bytes, int count, bool& redraw) override;
  void Flush();
  void FlushSaved();

  TermView view_;
  Transcript saved_;                // the saved copy's transcript
  OutBuf buffer_;                   // bytes for the terminal
  OutBuf savedBytes_;               // bytes for the saved copy
  const Screen* screen_ = nullptr;  // the screen last shown, for a suspend
};

}  // namespace console
