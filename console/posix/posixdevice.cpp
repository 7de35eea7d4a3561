#include "console/posix/posixdevice.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/core/keys.h"
#include "console/core/outbuf.h"
#include "console/core/render.h"
#include "console/core/transcript.h"
#include "console/posix/posixterm.h"

namespace console {
namespace {

// Once a stop has been requested, how long output that cannot be written is
// waited for before it is given up: the halt report gets this long to go out.
constexpr int giveUpMs = 200;

// The keys the full-screen terminal takes for its own, as the terminal's own
// line discipline would: they never reach the program as codes.
constexpr unsigned char ctrlD = 0x04;  // on an empty line: the end of input
constexpr unsigned char ctrlL = 0x0C;  // redraw the whole screen
constexpr unsigned char ctrlZ = 0x1A;  // suspend

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

bool TerminalSize(int fd, int& rows, int& cols) {
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// One output of the device (the terminal or transcript, or the saved copy):
// where it goes and the first error that stopped it.
struct Sink {
  int fd = -1;
  int error = 0;  // errno of the write that failed; the sink is then dead
  const char* what = "";

  bool Live() const { return fd >= 0 && error == 0; }
};

class PosixDevice : public Device {
 public:
  explicit PosixDevice(const PosixOptions& o) : options_(o) {
    out_.fd = o.outputFd;
    out_.what = o.drawScreen ? "the screen" : "the transcript";
    save_.fd = o.saveFd;
    save_.what = "the saved consultation";
    explain_.fd = o.explainFd;
    explain_.what = "the accounts (--explain)";
    if (options_.drawScreen) {
      int rows = screenRows, cols = screenCols;
      TerminalSize(options_.outputFd, rows, cols);
      StartView(view_, rows, cols, options_.utf8);
    }
    StartTranscript(transcript_, options_.utf8);
  }

  long Now() override { return NowMs(); }
  bool Interactive() const override { return options_.interactive; }
  ReadResult Read(unsigned char* bytes, int capacity, long deadline) override;
  void Note(Op op, unsigned char c, const Screen& s) override;
  void Show(const Screen& s) override;
  bool Close(const Screen& s, const char* report) override;
  // Each account is written as it comes, whole.
  void Explain(const char* text, std::size_t size) override {
    Write(explain_, reinterpret_cast<const unsigned char*>(text), size);
  }

 private:
  bool Plain() const { return !options_.drawScreen; }
  void Write(Sink& sink, const unsigned char* bytes, std::size_t size);
  void Flush();
  void FlushSaved();
  void Suspend(int sig);
  void Resume();
  int TakeUnixKeys(unsigned char* bytes, int count, bool& ended);

  PosixOptions options_;
  Sink out_;
  Sink save_;
  Sink explain_;
  TermView view_;
  Transcript transcript_;           // plain mode: the output; full screen: the saved copy
  OutBuf buffer_;                   // bytes for out_ (and, in plain mode, for save_ too)
  OutBuf saved_;                    // bytes for save_ in full-screen mode
  const Screen* screen_ = nullptr;  // the screen last shown, for a redraw
  bool changed_ = true;             // the screen changed since it was last drawn
  bool inputEnded_ = false;
  long giveUpAt_ = -1;  // after a stop request: when blocked output is given up
  int lineChars_ = 0;   // characters typed since the last Enter, for Ctrl-D
};

// Writes everything, or as much as can be written: a failed write kills the
// sink; a stop request gives up what is still blocked after giveUpMs.
void PosixDevice::Write(Sink& sink, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size && sink.Live()) {
    if (StopRequested()) {
      const long now = NowMs();
      if (giveUpAt_ < 0) giveUpAt_ = now + giveUpMs;
      // Only as much as the output takes at once: a blocking write must not
      // outlast the stop.
      struct pollfd p {
        sink.fd, POLLOUT, 0
      };
      if (now >= giveUpAt_ || poll(&p, 1, static_cast<int>(giveUpAt_ - now)) <= 0) return;
    }
    const std::size_t left = size - done;
    const std::size_t chunk = StopRequested() && left > 256 ? 256 : left;
    const ssize_t n = write(sink.fd, bytes + done, chunk);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;  // a signal: the loop looks at the stop request
    } else if (n < 0 && errno == EAGAIN) {
      // A non-blocking output that is full: wait until it drains or a signal comes.
      struct pollfd p[2] = {{sink.fd, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
      poll(p, 2, 100);
    } else {
      sink.error = n < 0 ? errno : EIO;
    }
  }
}

void PosixDevice::Flush() {
  if (buffer_.size > 0) {
    // Saved first: what a reader of the output has seen is already kept.
    if (Plain()) Write(save_, buffer_.bytes, buffer_.size);  // exactly what the output gets
    Write(out_, buffer_.bytes, buffer_.size);
  }
  buffer_.size = 0;
}

void PosixDevice::FlushSaved() {
  if (saved_.size > 0) Write(save_, saved_.bytes, saved_.size);
  saved_.size = 0;
}

void PosixDevice::Show(const Screen& s) {
  screen_ = &s;
  if (!Plain()) {
    if (changed_) Render(s, view_, buffer_);
  } else {
    TranscriptShow(transcript_, buffer_);
  }
  changed_ = false;
  Flush();
}

void PosixDevice::Note(Op op, unsigned char c, const Screen& s) {
  changed_ = true;
  if (Plain()) {
    const std::size_t before = buffer_.size;
    TranscriptNote(transcript_, op, c, s.row, s.col, buffer_);
    // Saved line by line: a crash loses at most the unfinished one.
    if ((save_.Live() && buffer_.size > before) || buffer_.size > OutBuf::capacity / 2) Flush();
  } else if (save_.Live()) {
    TranscriptNote(transcript_, op, c, s.row, s.col, saved_);
    FlushSaved();
  }
}

// Suspended by a key or a signal: the terminal is given back as it was found
// (the screen's scroll region and cursor too), the process stops, and once it
// is resumed in the foreground the terminal is taken again and redrawn. A stop
// the kernel discards returns at once, to the same end.
void PosixDevice::Suspend(int sig) {
  if (!Plain() && screen_ != nullptr) {
    if (changed_) Render(*screen_, view_, buffer_);
    RenderExit(*screen_, view_, buffer_);
    Add(buffer_, "\r\n");
    Flush();
    changed_ = false;  // drawn; nothing more until the terminal is ours again
  }
  GiveBackTerminals();
  StopWith(sig);
  Resume();
}

// After a stop: the terminal is taken again and the screen redrawn, all of it,
// but only in the foreground. Resumed in the background (bg), the program
// neither takes nor draws on a terminal that is the shell's: it stops again
// until fg continues it.
void PosixDevice::Resume() {
  TakeContinued();  // this resume is handled here
  // Left in the background (the kernel discarded the stop): redrawn when continued.
  if (!RetakeInForeground()) return;
  if (!Plain()) ResizeView(view_, view_.rows, view_.cols);
  changed_ = true;
}

// In the full-screen terminal, takes out the keys that are the terminal's
// own: Ctrl-Z suspends, Ctrl-L redraws, and Ctrl-D on an empty line ends the
// input (elsewhere it is dropped). Returns how many bytes are left.
int PosixDevice::TakeUnixKeys(unsigned char* bytes, int count, bool& ended) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned char b = bytes[i];
    if (b == ctrlZ) {
      Suspend(SIGTSTP);
    } else if (b == ctrlL) {
      ResizeView(view_, view_.rows, view_.cols);
      changed_ = true;
    } else if (b == ctrlD) {
      if (lineChars_ == 0) {
        ended = true;
        return kept;
      }
    } else {
      if (b == '\r' || b == '\n')
        lineChars_ = 0;
      else if (b == Backspace || b == Delete)
        lineChars_ = lineChars_ > 0 ? lineChars_ - 1 : 0;
      else if (b >= ' ' && (b < 0x80 || b >= 0xC0))  // a character, or a UTF-8 lead byte
        ++lineChars_;
      bytes[kept++] = b;
    }
  }
  return kept;
}

ReadResult PosixDevice::Read(unsigned char* bytes, int capacity, long deadline) {
  for (;;) {
    if (StopRequested()) return {Input::stopped};
    if (const int sig = TakeSuspendRequest()) {
      Suspend(sig);
      return {Input::redraw};
    }
    if (TakeContinued()) {  // resumed from a stop that was not ours (SIGSTOP), or by fg
      Resume();
      return {Input::redraw};
    }
    if (TakeResized() && !Plain()) {
      int rows = view_.rows, cols = view_.cols;
      TerminalSize(options_.outputFd, rows, cols);
      ResizeView(view_, rows, cols);
      changed_ = true;
      return {Input::redraw};
    }
    if (!out_.Live() || save_.error != 0 || explain_.error != 0 || inputEnded_)
      return {Input::ended};

    int waitMs = -1;
    if (deadline >= 0) {
      const long now = NowMs();
      waitMs = deadline > now ? static_cast<int>(deadline - now) : 0;
    }
    struct pollfd fds[2] = {{options_.inputFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, waitMs);
    if (ready == 0) return {Input::timeout};
    if (ready < 0) continue;  // EINTR: the flags say why
    if (fds[1].revents != 0) DrainSignalWake();
    if (fds[0].revents == 0) continue;
    const ssize_t n = read(options_.inputFd, bytes, static_cast<std::size_t>(capacity));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {  // the end of the input, or a terminal that hung up
      inputEnded_ = true;
      continue;
    }
    int count = static_cast<int>(n);
    if (options_.unixKeys) {
      bool ended = false;
      count = TakeUnixKeys(bytes, count, ended);
      if (ended) inputEnded_ = true;
      if (count == 0) {
        if (changed_ && !ended) return {Input::redraw};
        continue;
      }
    }
    return {Input::bytes, count};
  }
}

bool PosixDevice::Close(const Screen& s, const char* report) {
  if (!Plain()) {
    if (changed_) Render(s, view_, buffer_);
    RenderExit(s, view_, buffer_);
    Flush();
    GiveBackTerminals();
    // The terminal's own line discipline is back; be explicit about the carriage.
    for (const char* p = report; *p != '\0'; ++p) {
      if (*p == '\n') Add(buffer_, static_cast<unsigned char>('\r'));
      Add(buffer_, static_cast<unsigned char>(*p));
    }
    Flush();
    if (save_.Live()) {
      TranscriptFinish(transcript_, saved_);
      Add(saved_, report);
      FlushSaved();
    }
  } else {
    TranscriptFinish(transcript_, buffer_);
    GiveBackTerminals();
    Add(buffer_, report);
    Flush();
  }
  // A closed pipe (vorna | head) and a terminal that hung up are the reader's
  // doing and not worth a word; any other failure is said.
  bool ok = true;
  for (const Sink* sink : {&out_, &save_, &explain_}) {
    if (sink->error == 0) continue;
    ok = false;
    if (sink->error == EPIPE || (sink->error == EIO && isatty(sink->fd) == 1)) continue;
    std::fprintf(stderr, "vorna: cannot write %s: %s\n", sink->what, std::strerror(sink->error));
  }
  return ok;
}

}  // namespace

void KeepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

int OpenSaveFile(const char* path) {
  return open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
}

PosixOptions DetectOptions() {
  PosixOptions o;
  o.rawInput = isatty(o.inputFd) == 1;
  struct stat in {};
  if (fstat(o.inputFd, &in) == 0) o.interactive = !S_ISREG(in.st_mode) && !S_ISFIFO(in.st_mode);
  const char* term = std::getenv("TERM");
  o.drawScreen =
      isatty(o.outputFd) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  o.unixKeys = o.drawScreen && o.rawInput;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    o.utf8 = codeset != nullptr &&
             (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, "C");
  return o;
}

Device& OpenPosixDevice(const PosixOptions& options) {
  InstallSignalHandlers();
  TakeTerminals(options.rawInput ? options.inputFd : -1,
                options.drawScreen ? options.outputFd : -1);
  static PosixDevice device(options);
  return device;
}

}  // namespace console
