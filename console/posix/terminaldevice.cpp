#include "console/posix/terminaldevice.h"

#include <signal.h>
#include <sys/ioctl.h>

#include "console/posix/posixterm.h"

namespace console {
namespace {

// The keys the full-screen terminal takes for its own, as the terminal's own
// line discipline would: they never reach the program as codes.
constexpr unsigned char ctrlL = 0x0C;  // redraw the whole screen
constexpr unsigned char ctrlZ = 0x1A;  // suspend

bool TerminalSize(int fd, int& rows, int& cols) {
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

}  // namespace

TerminalDevice::TerminalDevice(const PosixOptions& o) : StreamDevice(o, "the screen") {
  int rows = screenRows, cols = screenCols;
  TerminalSize(o.outputFd, rows, cols);
  StartView(view_, rows, cols, o.utf8);
  StartTranscript(saved_, o.utf8);
}

void TerminalDevice::Flush() {
  if (buffer_.size > 0) WriteOutput(buffer_.bytes, buffer_.size);
  buffer_.size = 0;
}

void TerminalDevice::FlushSaved() {
  if (savedBytes_.size > 0) WriteSaved(savedBytes_.bytes, savedBytes_.size);
  savedBytes_.size = 0;
}

void TerminalDevice::Note(Op op, unsigned char c, const Screen& s) {
  if (!Saving()) return;
  TranscriptNote(saved_, op, c, s.row, s.col, savedBytes_);
  FlushSaved();
}

void TerminalDevice::Show(const Screen& s) {
  screen_ = &s;
  ShowView(s, view_, buffer_);
  Flush();
}

// The terminal as it was found (the screen's scroll region and cursor too),
// the shell's prompt to come below the screen.
void TerminalDevice::BeforeStop() {
  if (screen_ == nullptr) return;
  ExitView(*screen_, view_, buffer_);
  Add(buffer_, "\r\n");
  Flush();
}

void TerminalDevice::AfterResume() {
  RedrawView(view_);
}

bool TerminalDevice::Resized() {
  int rows = view_.rows, cols = view_.cols;
  TerminalSize(Options().outputFd, rows, cols);
  ResizeView(view_, rows, cols);
  return true;
}

int TerminalDevice::TakeOwnKeys(unsigned char* bytes, int count, bool& redraw) {
  if (!Options().unixKeys) return count;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == ctrlZ)
      Suspend(SIGTSTP);
    else if (bytes[i] == ctrlL)
      RedrawView(view_);
    else
      bytes[kept++] = bytes[i];
  }
  redraw = view_.fresh;
  return kept;
}

bool TerminalDevice::Close(const Screen& s, const char* report) {
  ExitView(s, view_, buffer_);
  Flush();
  GiveBackTerminals();
  // The terminal's own line discipline is back; be explicit about the carriage.
  for (const char* p = report; *p != '\0'; ++p) {
    if (*p == '\n') Add(buffer_, static_cast<unsigned char>('\r'));
    Add(buffer_, static_cast<unsigned char>(*p));
  }
  Flush();
  if (Saving()) {
    TranscriptFinish(saved_, savedBytes_);
    Add(savedBytes_, report);
    FlushSaved();
  }
  return Finish();
}

}  // namespace console
