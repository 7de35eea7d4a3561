// The plain transcript: for output that is not a full-screen terminal (a
// file, a pipe, TERM unset or "dumb"), the screen's operations written as
// lines of text through the transcript (console/core/transcript.h), each
// prompt out as far as the cursor before the program waits. With --save the
// saved copy gets exactly what the output gets, first.
#pragma once

#include "console/core/outbuf.h"
#include "console/core/transcript.h"
#include "console/posix/streamdevice.h"

namespace console {

class TranscriptDevice final : public StreamDevice {
 public:
  explicit TranscriptDevice(const PosixOptions& options);

  void Note(Op op, unsigned char c, const Screen& s) override;
  void Show(const Screen& s) override;
  void Reply(const unsigned char* bytes, int count) override;
  bool Close(const Screen& s, const char* report) override;

 private:
  void Flush();

  Transcript transcript_;
  OutBuf buffer_;  // bytes for the output and the saved copy
};

}  // namespace console
