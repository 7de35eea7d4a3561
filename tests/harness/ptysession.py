"""Run a program on a fresh pseudo-terminal and talk to it, for tests.

Standard library only. Every wait has a timeout, and the child is killed when
the session is closed (or garbage collected), so a test never hangs on it.

    from harness.ptysession import Session
    with Session() as s:
        s.start("/path/to/vorna", rows=25, cols=80)
        s.read_until(b"Hit any key")
        s.send(b"x")
        s.read_until(b"first name?")
        status = s.wait(5)          # exit status, or -signal when killed
        print(s.output)             # every byte the child wrote so far

The parent keeps both ends of the pty open: the master to talk to the child,
the slave so that the terminal's settings can still be read with
termios_now() after the child has gone (a terminal restored on exit shows
here as the settings it had before the child started).
"""

import errno
import fcntl
import os
import re
import resource
import select
import signal
import struct
import termios
import time

__all__ = ["Session", "Timeout"]


class Timeout(AssertionError):
    """A wait ran out of time; the message carries the output so far."""


def _set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


# Every signal Python itself ignores or handles, put back to its default in
# the child: a terminal window's program starts with none ignored.
_DEFAULTED = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE,
              signal.SIGQUIT, signal.SIGXFSZ)


def _shell_stand_in(binary, argv, env, ignore, report_w):
    """Runs in the forked session leader: starts the program in a process
    group of its own, gives it the terminal, reports its pid and then its
    status on report_w ("exit N" or "signal N"), and ends. Never returns."""
    go_r, go_w = os.pipe()
    program = os.fork()
    if program == 0:
        try:
            os.close(go_w)
            os.close(report_w)
            os.setpgid(0, 0)
            os.read(go_r, 1)  # in the foreground before it starts
            os.close(go_r)
            for sig in ignore:
                signal.signal(sig, signal.SIG_IGN)
            os.execve(binary, argv, env)
        except BaseException:
            pass
        os._exit(127)
    os.close(go_r)
    # As a shell: the terminal's hang-up and its job-control signals are not
    # for the stand-in.
    for sig in (signal.SIGHUP, signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP):
        signal.signal(sig, signal.SIG_IGN)
    try:
        os.setpgid(program, program)
    except OSError:
        pass  # the program did it first
    os.tcsetpgrp(2, program)  # 2 is always the terminal
    os.write(report_w, b"%d\n" % program)
    os.write(go_w, b"g")
    os.close(go_w)
    _, raw = os.waitpid(program, 0)
    if os.WIFSIGNALED(raw):
        os.write(report_w, b"signal %d\n" % os.WTERMSIG(raw))
    else:
        os.write(report_w, b"exit %d\n" % os.WEXITSTATUS(raw))
    os._exit(0)


class Session:
    """One child process on its own pseudo-terminal."""

    def __init__(self):
        self.pid = None
        self.child = None  # our child: the program, or the shell stand-in
        self.report = None  # job control: where the stand-in says the status
        self.master = None
        self.slave = None
        self.output = b""
        self.status = None
        self.initial_termios = None

    # -- lifetime -----------------------------------------------------------

    def start(self, binary, args=(), rows=25, cols=80, env=None, ignore=(),
              stdin=None, stdout=None, setup=None, job_control=False, typed_ahead=b""):
        """Spawns binary with args on a new pty of rows x cols.

        env replaces the environment when given; TERM defaults to xterm.
        The child is a session leader with the pty as controlling terminal
        and as its standard input, output and error, every signal at its
        default (those in ignore ignored, as nohup or a shell's background
        job would leave them) and no core files.

        stdin, stdout: a descriptor of this process to give the child
        instead of the pty (a file, a pipe). setup(slave) may change the
        terminal's settings before the child starts; initial_termios is
        taken after it. typed_ahead: keys typed on the terminal before the
        program starts (the terminal still has the settings it was found with).

        job_control: the pty's session leader is a small stand-in for a
        shell that starts the program in a process group of its own, in the
        foreground, and waits for it; the program's stops then take effect
        (a session leader's own group is orphaned, and the kernel discards
        its stops). pid is the program's, and wait() gives its status.
        """
        if env is None:
            env = dict(os.environ)
        env = dict(env)
        env.setdefault("TERM", "xterm")
        master, slave = os.openpty()
        _set_size(slave, rows, cols)
        if setup is not None:
            setup(slave)
        self.initial_termios = termios.tcgetattr(slave)
        if typed_ahead:
            os.write(master, typed_ahead)
        argv = [binary] + list(args)
        report_r, report_w = os.pipe()  # the program's pid, then its status
        child = os.fork()
        if child == 0:  # no Python-level cleanup may run here
            try:
                os.close(master)
                os.close(report_r)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd, given in ((0, stdin), (1, stdout), (2, None)):
                    os.dup2(slave if given is None else given, fd)
                if slave > 2:
                    os.close(slave)
                for sig in _DEFAULTED:
                    signal.signal(sig, signal.SIG_DFL)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                if job_control:
                    _shell_stand_in(binary, argv, env, ignore, report_w)
                os.write(report_w, b"%d\n" % os.getpid())
                os.close(report_w)
                for sig in ignore:
                    signal.signal(sig, signal.SIG_IGN)
                os.execve(binary, argv, env)
            except BaseException:
                pass
            os._exit(127)
        os.close(report_w)
        self.child = child
        self.report = report_r
        line = b""
        while not line.endswith(b"\n"):
            chunk = os.read(report_r, 64)
            if not chunk:
                break
            line += chunk
        self.pid = int(line) if line.strip() else child
        if not job_control:
            os.close(report_r)
            self.report = None
        self.master = master
        self.slave = slave
        os.set_blocking(master, False)
        return self

    def close(self):
        """Kills the child if it still runs, reaps it, closes both pty ends."""
        if self.pid is not None and self.status is None:
            for pid in {self.pid, self.child}:
                try:
                    os.kill(pid, signal.SIGKILL)
                except (ProcessLookupError, TypeError):
                    pass
            try:
                self.wait(10)
            except Timeout:
                pass
        for name in ("master", "slave", "report"):
            fd = getattr(self, name)
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
                setattr(self, name, None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    # -- talking ------------------------------------------------------------

    def send(self, data, timeout=5.0):
        """Writes bytes (or a str, as UTF-8) to the child's terminal."""
        if isinstance(data, str):
            data = data.encode()
        deadline = time.monotonic() + timeout
        while data:
            try:
                n = os.write(self.master, data)
                data = data[n:]
            except BlockingIOError:
                # The child is not reading; drain its output meanwhile so
                # neither side stalls on a full buffer.
                self._pump(0.01)
                if time.monotonic() > deadline:
                    raise Timeout("send: the child does not read its input")

    def _pump(self, wait):
        """Reads what the child wrote, waiting up to wait seconds for it.

        Returns False once the master reports the other side closed.
        """
        if self.master is None:
            return False
        try:
            ready, _, _ = select.select([self.master], [], [], max(wait, 0))
        except InterruptedError:
            return True
        if not ready:
            return True
        try:
            chunk = os.read(self.master, 65536)
        except BlockingIOError:
            return True
        except OSError as e:
            if e.errno == errno.EIO:  # no process has the slave open but us
                return False
            raise
        if not chunk:
            return False
        self.output += chunk
        return True

    def read_until(self, pattern, timeout=10.0, start=0):
        """Reads until pattern occurs in output[start:]; returns all output.

        pattern is bytes (a literal) or a compiled bytes regex. Raises
        Timeout, with the output in the message, when it does not come.
        """
        deadline = time.monotonic() + timeout

        def found():
            if isinstance(pattern, re.Pattern):
                return pattern.search(self.output, start) is not None
            return self.output.find(pattern, start) >= 0

        while not found():
            left = deadline - time.monotonic()
            if left <= 0:
                raise Timeout("read_until %r: not seen in %d bytes: %r"
                              % (pattern, len(self.output), self.output[-2000:]))
            self._pump(min(left, 0.1))
        return self.output

    def read_for(self, seconds):
        """Collects output for the given time; returns all output."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return self.output
            self._pump(min(left, 0.1))

    def read_quiet(self, quiet=0.3, timeout=10.0):
        """Reads until the child writes nothing for quiet seconds."""
        deadline = time.monotonic() + timeout
        last = len(self.output)
        calm_since = time.monotonic()
        while time.monotonic() < deadline:
            self._pump(0.05)
            if len(self.output) != last:
                last = len(self.output)
                calm_since = time.monotonic()
            elif time.monotonic() - calm_since >= quiet:
                return self.output
        raise Timeout("read_quiet: output did not settle: %r" % self.output[-2000:])

    # -- looking at the child ----------------------------------------------

    def termios_now(self):
        """The terminal's current settings (termios.tcgetattr list)."""
        return termios.tcgetattr(self.slave)

    def resize(self, rows, cols):
        """Changes the pty's size; the kernel sends the child SIGWINCH."""
        _set_size(self.master, rows, cols)

    def wait(self, timeout=10.0):
        """Waits for the child to end; returns its exit status.

        A child killed by a signal gives -signal. Output written before the
        end is collected into output. Raises Timeout if it does not end.
        """
        if self.status is not None:
            return self.status
        deadline = time.monotonic() + timeout
        while True:
            pid, raw = os.waitpid(self.child, os.WNOHANG)
            if pid == self.child:
                self.status = self._decode_status(raw)
                # The slave stays open here, so drain rather than wait for EIO.
                while self._pump(0.02) and self._readable():
                    pass
                return self.status
            left = deadline - time.monotonic()
            if left <= 0:
                raise Timeout("wait: the child still runs; output: %r"
                              % self.output[-2000:])
            self._pump(min(left, 0.05))

    def _decode_status(self, raw):
        if self.report is not None:  # the shell stand-in's report
            words = b""
            while True:
                chunk = os.read(self.report, 64)
                if not chunk:
                    break
                words += chunk
            words = words.split()
            if len(words) == 2 and words[0] == b"signal":
                return -int(words[1])
            if len(words) == 2 and words[0] == b"exit":
                return int(words[1])
            raise Timeout("the shell stand-in ended without the program's status")
        if os.WIFSIGNALED(raw):
            return -os.WTERMSIG(raw)
        return os.WEXITSTATUS(raw)

    def _readable(self):
        if self.master is None:
            return False
        ready, _, _ = select.select([self.master], [], [], 0)
        return bool(ready)

    def cpu_seconds(self):
        """The child's user plus system CPU time so far, from /proc."""
        with open("/proc/%d/stat" % self.pid, "rb") as f:
            stat = f.read()
        # The command name is in parentheses and may hold blanks.
        fields = stat[stat.rindex(b")") + 2:].split()
        utime, stime = int(fields[11]), int(fields[12])
        return (utime + stime) / os.sysconf("SC_CLK_TCK")

    def kill(self, sig=signal.SIGTERM):
        """Sends sig to the child (if it has not been reaped)."""
        if self.status is None:
            os.kill(self.pid, sig)

    def close_master(self):
        """Closes the master end: the child's terminal hangs up."""
        if self.master is not None:
            os.close(self.master)
            self.master = None
        # The kernel hangs the slave up at once (SIGHUP to the child, and its
        # reads end), even though this process still holds the slave open.
