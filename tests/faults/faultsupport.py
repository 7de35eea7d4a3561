"""Shared pieces of the fault tests: the binary under test, plain-mode runs
with the child's resource usage, input generators, and the checks of what may
reach a terminal or a transcript.

Every test file takes the binary as its first argument:
    python3 test_signals.py /path/to/vorna [unittest options]
"""

import ctypes
import fcntl
import os
import random
import re
import signal
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))

import ptyrun  # noqa: E402  (the pty session helper of the terminal tests)

BINARY = None

# Generous: the sanitizer build is several times slower, and ctest runs many
# tests at once.
TIMEOUT = 60.0

WARNING = b"\n===>  warning\n"
HALT = b"\n===>  HALT called\n"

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


def run_plain(stdin_data=b"", args=(), env=None, timeout=TIMEOUT):
    """Runs the binary with stdin_data as its standard input (from a file)
    and its output and errors collected in files; returns a Run with the
    child's own peak memory and CPU time. A child still running at the
    timeout is killed and the test fails.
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
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
                for fd in (fout.fileno(), ferr.fileno(), pid_w, fin.fileno(), go_r)]
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0)]
        actions += [(os.POSIX_SPAWN_DUP2, fd, target) for target, fd in enumerate(high, 1)]
        try:
            shell = os.posix_spawn("/bin/sh", ["sh", "-c", _LAUNCH, "sh", BINARY] + list(args),
                                   child_env(env or C_ENV), file_actions=actions,
                                   setsigdef=(signal.SIGPIPE, signal.SIGINT))
        finally:
            for fd in high + [pid_w, go_r]:
                os.close(fd)
        with os.fdopen(pid_r, "rb") as f:
            pid = int(f.readline())
        os.waitpid(shell, 0)  # the subshell is ours from here on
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


def process_state(pid):
    """The state letter of /proc/pid/stat ("Z" once the child has ended)."""
    with open("/proc/%d/stat" % pid, "rb") as f:
        stat = f.read()
    return chr(stat[stat.rindex(b")") + 2])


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


# --- What may reach the output ---------------------------------------------

# The sequences the terminal renderer sends, and nothing else: cursor
# position and motion, clearing, the scroll region, attributes reset, cursor
# shown.
_TERMINAL_SEQUENCE = re.compile(
    rb"\x1b\[(?:(?:\d+(?:;\d+)?)?H|2J|\d+;\d+r|r|\d*[CD]|0m|\?25h)")


def _utf8_char(data, i):
    """(code point, length) of the UTF-8 character at data[i], or None."""
    b = data[i]
    if 0xC2 <= b <= 0xDF:
        n, cp = 2, b & 0x1F
    elif 0xE0 <= b <= 0xEF:
        n, cp = 3, b & 0x0F
    elif 0xF0 <= b <= 0xF4:
        n, cp = 4, b & 0x07
    else:
        return None
    if i + n > len(data):
        return None
    for k in range(1, n):
        c = data[i + k]
        if c & 0xC0 != 0x80:
            return None
        cp = (cp << 6) | (c & 0x3F)
    if cp < (0x80, 0x800, 0x10000)[n - 2]:
        return None
    return cp, n


def terminal_output_problem(data, utf8):
    """None when data holds only the renderer's own sequences (a clear only
    right after ESC [ H), CR, LF, BS,
    BEL, printable text and (when utf8) UTF-8 characters that are no
    control; else a description of the first thing that is not."""
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            m = _TERMINAL_SEQUENCE.match(data, i)
            if not m:
                return "foreign sequence at %d: %r" % (i, data[i:i + 16])
            # The renderer homes the cursor before it clears.
            if m.group() == b"\x1b[2J" and data[i - 3:i] != b"\x1b[H":
                return "a clear that is not the renderer's at %d" % i
            i = m.end()
        elif b in b"\r\n\b\a" or 0x20 <= b < 0x7F:
            i += 1
        else:
            problem, i = _glyph_problem(data, i, utf8)
            if problem:
                return problem
    return None


def _glyph_problem(data, i, utf8):
    """(None, the index past it) for the UTF-8 character at i when utf8 allows
    one that is no control; else (what is wrong, i)."""
    b = data[i]
    if b >= 0x80 and utf8:
        ch = _utf8_char(data, i)
        if ch is None or 0x80 <= ch[0] < 0xA0:
            return "bad or C1 character at %d: %r" % (i, data[i:i + 4]), i
        return None, i + ch[1]
    return "control byte 0x%02x at %d: %r" % (b, i, data[max(0, i - 8):i + 8]), i


def plain_output_problem(data, utf8):
    """None when data is printable text, newlines and (when utf8) UTF-8
    characters that are no control; else what is wrong."""
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x0A or 0x20 <= b < 0x7F:
            i += 1
        else:
            problem, i = _glyph_problem(data, i, utf8)
            if problem:
                return problem
    return None


# --- Terminal sessions -------------------------------------------------------

def start_session(env=UTF8_ENV, args=()):
    """The binary on a fresh 80x25 pseudo-terminal, its title screen shown."""
    s = ptyrun.Session()
    s.start(BINARY, args=args, rows=25, cols=80, env=child_env(env))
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
