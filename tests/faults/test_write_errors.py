"""Output that cannot be written, standard descriptors that are closed, and
output that is blocked when a stop is requested.

- A file-size limit (`ulimit -f`), a full device (/dev/full), a saved copy
  that cannot be written: the program ends with the warning's status 1 (also
  after a farewell), says on standard error what could not be written and
  why, and gives the terminal back when the keys come from one.
- Standard input, output or error closed at start (`vorna <&-`): the program
  takes nothing of its own for them; a closed input is the end of input.
- A stop request (SIGTERM, SIGINT, SIGHUP) while the output is blocked, into
  a pipe nobody reads (blocking or not) or a terminal nobody reads: the
  program gives up what it cannot write and ends with status 1 within a
  bound far above the 200 ms it waits. Until then, blocked, it uses no CPU
  to speak of.

Against the binary of commit 1dac6b1: under the file-size limit it died of
SIGXFSZ (leaving the terminal raw), into /dev/full it ended with status 2
and no message, with standard input closed it waited on its own signal pipe
for ever, and a stop request while the output was blocked was never seen
(a pipe, blocking or not, and the terminal). Every case below failed
there, except standard output or error closed alone (and the saved copy
failed only because --save is a later option).
"""

import fcntl
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402
from harness import process  # noqa: E402

# How soon a stop request must end a program whose output is blocked: it
# gives up after 200 ms; the rest is room for a loaded machine.
END_WITHIN = 5.0

TOO_LARGE = b"vorna: cannot write the transcript: File too large\n"
NO_SPACE = b"vorna: cannot write the transcript: No space left on device\n"


# CPU a blocked program may use in a second (a spin would take all of it).
IDLE_CPU = 0.25


def talk(turns, farewell=True):
    return fs.conversation(turns) + (b"bye\n" if farewell else b"")


class FailedWrites(unittest.TestCase):
    def test_file_size_limit(self):
        whole = fs.run_plain(talk(2000))
        limit = 4096
        with tempfile.TemporaryFile() as out:
            r = fs.run_plain(talk(2000), stdout=out.fileno(), file_size_limit=limit)
            out.seek(0)
            got = out.read()
        self.assertEqual(r.status, 1)  # not -SIGXFSZ
        self.assertEqual(r.err, TOO_LARGE)
        self.assertEqual(got, whole.out[:limit], "as much as the limit allows")

    def test_full_device(self):
        for farewell in (True, False):
            with self.subTest(farewell=farewell), open("/dev/full", "wb") as full:
                r = fs.run_plain(talk(20, farewell), stdout=full.fileno())
                self.assertEqual(r.status, 1)
                self.assertEqual(r.err, NO_SPACE)

    def test_saved_copy_on_a_full_device(self):
        # The consultation ends at the first line the copy could not take,
        # with the warning on the transcript, which was written until then.
        whole = fs.run_plain(talk(20))
        r = fs.run_plain(talk(20), args=["--save", "/dev/full"])
        self.assertEqual(r.status, 1)
        self.assertEqual(r.err,
                         b"vorna: cannot write the saved consultation: No space left on device\n")
        self.assertTrue(r.out.endswith(fs.WARNING), r.out[-200:])
        self.assertTrue(whole.out.startswith(r.out[:-len(fs.WARNING)]))

    def check_keys_from_a_terminal(self, out, limit, message):
        # The keys come from a terminal in raw mode; the transcript goes to
        # out, which fails after a while. The message is said on the
        # terminal, which is given back first.
        with fs.start_session(stdout=out.fileno()) as s:
            if limit is not None:
                resource.prlimit(s.pid, resource.RLIMIT_FSIZE, (limit, limit))
            s.send(b"x")
            s.send(b"Ann\r")
            deadline = time.monotonic() + fs.TIMEOUT
            while s.status is None:
                self.assertLess(time.monotonic(), deadline, "never ended")
                try:
                    s.send(b"tell me about my mother\r", timeout=0.5)
                    s.wait(0.05)
                except fs.ptysession.Timeout:
                    pass
            self.assertEqual(s.status, 1)
            self.assertEqual(s.termios_now(), s.initial_termios)
            self.assertIn(message.replace(b"\n", b"\r\n"), s.output)

    def test_file_size_limit_with_keys_from_a_terminal(self):
        with tempfile.TemporaryFile() as out:
            self.check_keys_from_a_terminal(out, 4096, TOO_LARGE)

    def test_full_device_with_keys_from_a_terminal(self):
        with open("/dev/full", "wb") as full:
            self.check_keys_from_a_terminal(full, None, NO_SPACE)


def run_with_closed(closed, stdin_data):
    """Runs the binary with the descriptors in closed closed; the others are
    a file of stdin_data, and files for the output and errors. Returns
    (status, output, errors); a run that does not end fails the test."""
    with tempfile.TemporaryFile() as fin, tempfile.TemporaryFile() as fout, \
            tempfile.TemporaryFile() as ferr:
        fin.write(stdin_data)
        fin.seek(0)

        def close():
            for fd in closed:
                os.close(fd)

        p = subprocess.Popen([fs.BINARY], stdin=fin, stdout=fout, stderr=ferr,
                             env=fs.child_env(fs.C_ENV), preexec_fn=close)
        try:
            status = p.wait(timeout=fs.TIMEOUT)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            raise AssertionError("still running with %s closed" % (closed,))
        fout.seek(0)
        ferr.seek(0)
        return status, fout.read(), ferr.read()


class ClosedDescriptors(unittest.TestCase):
    def test_closed_standard_descriptors(self):
        _, whole, _ = run_with_closed((), talk(5))
        cases = [
            # closed, what is on the output, the status
            ((0,), None, 1),  # no input at all: the end of input at the title
            ((1,), b"", 2),
            ((2,), whole, 2),
            ((0, 1, 2), b"", 1),
        ]
        for closed, output, status in cases:
            with self.subTest(closed=closed):
                got_status, got, err = run_with_closed(closed, talk(5))
                self.assertEqual(got_status, status)
                self.assertEqual(err, b"")
                if output is not None:
                    self.assertEqual(got, output)
                else:
                    self.assertIn(b"Hit any key", got)
                    self.assertTrue(got.endswith(fs.WARNING), got[-100:])


def wait_for_end(pid, limit):
    """Waits, without reading the program's output, until it has ended (a
    zombie); returns whether it did within limit seconds."""
    return process.wait_state(pid, "Z", limit) is not None


class BlockedOutput(unittest.TestCase):
    SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]

    def check_pipe(self, sig, nonblocking):
        with tempfile.TemporaryFile() as fin:
            fin.write(fs.conversation(20000))
            fin.seek(0)
            r, w = os.pipe()
            if nonblocking:
                fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
            p = subprocess.Popen([fs.BINARY], stdin=fin, stdout=w, stderr=subprocess.DEVNULL,
                                 env=fs.child_env(fs.C_ENV),
                                 restore_signals=True)
            os.close(w)
            try:
                fs.wait_blocked(r)
                # Blocked, the program waits rather than retries (a poll, not a spin).
                cpu = process.cpu_seconds(p.pid)
                time.sleep(1.0)
                self.assertLess(process.cpu_seconds(p.pid) - cpu, IDLE_CPU)
                p.send_signal(sig)
                ended = wait_for_end(p.pid, END_WITHIN)
            finally:
                if p.poll() is None and not ended:
                    p.kill()
                status = p.wait()
                os.close(r)
            self.assertTrue(ended, "still blocked %.0f s after the stop request" % END_WITHIN)
            self.assertEqual(status, 1)

    def test_pipe_nobody_reads(self):
        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name):
                self.check_pipe(sig, nonblocking=False)

    def test_nonblocking_pipe_nobody_reads(self):
        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name):
                self.check_pipe(sig, nonblocking=True)

    def test_terminal_nobody_reads(self):
        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name), fs.start_session() as s:
                fs.to_conversation(s)
                fill_terminal(self, s)
                s.kill(sig)
                self.assert_ends(s.pid)
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)

    def test_output_nobody_reads_ends_at_the_idle_timeout(self):
        # No signal: a terminal (as over ssh -tt), a plain transcript on one,
        # and a pipe whose reader stopped reading, with --idle-timeout.
        idle = 2
        for what, env in (("the full screen", fs.UTF8_ENV),
                          ("plain mode", dict(fs.UTF8_ENV, TERM="dumb"))):
            with self.subTest(what), fs.start_session(env=env,
                                                      args=["--idle-timeout", str(idle)]) as s:
                fs.to_conversation(s)
                fill_terminal(self, s)
                self.assertTrue(wait_for_end(s.pid, idle + END_WITHIN),
                                "still blocked %.0f s after the output stopped"
                                % (idle + END_WITHIN))
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)
        with self.subTest("a pipe"), blocked_pipe(["--idle-timeout", str(idle)]) as (p, _):
            self.assertTrue(wait_for_end(p.pid, idle + END_WITHIN),
                            "still blocked %.0f s after the output stopped" % (idle + END_WITHIN))
            self.assertEqual(p.wait(), 1)

    def assert_ends(self, pid):
        self.assertTrue(wait_for_end(pid, END_WITHIN),
                        "still blocked %.0f s after the stop request" % END_WITHIN)

    def test_stop_after_a_resize_cut_a_blocked_write_short(self):
        # A resize cuts the blocked write short; the rest is written by a
        # new write, which blocks at once. The stop request must cut that one
        # short too, not restart it.
        with self.subTest(output="pipe"), blocked_pipe() as (p, _):
            p.send_signal(signal.SIGWINCH)
            time.sleep(0.2)  # the next write begins
            p.send_signal(signal.SIGTERM)
            self.assert_ends(p.pid)
            self.assertEqual(p.wait(), 1)
        with self.subTest(output="terminal"), fs.start_session() as s:
            fs.to_conversation(s)
            fill_terminal(self, s)
            s.resize(24, 80)
            time.sleep(0.2)
            s.kill(signal.SIGTERM)
            self.assert_ends(s.pid)
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            self.assertEqual(s.termios_now(), s.initial_termios)

    def test_stop_while_the_reader_takes_a_little(self):
        # After the stop request the reader takes one page and stops: what
        # the program writes into that room must not block it again.
        with blocked_pipe() as (p, r):
            p.send_signal(signal.SIGTERM)
            time.sleep(0.05)  # well inside the 200 ms the output is waited for
            self.assertEqual(len(os.read(r, PAGE)), PAGE)
            self.assert_ends(p.pid)
            self.assertEqual(p.wait(), 1)

    def test_what_the_terminal_got_is_in_the_saved_copy(self):
        # Plain mode on a terminal (TERM=dumb) with --save: output given up
        # half-way through a line is in the saved copy whole, which is
        # written first.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "talk.txt")
            env = dict(fs.UTF8_ENV, TERM="dumb")
            with fs.start_session(env=env, args=["--save", path]) as s:
                fs.to_conversation(s)
                fill_terminal(self, s)
                s.kill(signal.SIGTERM)
                self.assert_ends(s.pid)
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                shown = s.output.replace(b"\r\n", b"\n")
            with open(path, "rb") as f:
                saved = f.read()
        self.assertGreater(len(shown), 10000)
        self.assertTrue(saved.startswith(shown),
                        "the terminal got %r, the saved copy has %r"
                        % (shown[-100:], saved[len(shown) - 100:len(shown)]))


# One page: the least a pipe holds.
PAGE = 4096


class blocked_pipe:
    """The program in plain mode (with args), its output into a pipe that
    holds one page and that nobody reads, once its write there has blocked:
    gives (process, reading end). The process is killed at the end if it
    still runs."""

    def __init__(self, args=()):
        self.args = list(args)

    def __enter__(self):
        self.fin = tempfile.TemporaryFile()
        self.fin.write(fs.conversation(20000))
        self.fin.seek(0)
        self.r, w = os.pipe()
        fcntl.fcntl(self.r, fcntl.F_SETPIPE_SZ, PAGE)
        self.p = subprocess.Popen([fs.BINARY] + self.args, stdin=self.fin, stdout=w,
                                  stderr=subprocess.DEVNULL, env=fs.child_env(fs.C_ENV))
        os.close(w)
        fs.wait_blocked(self.r)
        return self.p, self.r

    def __exit__(self, *exc):
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait()
        os.close(self.r)
        self.fin.close()
        return False


def fill_terminal(test, s):
    """Types lines without the screen being read, until the program's output
    has filled the terminal and it blocks, reading no more."""
    line = b"tell me about my mother and my father\r"
    deadline = time.monotonic() + fs.TIMEOUT
    stuck_since = None
    while True:
        test.assertLess(time.monotonic(), deadline, "the output never blocked")
        try:
            os.write(s.master, line)
            stuck_since = None
        except BlockingIOError:
            stuck_since = stuck_since or time.monotonic()
            if time.monotonic() - stuck_since > 0.5:
                break
            time.sleep(0.02)
    fs.wait_blocked(s.master)


if __name__ == "__main__":
    fs.main()
