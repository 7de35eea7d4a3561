#include "console/posix/streamdevice.h"

#include <poll.h>
#include <signal.h>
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

// What one write may take once a stop has been requested: a write that
// blocks must not outlast the stop.
constexpr std::size_t stoppingChunk = 256;

long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

StreamDevice::StreamDevice(const PosixOptions& o, const char* output) : options_(o) {
  out_.fd = o.outputFd;
  out_.what = output;
  save_.fd = o.saveFd;
  save_.what = "the saved consultation";
  explain_.fd = o.explainFd;
  explain_.what = "the accounts (--explain)";
}

long StreamDevice::Now() {
  return NowMs();
}

ReadResult StreamDevice::Read(unsigned char* bytes, int capacity, long deadline) {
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
    bool redraw = false;
    const int count = TakeOwnKeys(bytes, static_cast<int>(n), redraw);
    if (count > 0) return {Input::bytes, count, NowMs()};
    if (redraw) return {Input::redraw};
  }
}

long StreamDevice::OutputDeadline() {
  if (!StopRequested()) return -1;
  if (giveUpAt_ < 0) giveUpAt_ = NowMs() + giveUpMs;
  return giveUpAt_;
}

void StreamDevice::Write(Sink& sink, const unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size && sink.Live()) {
    const long giveUpAt = OutputDeadline();
    if (giveUpAt >= 0) {
      // Written only when the output takes bytes, and then only a few.
      const long now = NowMs();
      struct pollfd p {
        sink.fd, POLLOUT, 0
      };
      if (now >= giveUpAt || poll(&p, 1, static_cast<int>(giveUpAt - now)) <= 0) return;
    }
    const std::size_t left = size - done;
    const std::size_t chunk = giveUpAt >= 0 && left > stoppingChunk ? stoppingChunk : left;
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

void StreamDevice::WriteOutput(const unsigned char* bytes, std::size_t size) {
  Write(out_, bytes, size);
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
  TakeContinued();  // this resume is handled here
  // Left in the background (the kernel discarded the stop): redrawn when continued.
  if (!RetakeInForeground()) return;
  AfterResume();
}

bool StreamDevice::Finish() {
  bool ok = true;
  for (const Sink* sink : {&out_, &save_, &explain_}) {
    if (sink->error == 0) continue;
    ok = false;
    if (sink->error == EPIPE || (sink->error == EIO && isatty(sink->fd) == 1)) continue;
    std::fprintf(stderr, "vorna: cannot write %s: %s\n", sink->what, std::strerror(sink->error));
  }
  return ok;
}

}  // namespace console
