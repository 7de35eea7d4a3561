#include "console/posix/streamdevice.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console/posix/posixterm.h"

namespace console {
namespace {

// Once a stop has been requested, how long output that cannot be written is
// waited for before it is given up: the halt report gets this long to go out.
constexpr int giveUpMs = 200;

// What one write to a terminal may take while a deadline stands, when the
// terminal has no non-blocking description of the program's own: after
// POLLOUT it has room for at least this much, nearly always.
constexpr std::size_t terminalChunk = 256;

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// A description of the terminal fd of the program's own, opened anew, that
// never makes a write wait: O_NONBLOCK on fd itself would be the shell's too.
// Returns -1 when the terminal cannot be opened again.
int OpenOwnTerminal(int fd, const struct stat& found) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (own >= 0 && fstat(own, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == found.st_rdev)
    return own;
  if (own >= 0) close(own);
  return -1;
}

}  // namespace

StreamDevice::StreamDevice(const PosixOptions& o, const char* output) : options_(o) {
  Open(out_, o.outputFd, output);
  Open(save_, o.saveFd, "the saved consultation");
  Open(explain_, o.explainFd, "the accounts (--explain)");
}

void StreamDevice::Open(Sink& sink, int fd, const char* what) {
  sink.fd = fd;
  sink.what = what;
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    sink.writer = Writer::socket;
  } else if (S_ISFIFO(st.st_mode)) {
    sink.writer = Writer::pipe;
  } else if (isatty(fd) == 1) {
    sink.writer = Writer::terminal;
    // Only an output with a deadline needs writes that cannot block.
    if (options_.idleTimeoutMs >= 0) {
      const int own = OpenOwnTerminal(fd, st);
      if (own >= 0) sink.fd = own, sink.own = true;
    }
  }
}

long StreamDevice::Now() {
  return NowMs();
}

ReadResult StreamDevice::Read(unsigned char* bytes, int capacity, long deadline) {
  ReadResult r = Wait(bytes, capacity, deadline);
  r.resumed = resumed_;
  resumed_ = false;
  return r;
}

ReadResult StreamDevice::Wait(unsigned char* bytes, int capacity, long deadline) {
  assert(capacity >= 1);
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
    if (TakeResized() && Resized()) return {Input::redraw};
    if (!out_.Live() || save_.Dead() || explain_.Dead() || inputEnded_) return {Input::ended};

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
    bool redraw = false;
    const int count = TakeOwnKeys(bytes, static_cast<int>(n), redraw);
    if (count > 0) return {Input::bytes, count, NowMs()};
    if (redraw) return {Input::redraw};
  }
}

void StreamDevice::Reply(const unsigned char* bytes, int count) {
  Write(out_, bytes, static_cast<std::size_t>(count));
}

// The one place that decides when blocked output is given up: when it has
// taken nothing for the idle time (the consultation's own limit, so that a
// reader that stops reading holds it no longer than a typist who stops
// typing), and once a stop has been requested, giveUpMs after the request
// (the halt report's chance), whichever comes first.
long StreamDevice::OutputDeadline(long since) {
  long at = options_.idleTimeoutMs >= 0 ? since + options_.idleTimeoutMs : -1;
  if (StopRequested()) {
    if (giveUpAt_ < 0) giveUpAt_ = NowMs() + giveUpMs;
    if (at < 0 || giveUpAt_ < at) at = giveUpAt_;
  }
  return at;
}

bool StreamDevice::AwaitOutput(const Sink& sink, long& since, unsigned& continues) {
  for (;;) {
    // Stopped meanwhile (SIGSTOP): the time stopped is not time without progress.
    if (ContinueCount() != continues) {
      continues = ContinueCount();
      since = NowMs();
    }
    const long deadline = OutputDeadline(since);
    const long now = NowMs();
    if (deadline >= 0 && now >= deadline) return false;
    struct pollfd p[2] = {{sink.fd, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
    const int ready = poll(p, 2, deadline < 0 ? -1 : static_cast<int>(deadline - now));
    if (ready > 0 && p[0].revents != 0) return true;  // room, or an error the write will tell
    // A signal: its flag is looked at by the next read; here only the
    // deadline may have moved (a stop request).
    if (ready > 0 && p[1].revents != 0) DrainSignalWake();
  }
}

void StreamDevice::Write(Sink& sink, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  long since = NowMs();  // when the output last took bytes
  unsigned continues = ContinueCount();
  bool full = false;  // the last write found no room
  while (done < size && sink.Live()) {
    const bool timed = OutputDeadline(since) >= 0;
    if (timed || full) {
      if (!AwaitOutput(sink, since, continues)) {
        // Taking nothing for the idle time ends the output for good; after
        // a stop request the rest is given up.
        if (!StopRequested()) sink.stalled = true;
        return;
      }
    }
    full = false;
    const std::size_t left = size - done;
    const unsigned char* from = bytes + done;
    ssize_t n;
    if (!timed) {
      n = write(sink.fd, from, left);  // waits, as a program's output does, unless non-blocking
    } else if (sink.writer == Writer::socket) {
      n = send(sink.fd, from, left, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (sink.writer == Writer::pipe) {
      n = write(sink.fd, from, left < PIPE_BUF ? left : PIPE_BUF);  // fits the room poll saw
    } else if (sink.writer == Writer::terminal && !sink.own) {
      n = write(sink.fd, from, left < terminalChunk ? left : terminalChunk);
    } else {
      n = write(sink.fd, from, left);
    }
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      since = NowMs();
    } else if (n < 0 && errno == EINTR) {
      continue;  // a signal: the loop looks at the stop request
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      full = true;  // non-blocking and full: wait until it drains or a signal comes
    } else {
      sink.error = n < 0 ? errno : EIO;
    }
  }
}

void StreamDevice::WriteOutput(const unsigned char* bytes, std::size_t size) {
  if (options_.telnet != TelnetUse::offer) {
    Write(out_, bytes, size);
    return;
  }
  // A port meant for telnet: its line ends, piece by piece.
  while (size > 0 && out_.Live()) {
    std::size_t taken;
    const std::size_t n = TelnetText(bytes, size, taken, telnetText_, sizeof telnetText_);
    Write(out_, telnetText_, n);
    bytes += taken;
    size -= taken;
  }
}

void StreamDevice::WriteSaved(const unsigned char* bytes, std::size_t size) {
  Write(save_, bytes, size);
}

void StreamDevice::Suspend(int sig) {
  BeforeStop();
  GiveBackTerminals();
  StopWith(sig);
  Resume();
}

// After a stop: the terminals are taken again, but only in the foreground.
// Resumed in the background (bg), the program neither takes nor draws on a
// terminal that is the shell's: it stops again until fg continues it.
void StreamDevice::Resume() {
  resumed_ = true;
  TakeContinued();  // this resume is handled here
  // Left in the background (the kernel discarded the stop): redrawn when continued.
  if (!RetakeInForeground()) return;
  AfterResume();
}

bool StreamDevice::Finish() {
  bool ok = true;
  for (const Sink* sink : {&out_, &save_, &explain_}) {
    if (!sink->Dead()) continue;
    ok = false;
    if (sink->stalled || sink->error == EPIPE || (sink->error == EIO && isatty(sink->fd) == 1))
      continue;
    std::fprintf(stderr, "vorna: cannot write %s: %s\n", sink->what, std::strerror(sink->error));
  }
  return ok;
}

}  // namespace console
