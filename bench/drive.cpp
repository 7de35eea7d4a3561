// Runs the real program the way a user's terminal does, next to a baseline run
// the same way, and prints "name value" lines for scripts/bench.sh:
//
//   drive startup RUNS VORNA HELLO [HELLO_CXX]
//                                      exec to the title drawn, in a pseudo-
//                                      terminal, against a C hello world (and
//                                      a C++ one)
//   drive echo KEYS VORNA              keystroke to echo in the line editor,
//                                      against cat under stty raw -echo
//   drive idle SECONDS VORNA           CPU used while waiting on the title
//                                      screen, then in the line editor
//   drive rss TURNS RUNS VORNA HELLO CORPUS
//                                      peak resident size of a plain-mode run
//                                      of TURNS lines of CORPUS, against HELLO
//
// Times are medians of interleaved runs, so that both sides see the same
// machine; only their ratio means much on a shared one.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "drive: %s\n", what.c_str());
  std::exit(1);
}

long long NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A program running on the slave side of a pseudo-terminal of 25 by 80.
struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // output not yet matched by WaitFor
};

PtyChild Start(const std::vector<std::string>& argv) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  PtyChild c;
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid < 0) Fail("forkpty: " + std::string(std::strerror(errno)));
  if (c.pid == 0) {
    setenv("TERM", "xterm", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return c;
}

// Reads until marker has appeared in the output, for at most timeoutMs. The
// output up to and including the marker is consumed.
bool WaitFor(PtyChild& c, const std::string& marker, int timeoutMs = 5000) {
  const long long deadline = NowNs() + timeoutMs * 1000000LL;
  for (;;) {
    const std::size_t at = c.seen.find(marker);
    if (at != std::string::npos) {
      c.seen.erase(0, at + marker.size());
      return true;
    }
    const long long left = (deadline - NowNs()) / 1000000LL;
    if (left <= 0) return false;
    struct pollfd p {
      c.master, POLLIN, 0
    };
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(c.master, buf, sizeof buf);
    if (n <= 0) return c.seen.find(marker) != std::string::npos;
    c.seen.append(buf, static_cast<std::size_t>(n));
  }
}

// Reads whatever output is waiting, without waiting for more.
void Drain(PtyChild& c) {
  char buf[4096];
  struct pollfd p {
    c.master, POLLIN, 0
  };
  while (poll(&p, 1, 0) > 0 && read(c.master, buf, sizeof buf) > 0) {
  }
  c.seen.clear();
}

void Send(PtyChild& c, const std::string& bytes) {
  if (write(c.master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    Fail("write to the terminal");
}

void Stop(PtyChild& c) {
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  close(c.master);
}

void Expect(PtyChild& c, const std::string& marker) {
  if (!WaitFor(c, marker)) Fail("no \"" + marker + "\" from the program");
}

// vorna from start to the line editor: the title, the name, the first prompt.
void ToLineEditor(PtyChild& v) {
  Expect(v, "Bill enclosed.");
  Send(v, "x");
  Expect(v, "first name?");
  Send(v, "Ann\r");
  Expect(v, "bothering you?");
  Drain(v);
}

// Microseconds from starting program to marker on its terminal.
double TimeToMarker(const std::string& program, const std::string& marker) {
  const long long t = NowNs();
  PtyChild c = Start({program});
  Expect(c, marker);
  const double us = static_cast<double>(NowNs() - t) / 1000.0;
  Stop(c);
  return us;
}

// The C++ hello world, when given, shows what the C++ runtime alone costs.
void Startup(int runs, const std::string& vorna, const std::string& hello,
             const std::string& helloCxx) {
  std::vector<double> ours, theirs, cxx;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(TimeToMarker(vorna, "Bill enclosed."));
    theirs.push_back(TimeToMarker(hello, "hello, world"));
    if (!helloCxx.empty()) cxx.push_back(TimeToMarker(helloCxx, "hello, world"));
  }
  std::printf("startup_us %.0f\n", Median(ours));
  std::printf("startup_hello_us %.0f\n", Median(theirs));
  std::printf("startup_ratio %.3f\n", Median(ours) / Median(theirs));
  if (!cxx.empty()) {
    std::printf("startup_hello_cxx_us %.0f\n", Median(cxx));
    std::printf("startup_hello_cxx_ratio %.3f\n", Median(cxx) / Median(theirs));
  }
}

// One keystroke and the time until its echo comes back; then a backspace, so
// that the line never fills, whose echo is waited for but not timed.
double EchoOnce(PtyChild& c) {
  const long long t = NowNs();
  Send(c, "x");
  if (!WaitFor(c, "x")) Fail("no echo");
  const double us = static_cast<double>(NowNs() - t) / 1000.0;
  Send(c, "\x7f");
  struct pollfd p {
    c.master, POLLIN, 0
  };
  if (poll(&p, 1, 5000) <= 0) Fail("no echo of the backspace");
  Drain(c);
  return us;
}

void Echo(int keys, const std::string& vorna) {
  PtyChild v = Start({vorna});
  ToLineEditor(v);
  PtyChild cat = Start({"/bin/sh", "-c", "stty raw -echo && printf READY && exec cat"});
  Expect(cat, "READY");
  std::vector<double> ours, theirs;
  for (int i = 0; i < keys; ++i) {
    ours.push_back(EchoOnce(v));
    theirs.push_back(EchoOnce(cat));
  }
  Stop(v);
  Stop(cat);
  std::printf("echo_us %.1f\n", Median(ours));
  std::printf("echo_cat_us %.1f\n", Median(theirs));
  std::printf("echo_ratio %.3f\n", Median(ours) / Median(theirs));
}

// User and system CPU time of a process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');  // the name may hold blanks
  if (close == std::string::npos) Fail("no /proc stat");
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < stat.size()) {
    const std::size_t end = stat.find(' ', at);
    fields.push_back(stat.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // Fields from the third on: utime and stime are the 14th and 15th.
  if (fields.size() < 13) Fail("short /proc stat");
  return std::stol(fields[11]) + std::stol(fields[12]);
}

// CPU time on the processor in nanoseconds, where the kernel keeps it.
long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

void IdleFor(pid_t pid, int seconds, const char* name) {
  const long ticks = CpuTicks(pid);
  const long long ns = CpuNs(pid);
  sleep(static_cast<unsigned>(seconds));
  const long used = CpuTicks(pid) - ticks;
  const double share =
      100.0 * static_cast<double>(used) / (static_cast<double>(sysconf(_SC_CLK_TCK)) * seconds);
  std::printf("idle_%s_ticks %ld\n", name, used);
  std::printf("idle_%s_percent %.3f\n", name, share);
  if (ns >= 0) std::printf("idle_%s_cpu_us %.0f\n", name, (CpuNs(pid) - ns) / 1000.0);
}

void Idle(int seconds, const std::string& vorna) {
  PtyChild v = Start({vorna});
  Expect(v, "Bill enclosed.");
  IdleFor(v.pid, seconds, "title");
  Send(v, "x");
  Expect(v, "first name?");
  Send(v, "Ann\r");
  Expect(v, "bothering you?");
  IdleFor(v.pid, seconds, "editor");
  Stop(v);
}

// Peak resident size in KiB of program run with stdin from the file input
// and stdout thrown away, as the kernel reports it at exit.
long PeakKib(const std::string& program, const std::string& input) {
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) Fail("wait4");
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) Fail("could not run " + program);
  return ru.ru_maxrss;
}

void Rss(int turns, int runs, const std::string& vorna, const std::string& hello,
         const std::string& corpus) {
  std::vector<std::string> lines;
  std::ifstream in(corpus);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  if (lines.empty()) Fail("no corpus at " + corpus);
  char path[] = "/tmp/vorna-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) Fail("mkstemp");
  std::string script = "xAnn\n";
  for (int i = 0; i < turns; ++i)
    script += lines[static_cast<std::size_t>(i) % lines.size()] + "\n";
  script += "bye\n";
  if (write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size()))
    Fail("write the script");
  close(fd);
  std::vector<double> ours, theirs;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(static_cast<double>(PeakKib(vorna, path)));
    theirs.push_back(static_cast<double>(PeakKib(hello, path)));
  }
  unlink(path);
  std::printf("rss_kib %.0f\n", Median(ours));
  std::printf("rss_hello_kib %.0f\n", Median(theirs));
  std::printf("rss_diff_kib %.0f\n", Median(ours) - Median(theirs));
}

int Number(const char* s) {
  const int n = std::atoi(s);
  if (n <= 0) Fail(std::string("not a count: ") + s);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "startup" && (argc == 5 || argc == 6)) {
    Startup(Number(argv[2]), argv[3], argv[4], argc == 6 ? argv[5] : "");
  } else if (mode == "echo" && argc == 4) {
    Echo(Number(argv[2]), argv[3]);
  } else if (mode == "idle" && argc == 4) {
    Idle(Number(argv[2]), argv[3]);
  } else if (mode == "rss" && argc == 7) {
    Rss(Number(argv[2]), Number(argv[3]), argv[4], argv[5], argv[6]);
  } else {
    std::fprintf(
        stderr,
        "usage: drive startup RUNS VORNA HELLO [HELLO_CXX] | echo KEYS VORNA | idle SECONDS VORNA |"
        " rss TURNS RUNS VORNA HELLO CORPUS\n");
    return 2;
  }
  return 0;
}
