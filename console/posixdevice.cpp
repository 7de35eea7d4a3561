#include "console/posixdevice.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/outbuf.h"
#include "console/render.h"
#include "console/transcript.h"

namespace console {
namespace {

// What the terminal is left with on any way out.
constexpr char exitSequence[] = "\x1b[r\x1b[0m\x1b[?25h";

// --- State shared with the signal handlers (set up once per process) ---
std::atomic<bool> stopRequested{false};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
int wakeRead = -1;
int wakeWrite = -1;
bool rawActive = false;  // the terminal is in raw mode
int rawFd = -1;
int drawFd = -1;  // the terminal the screen is drawn on
struct termios savedTermios;

void Wake() {
  const int saved = errno;
  const char byte = 0;
  (void)!write(wakeWrite, &byte, 1);
  errno = saved;
}

void OnStop(int) {
  stopRequested = true;
  Wake();
}
void OnResize(int) {
  resized = true;
  Wake();
}
void OnContinue(int) {
  continued = true;
  Wake();
}

// Suspension from outside (kill -TSTP): give the terminal back first.
void OnSuspend(int) {
  const int saved = errno;
  if (rawActive) tcsetattr(rawFd, TCSANOW, &savedTermios);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  errno = saved;
}

// A crash must not leave the terminal raw: restore with async-signal-safe
// calls only, then die of the same signal. The terminal sequences go only to
// a screen that is being drawn, never into a transcript.
[[maybe_unused]] void OnCrash(int sig) {
  if (drawFd >= 0) (void)!write(drawFd, exitSequence, sizeof exitSequence - 1);
  if (rawActive) tcsetattr(rawFd, TCSANOW, &savedTermios);
  signal(sig, SIG_DFL);
  raise(sig);
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait is cut short and looks at the flags
  sigaction(sig, &sa, nullptr);
}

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

void EnterRawMode() {
  struct termios raw = savedTermios;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Output processing stays as it was: a plain transcript piped on to this
  // terminal (vorna | tee log) needs its line feeds to return the carriage,
  // and the renderer never counts on a line feed doing either.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed before the title is drawn still count.
  if (tcsetattr(rawFd, TCSANOW, &raw) == 0) rawActive = true;
}

void LeaveRawMode() {
  if (!rawActive) return;
  tcsetattr(rawFd, TCSANOW, &savedTermios);
  rawActive = false;
}

class PosixDevice : public Device {
 public:
  explicit PosixDevice(const PosixOptions& o) : options_(o) {
    if (options_.drawScreen) {
      int rows = screenRows, cols = screenCols;
      TerminalSize(options_.outputFd, rows, cols);
      StartView(view_, rows, cols, options_.utf8);
    } else {
      StartTranscript(transcript_, options_.utf8);
    }
  }

  long Now() override { return NowMs(); }
  ReadResult Read(unsigned char* bytes, int capacity, long deadline) override;
  void Note(Op op, unsigned char c, const Screen& s) override;
  void Show(const Screen& s) override;
  void Close(const Screen& s, const char* report) override;

 private:
  void Flush();

  PosixOptions options_;
  TermView view_;
  Transcript transcript_;
  OutBuf out_;
  bool changed_ = true;  // the screen changed since it was last drawn
  bool outputLost_ = false;
  bool inputEnded_ = false;
};

void PosixDevice::Flush() {
  std::size_t done = 0;
  while (done < out_.size && !outputLost_) {
    const ssize_t n = write(options_.outputFd, out_.bytes + done, out_.size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd p {
        options_.outputFd, POLLOUT, 0
      };
      poll(&p, 1, 100);
    } else {
      outputLost_ = true;  // a closed pipe or a terminal that went away
    }
  }
  out_.size = 0;
}

void PosixDevice::Show(const Screen& s) {
  if (options_.drawScreen && changed_) Render(s, view_, out_);
  changed_ = false;
  if (out_.size > 0) Flush();
}

void PosixDevice::Note(Op op, unsigned char c, const Screen& s) {
  changed_ = true;
  if (!options_.drawScreen) {
    TranscriptNote(transcript_, op, c, s.row, s.col, out_);
    if (out_.size > OutBuf::capacity / 2) Flush();
  }
}

ReadResult PosixDevice::Read(unsigned char* bytes, int capacity, long deadline) {
  for (;;) {
    if (stopRequested) return {Input::stopped};
    if (continued.exchange(false)) {
      if (options_.rawInput) {
        Handle(SIGTSTP, OnSuspend);
        EnterRawMode();
      }
      if (options_.drawScreen) ResizeView(view_, view_.rows, view_.cols);
      changed_ = true;
      return {Input::redraw};
    }
    if (resized.exchange(false) && options_.drawScreen) {
      int rows = view_.rows, cols = view_.cols;
      TerminalSize(options_.outputFd, rows, cols);
      ResizeView(view_, rows, cols);
      changed_ = true;
      return {Input::redraw};
    }
    if (outputLost_ || inputEnded_) return {Input::ended};

    int waitMs = -1;
    if (deadline >= 0) {
      const long now = NowMs();
      waitMs = deadline > now ? static_cast<int>(deadline - now) : 0;
    }
    struct pollfd fds[2] = {{options_.inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = poll(fds, 2, waitMs);
    if (ready == 0) return {Input::timeout};
    if (ready < 0) continue;  // EINTR: the flags say why
    if (fds[1].revents != 0) {
      char drain[64];
      while (read(wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents != 0) {
      const ssize_t n = read(options_.inputFd, bytes, static_cast<std::size_t>(capacity));
      if (n > 0) return {Input::bytes, static_cast<int>(n)};
      if (n == 0 || (errno != EINTR && errno != EAGAIN))
        inputEnded_ = true;  // end of file, or a hang-up
    }
  }
}

void PosixDevice::Close(const Screen& s, const char* report) {
  if (options_.drawScreen) {
    if (changed_) Render(s, view_, out_);
    RenderExit(s, view_, out_);
    Flush();
    LeaveRawMode();
    // The terminal's own line discipline is back; be explicit about the carriage.
    for (const char* p = report; *p != '\0'; ++p) {
      if (*p == '\n') Add(out_, static_cast<unsigned char>('\r'));
      Add(out_, static_cast<unsigned char>(*p));
    }
  } else {
    TranscriptFinish(transcript_, out_);
    LeaveRawMode();
    Add(out_, report);
  }
  Flush();
}

}  // namespace

PosixOptions DetectOptions() {
  PosixOptions o;
  o.rawInput = isatty(o.inputFd) == 1;
  const char* term = std::getenv("TERM");
  o.drawScreen =
      isatty(o.outputFd) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    o.utf8 = codeset != nullptr &&
             (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, "C");
  return o;
}

Device& OpenPosixDevice(const PosixOptions& options) {
  int pipeFds[2];
  if (pipe(pipeFds) == 0) {
    for (const int fd : pipeFds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
  }
  signal(SIGPIPE, SIG_IGN);  // a closed output shows as a failed write instead
  Handle(SIGINT, OnStop);
  Handle(SIGTERM, OnStop);
  Handle(SIGHUP, OnStop);
  Handle(SIGWINCH, OnResize);
  Handle(SIGCONT, OnContinue);
  if (options.drawScreen) drawFd = options.outputFd;
  if (options.rawInput && tcgetattr(options.inputFd, &savedTermios) == 0) {
    rawFd = options.inputFd;
    Handle(SIGTSTP, OnSuspend);
    EnterRawMode();
  }
#if !defined(__SANITIZE_ADDRESS__) && !defined(VORNA_SANITIZED)
  if (rawFd >= 0 || drawFd >= 0)
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(sig, OnCrash);
#endif
  static PosixDevice device(options);
  return device;
}

}  // namespace console
