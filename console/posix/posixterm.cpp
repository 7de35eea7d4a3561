#include "console/posix/posixterm.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

namespace console {
namespace {

// --- State shared with the signal handlers (set up once per process) ---

// A terminal whose settings the program changed.
struct Held {
  int fd = -1;
  struct termios found;  // as it was found
  bool changed = false;  // our settings are in force
  bool raw = false;      // the input terminal: raw mode, not only output flags
};
Held input;
Held output;      // the terminal the screen is drawn on, when it is not the input's
int drawFd = -1;  // the terminal the screen is drawn on, for the hurried exit

std::atomic<bool> stopRequested{false};
std::atomic<int> suspendRequested{0};
std::atomic<bool> resized{false};
std::atomic<bool> continued{false};
std::atomic<unsigned> continues{0};
int wakeRead = -1;
int wakeWrite = -1;

// ESC [ r, the last row, attributes reset, cursor shown: a screen given back
// in a hurry, with the shell's prompt to come below it.
constexpr char hurriedExit[] = "\x1b[r\x1b[999;1H\x1b[0m\x1b[?25h\r\n";

void Wake() {
  const int saved = errno;
  const char byte = 0;
  (void)!write(wakeWrite, &byte, 1);
  errno = saved;
}

// tcsetattr without being stopped for it: from a background job it would
// raise SIGTTOU, which the program catches, and the call would fail.
void SetTerminal(int fd, const struct termios& t) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  while (tcsetattr(fd, TCSANOW, &t) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The output flags that would change what the renderer's bytes mean.
void ClearOutputFlags(struct termios& t) {
  tcflag_t off = 0;
#ifdef OLCUC
  off |= OLCUC;
#endif
#ifdef OCRNL
  off |= OCRNL;
#endif
#ifdef ONOCR
  off |= ONOCR;
#endif
#ifdef ONLRET
  off |= ONLRET;
#endif
#ifdef OFILL
  off |= OFILL;
#endif
#ifdef NLDLY
  off |= NLDLY;
#endif
#ifdef CRDLY
  off |= CRDLY;
#endif
#ifdef TABDLY
  off |= TABDLY;
#endif
#ifdef BSDLY
  off |= BSDLY;
#endif
#ifdef VTDLY
  off |= VTDLY;
#endif
#ifdef FFDLY
  off |= FFDLY;
#endif
  t.c_oflag &= ~off;
}

void Take(Held& h) {
  if (h.fd < 0) return;
  struct termios t = h.found;
  ClearOutputFlags(t);
  if (h.raw) {
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
  }
  // TCSANOW, not TCSAFLUSH: keys typed before the title is drawn still count.
  SetTerminal(h.fd, t);
  h.changed = true;
}

void GiveBack(Held& h) {
  if (!h.changed) return;
  SetTerminal(h.fd, h.found);
  h.changed = false;
}

// Whether the terminal fd is the program's to use: it is in the terminal's
// foreground process group, or the terminal is not its controlling terminal
// (started by setsid), where no job control applies.
bool InForeground(int fd) {
  if (fd < 0) return true;
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

void OnStop(int) {
  stopRequested = true;
  Wake();
}
void OnSuspend(int sig) {
  suspendRequested = sig;
  Wake();
}
void OnResize(int) {
  resized = true;
  Wake();
}
void OnContinue(int) {
  continued = true;
  ++continues;
  Wake();
}

// A signal that ends the process: the terminal is given back with
// async-signal-safe calls only (the drawn screen's sequences, then the
// settings), and the process dies of the same signal.
void OnFatal(int sig) {
  if (drawFd >= 0 && (input.changed || output.changed))
    (void)!write(drawFd, hurriedExit, sizeof hurriedExit - 1);
  GiveBack(input);
  GiveBack(output);
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
}

// Installs handler for sig, unless the program was started with sig ignored
// (nohup, a background job's SIGINT): that stays as it was.
void Handle(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait is cut short and looks at the flags
  sigaction(sig, &sa, nullptr);
}

// The signals whose default action ends the process (with or without a core)
// and that the program has no other use for.
constexpr int fatalSignals[] = {
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Faults of the program itself. Under the sanitizers these stay theirs, so
// that they can report.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

}  // namespace

void InstallSignalHandlers() {
  int pipeFds[2];
  if (pipe(pipeFds) == 0) {
    for (const int fd : pipeFds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
  }
  // A closed output and a file-size limit show as a failed write instead.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) Handle(sig, OnStop);
  for (const int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) Handle(sig, OnSuspend);
  Handle(SIGWINCH, OnResize);
  Handle(SIGCONT, OnContinue);
  for (const int sig : fatalSignals) Handle(sig, OnFatal);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnFatal);
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(VORNA_SANITIZED)
  for (const int sig : crashSignals) Handle(sig, OnFatal);
#else
  (void)crashSignals;
#endif
}

void TakeTerminals(int inputTty, int drawTty) {
  drawFd = drawTty;
  if (inputTty >= 0 && tcgetattr(inputTty, &input.found) == 0) {
    input.fd = inputTty;
    input.raw = true;
  }
  // The output terminal has settings of its own only when it is another one.
  struct stat in {
  }, out{};
  const bool same = input.fd >= 0 && drawTty >= 0 && fstat(input.fd, &in) == 0 &&
                    fstat(drawTty, &out) == 0 && in.st_rdev == out.st_rdev;
  if (drawTty >= 0 && !same && tcgetattr(drawTty, &output.found) == 0) output.fd = drawTty;
  RetakeInForeground();
}

void GiveBackTerminals() {
  GiveBack(input);
  GiveBack(output);
}

bool RetakeTerminals() {
  if (!InForeground(input.fd) || !InForeground(output.fd)) return false;
  Take(input);
  Take(output);
  return true;
}

bool RetakeInForeground() {
  while (!RetakeTerminals()) {
    GiveBackTerminals();  // after a SIGSTOP, which no handler sees
    TakeContinued();
    StopWith(SIGTTOU);
    if (!TakeContinued()) return false;  // not stopped: the kernel discarded it
    if (StopRequested()) return false;   // kill %1: SIGTERM, then SIGCONT to end by
  }
  return true;
}

int SignalWakeFd() {
  return wakeRead;
}

void DrainSignalWake() {
  char drain[64];
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
}

bool StopRequested() {
  return stopRequested;
}

int TakeSuspendRequest() {
  return suspendRequested.exchange(0);
}

bool TakeResized() {
  return resized.exchange(false);
}

bool TakeContinued() {
  return continued.exchange(false);
}

unsigned ContinueCount() {
  return continues;
}

void StopWith(int sig) {
  struct sigaction old {};
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &old);
  raise(sig);  // stops here until resumed, or returns at once when discarded
  sigaction(sig, &old, nullptr);
}

}  // namespace console
