"""Run a program on a fresh pseudo-terminal and talk to it, for tests.

Standard library only. A Session is a harness.channel.Channel (send,
read_until, read_for, read_quiet: every wait has a timeout), and the child is
killed when the session is closed (or garbage collected), so a test never
hangs on it.

    from harness.ptysession import Session
    with Session() as s:
        s.start("/path/to/vorna", rows=25, cols=80)
        s.read_until(b"Hit any key")
        s.send(b"x")
        s.read_until(b"first name?")
        status = s.wait()           # exit status, or -signal when killed
        print(s.output)             # every byte the child wrote so far

The parent keeps both ends of the pty open: the master to talk to the child,
the slave so that the terminal's settings can still be read with
termios_now() after the child has gone (a terminal restored on exit shows
here as the settings it had before the child started).
"""

import array
import errno
import fcntl
import os
import resource
import select
import signal
import struct
import termios
import time

from harness import process
from harness.channel import TIMEOUT, Channel, Timeout

__all__ = ["Session", "Timeout"]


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


class Session(Channel):
    """One child process on its own pseudo-terminal: the channel is the
    pty's master end."""

    def __init__(self):
        super().__init__()
        self.pid = None
        self.child = None  # our child: the program, or the shell stand-in
        self.report = None  # job control: where the stand-in says the status
        self.master = None
        self.slave = None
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

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    # -- the channel: the master end ---------------------------------------

    def _fileno(self):
        return self.master

    def _receive(self):
        try:
            return os.read(self.master, 65536)
        except OSError as e:
            if e.errno == errno.EIO:  # no process has the slave open but us
                return b""
            raise

    def _transmit(self, data):
        return os.write(self.master, data)

    # -- looking at the child ----------------------------------------------

    def termios_now(self):
        """The terminal's current settings (termios.tcgetattr list)."""
        return termios.tcgetattr(self.slave)

    def wait_read(self, timeout=TIMEOUT):
        """Waits until the child has read every byte sent to its terminal
        (none is left waiting on the slave's input queue)."""
        deadline = time.monotonic() + timeout
        while True:
            waiting = array.array("i", [0])
            fcntl.ioctl(self.slave, termios.FIONREAD, waiting)
            if waiting[0] == 0:
                return
            if time.monotonic() > deadline:
                raise Timeout("wait_read: %d bytes still unread" % waiting[0])
            self._pump(0.005)

    def resize(self, rows, cols):
        """Changes the pty's size; the kernel sends the child SIGWINCH."""
        _set_size(self.master, rows, cols)

    def wait(self, timeout=TIMEOUT):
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
        """The child's user plus system CPU time so far."""
        return process.cpu_seconds(self.pid)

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
