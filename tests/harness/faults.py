"""Shared pieces of the fault tests: the binary under test, plain-mode runs
with the child's resource usage, input generators, and sessions on a
pseudo-terminal.

Every test file takes the binary as its first argument:
    python3 test_signals.py /path/to/vorna [unittest options]
"""

import array
import ctypes
import fcntl
import os
import random
import resource
import signal
import sys
import tempfile
import termios
import time
import unittest

from harness import ptysession
from harness.channel import TIMEOUT  # noqa: F401
from harness.output import plain_problem as plain_output_problem  # noqa: F401
from harness.output import terminal_problem as terminal_output_problem  # noqa: F401
from harness.screens import HALT_REPORT as HALT, WARNING_REPORT as WARNING  # noqa: F401

BINARY = None

# The environments the program is run in: a UTF-8 locale (glyphs above 0x7F
# as UTF-8) and the C locale ("?" for them).
UTF8_ENV = {"LC_ALL": "C.UTF-8", "TERM": "xterm"}
C_ENV = {"LC_ALL": "C", "TERM": "xterm"}


def main():
    global BINARY
    if len(sys.argv) < 2:
        sys.exit("usage: %s /path/to/vorna [unittest options]" % sys.argv[0])
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()


def child_env(extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.pop("LANG", None)
    env.update(extra)
    return env


class Run:
    """The outcome of one plain-mode run."""

    def __init__(self, status, out, err, maxrss_kib, cpu_seconds):
        self.status = status  # exit status, or -signal
        self.out = out
        self.err = err
        self.maxrss_kib = maxrss_kib  # peak resident memory of the child
        self.cpu = cpu_seconds  # user plus system time of the child


PR_SET_CHILD_SUBREAPER = 36
_subreaper = False


def _become_subreaper():
    """Orphaned descendants become this process's children (Linux), so the
    program can be started by a small shell and still be reaped here."""
    global _subreaper
    if not _subreaper:
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
        _subreaper = True


# The program is started from a shell's background subshell, not from this
# process: a process's peak memory (ru_maxrss) starts from that of the process
# it was exec'd from, which would be this interpreter with the test's data in
# it. The subshell is a fork of the small shell; once the shell has ended it
# is this process's child, and it execs the program when told to go.
_LAUNCH = '{ exec 3>&-; read go <&5; exec "$@" <&4 4<&- 5<&-; } & echo $! >&3'


def run_plain(stdin_data=b"", args=(), env=None, timeout=TIMEOUT, stdout=None,
              file_size_limit=None):
    """Runs the binary with stdin_data as its standard input (from a file)
    and its output and errors collected in files; returns a Run with the
    child's own peak memory and CPU time. A child still running at the
    timeout is killed and the test fails.

    stdout: a descriptor to write the output to instead (Run.out is then
    empty). file_size_limit: the child's RLIMIT_FSIZE in bytes, as `ulimit
    -f` sets it; the child starts with SIGXFSZ at its default, as from a
    shell (Python itself ignores it).
    """
    _become_subreaper()
    with tempfile.TemporaryFile() as fin, tempfile.TemporaryFile() as fout, \
            tempfile.TemporaryFile() as ferr:
        fin.write(stdin_data)
        fin.flush()
        fin.seek(0)
        pid_r, pid_w = os.pipe()
        go_r, go_w = os.pipe()
        # Sources above the targets, so that no dup2 overwrites a later one.
        out_fd = fout.fileno() if stdout is None else stdout
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
                for fd in (out_fd, ferr.fileno(), pid_w, fin.fileno(), go_r)]
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0)]
        actions += [(os.POSIX_SPAWN_DUP2, fd, target) for target, fd in enumerate(high, 1)]
        try:
            shell = os.posix_spawn("/bin/sh", ["sh", "-c", _LAUNCH, "sh", BINARY] + list(args),
                                   child_env(env or C_ENV), file_actions=actions,
                                   setsigdef=(signal.SIGPIPE, signal.SIGINT,
                                              signal.SIGXFSZ))
        finally:
            for fd in high + [pid_w, go_r]:
                os.close(fd)
        with os.fdopen(pid_r, "rb") as f:
            pid = int(f.readline())
        os.waitpid(shell, 0)  # the subshell is ours from here on
        if file_size_limit is not None:
            resource.prlimit(pid, resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        os.write(go_w, b"go\n")
        os.close(go_w)
        status, usage = wait_child(pid, timeout)
        fout.seek(0)
        ferr.seek(0)
        return Run(status, fout.read(), ferr.read(), usage.ru_maxrss,
                   usage.ru_utime + usage.ru_stime)


def wait_child(pid, timeout):
    """Reaps pid within timeout; returns (status or -signal, rusage).
    Kills it and raises AssertionError when it does not end in time."""
    deadline = time.monotonic() + timeout
    while True:
        done, raw, usage = os.wait4(pid, os.WNOHANG)
        if done == pid:
            if os.WIFSIGNALED(raw):
                return -os.WTERMSIG(raw), usage
            return os.WEXITSTATUS(raw), usage
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            raise AssertionError("the program did not end within %.0f s" % timeout)
        time.sleep(0.01)


def wait_blocked(fd, timeout=TIMEOUT, still=0.5):
    """Waits until what can be read from fd (a pipe's or a pty master's
    reading end that nobody reads) stops growing for `still` seconds: its
    writer is then blocked. Returns the bytes waiting."""
    deadline = time.monotonic() + timeout
    last, since = -1, time.monotonic()
    while True:
        waiting = array.array("i", [0])
        fcntl.ioctl(fd, termios.FIONREAD, waiting)
        now = time.monotonic()
        if waiting[0] != last:
            last, since = waiting[0], now
        elif last > 0 and now - since >= still:
            return last
        if now > deadline:
            raise AssertionError("the writer never blocked (%d bytes waiting)" % last)
        time.sleep(0.02)


def opening(name="Ann"):
    """A title key and a name, as typed in plain mode."""
    return b"x\n" + name.encode() + b"\n"


def conversation(turns, lines=None):
    """A consultation of the given number of turns, no farewell."""
    lines = lines or [
        b"I feel sad about my mother", b"you are a machine",
        b"why do you never listen to me?", b"I think I need a holiday",
        b"my dreams are strange", b"can you help me", b"because I am tired",
        b"computers frighten me", b"yes", b"no I am not",
        b"I want to be happy", b"what do you think",
    ]
    body = b"".join(lines[i % len(lines)] + b"\n" for i in range(turns))
    return opening() + body


def random_bytes(size, seed=1, exclude=b""):
    """size random bytes from a fixed seed, without the bytes in exclude."""
    data = random.Random(seed).randbytes(size)
    if exclude:
        keep = bytes(b for b in range(256) if b not in exclude)
        table = bytes(keep[b % len(keep)] for b in range(256))
        data = data.translate(table)
    return data


# --- Terminal sessions -------------------------------------------------------

def start_session(env=UTF8_ENV, args=(), rows=25, cols=80, **options):
    """The binary on a fresh pseudo-terminal (80x25 unless told), its title
    screen shown (unless the keys come from elsewhere or were typed ahead, or
    the screen goes elsewhere); options go to ptysession.Session.start."""
    s = ptysession.Session()
    s.start(BINARY, args=args, rows=rows, cols=cols, env=child_env(env), **options)
    if all(options.get(o) is None for o in ("stdin", "stdout")) and \
            not options.get("typed_ahead"):
        s.read_until(b"Hit any key", timeout=TIMEOUT)
    return s


def to_name_prompt(s):
    s.send(b"x")
    s.read_until(b"first name?", timeout=TIMEOUT)


def to_conversation(s, name=b"Ann"):
    to_name_prompt(s)
    s.send(name + b"\r")
    s.read_until(b"bothering you?", timeout=TIMEOUT)


def settle(s, quiet=0.3):
    """Waits until the program has drawn what it was sent."""
    s.read_quiet(quiet=quiet, timeout=TIMEOUT)


def in_typed_line(s):
    """To the conversation, with "i fe" typed and echoed but no Enter."""
    to_conversation(s)
    mark = len(s.output)
    s.send(b"i fe")
    s.read_until(b"i fe", timeout=TIMEOUT, start=mark)


# The program's waits, each reached from a session's title screen.
PLACES = [("title screen", lambda s: None), ("name prompt", to_name_prompt),
          ("typed line", in_typed_line)]


def sanitized():
    """Whether the binary was built with sanitizers, which keep the crash
    signals (SIGSEGV, SIGABRT, ...) for their own reports. CTest says so in
    VORNA_SANITIZE; run by hand, the binary's symbols tell."""
    given = os.environ.get("VORNA_SANITIZE")
    if given is not None:
        return given != ""
    with open(BINARY, "rb") as f:
        image = f.read()
    return b"__asan_init" in image or b"__ubsan_handle" in image


def signal_name(sig):
    for name in ("SIGRTMIN", "SIGRTMAX"):
        base = getattr(signal, name)
        if sig == base:
            return name
    if signal.SIGRTMIN < sig < signal.SIGRTMAX:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)
    return signal.Signals(sig).name


def wait_file(path, pattern, timeout=TIMEOUT, start=0):
    """Polls until the file at path holds pattern after start; returns its bytes."""
    deadline = time.monotonic() + timeout
    while True:
        with open(path, "rb") as f:
            data = f.read()
        if data.find(pattern, start) >= 0:
            return data
        if time.monotonic() > deadline:
            raise AssertionError("%s never held %r: %r" % (path, pattern, data[-500:]))
        time.sleep(0.02)
