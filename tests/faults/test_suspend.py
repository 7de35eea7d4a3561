"""Suspending: by the Ctrl-Z key, by SIGTSTP, SIGTTIN and SIGTTOU.

- As a session leader (a terminal window's program, a tmux pane's) the
  program's process group is orphaned, and the kernel discards the stop:
  the program must be raw again at once and redraw, so that a typed line
  is echoed once, by the program.
- Started by a shell with job control (here a small stand-in on the pty,
  on a terminal taller than the 25 rows the screen takes), the program
  really stops: while it is stopped the terminal's settings are as found
  and the scroll region is reset, with the cursor shown; once continued it
  takes the terminal again, redraws the screen, and a key typed without
  Enter is echoed once (then Enter does not echo it a second time, as a
  terminal left cooked would). A second suspend goes as the first.

Against the binary of commit 1dac6b1: a discarded SIGTSTP left the terminal
cooked for the rest of the run (the line echoed twice); a real SIGTSTP gave
the settings back but left the scroll region at rows 1 to 25; SIGTTIN and
SIGTTOU stopped it with the terminal raw, and a discarded one was not
followed by a redraw; Ctrl-Z was not a suspend at all. Every case failed
there.
"""

import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402
from harness import process  # noqa: E402

CTRL_Z = "the Ctrl-Z key"
WAYS = [CTRL_Z, signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU]

# Setting the scroll region, or resetting it.
SCROLL_REGION = re.compile(rb"\x1b\[(\d*;\d*)?r")


def way_name(way):
    return way if isinstance(way, str) else way.name


def suspend(s, way):
    if way == CTRL_Z:
        s.send(b"\x1a")
    else:
        s.kill(way)


def wait_state(pid, state):
    if process.wait_state(pid, state, fs.TIMEOUT) is None:
        raise AssertionError("process %d never in state %s" % (pid, state))


class Suspend(unittest.TestCase):
    def assert_typed_once(self, s, raw):
        """The terminal is raw as before, and one key, then Enter, is echoed once."""
        fs.settle(s)
        self.assertEqual(s.termios_now(), raw)
        mark = len(s.output)
        s.send(b"7")
        s.read_until(b"7", timeout=fs.TIMEOUT, start=mark)
        fs.settle(s, 0.2)
        s.send(b"\r")
        # The reply (no reply holds a digit) comes after the typed line's
        # break and a blank line.
        s.read_until(re.compile(rb"7\r*\n\r*\n\r*\n?[A-Z]"), timeout=fs.TIMEOUT, start=mark)
        fs.settle(s, 0.2)
        self.assertEqual(s.output[mark:].count(b"7"), 1, s.output[mark:])

    def test_a_stop_the_kernel_discards(self):
        for way in WAYS:
            with self.subTest(way=way_name(way)), fs.start_session() as s:
                fs.to_conversation(s)
                fs.settle(s)
                raw = s.termios_now()
                mark = len(s.output)
                suspend(s, way)
                s.read_until(b"bothering you?", timeout=fs.TIMEOUT, start=mark)  # redrawn
                self.assert_typed_once(s, raw)
                s.send(b"\x03")
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)

    def test_stopped_and_continued(self):
        for way in WAYS:
            with self.subTest(way=way_name(way)), \
                    fs.start_session(rows=30, job_control=True) as s:
                fs.to_conversation(s)
                fs.settle(s)
                raw = s.termios_now()
                self.assertNotEqual(raw, s.initial_termios)
                for _ in range(2):  # the second as the first
                    mark = len(s.output)
                    suspend(s, way)
                    wait_state(s.pid, "T")
                    # While stopped: as found, the whole terminal scrolls, the
                    # cursor is shown.
                    self.assertEqual(s.termios_now(), s.initial_termios)
                    s.read_until(b"\x1b[?25h", timeout=fs.TIMEOUT, start=mark)
                    fs.settle(s, 0.2)
                    self.assertEqual(SCROLL_REGION.findall(s.output[mark:])[-1:], [b""],
                                     "the scroll region is not reset")
                    mark = len(s.output)
                    os.kill(s.pid, signal.SIGCONT)
                    wait_state(s.pid, "S")
                    s.read_until(b"bothering you?", timeout=fs.TIMEOUT, start=mark)  # redrawn
                    self.assert_typed_once(s, raw)
                s.send(b"\x03")
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)


if __name__ == "__main__":
    fs.main()
