"""What the program does to a terminal's settings, and that it undoes it.

- Output flags that change what the renderer's bytes mean (OLCUC, OCRNL,
  ONOCR, ONLRET, OFILL, the delay flags), each set on the terminal before
  the program starts: while it runs they are off, OPOST and ONLCR stay on,
  and at the end the terminal is as found. The same on an output terminal
  that is not the input's (keys from a pipe), whose input settings are left
  alone.
- Keys typed before the program has taken the terminal still count.
- Ctrl-S and Ctrl-Q reach the program as keys; Ctrl-S does not stop the
  screen.
- On a terminal found with `stty -onlcr` the halt report's lines begin at
  the left edge (in tmux).
- Keys from a terminal and the transcript into a pipe (`vorna | tee log`):
  the terminal is raw while the program runs and as found at the end.

Against the binary of commit 1dac6b1 every flag case failed (the flags were
left on: with OLCUC the title came out in capitals); the keys typed ahead
and the pipe case passed there, and guard the start and the restore.
"""

import os
import signal
import sys
import termios
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402
from harness.channel import Pipe  # noqa: E402
from harness.screens import Farewell, Greeting  # noqa: E402
from harness.tmuxsession import Program  # noqa: E402

OFLAG = 1  # index of c_oflag in a termios.tcgetattr list
IFLAG, LFLAG = 0, 3

# Each flag with a value to set it to (the delay flags are fields).
FLAGS = [("OLCUC", termios.OLCUC, termios.OLCUC), ("OCRNL", termios.OCRNL, termios.OCRNL),
         ("ONOCR", termios.ONOCR, termios.ONOCR), ("ONLRET", termios.ONLRET, termios.ONLRET),
         ("OFILL", termios.OFILL, termios.OFILL), ("NLDLY", termios.NLDLY, termios.NL1),
         ("CRDLY", termios.CRDLY, termios.CR3), ("TABDLY", termios.TABDLY, termios.TAB3),
         ("BSDLY", termios.BSDLY, termios.BS1), ("VTDLY", termios.VTDLY, termios.VT1),
         ("FFDLY", termios.FFDLY, termios.FF1)]


def setting(mask, value):
    def setup(fd):
        t = termios.tcgetattr(fd)
        t[OFLAG] = (t[OFLAG] & ~mask) | value | termios.OPOST | termios.ONLCR
        termios.tcsetattr(fd, termios.TCSANOW, t)
    return setup


class OutputFlags(unittest.TestCase):
    def test_flags_off_while_running_and_back_at_the_end(self):
        for name, mask, value in FLAGS:
            with self.subTest(flag=name), fs.start_session(setup=setting(mask, value)) as s:
                self.assertEqual(s.initial_termios[OFLAG] & mask, value)
                fs.to_name_prompt(s)
                oflag = s.termios_now()[OFLAG]
                self.assertEqual(oflag & mask, 0)
                self.assertEqual(oflag & (termios.OPOST | termios.ONLCR),
                                 termios.OPOST | termios.ONLCR)
                s.send(b"\x03")
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)

    def test_capitals_flag_leaves_the_screen_alone(self):
        # What the terminal receives is what the renderer wrote.
        with fs.start_session(setup=setting(termios.OLCUC, termios.OLCUC)) as s:
            fs.to_conversation(s)
            self.assertNotIn(b"HIT ANY KEY", s.output)
            s.send(b"\x03")
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            # The report comes after the terminal is given back, as it was found.
            self.assertIn(b"\r\n===>  WARNING", s.output)

    def test_output_terminal_that_is_not_the_input(self):
        r, w = os.pipe()
        try:
            setup = setting(termios.OLCUC | termios.OCRNL, termios.OLCUC | termios.OCRNL)
            with fs.start_session(stdin=r, setup=setup) as s:
                os.close(r)
                r = None
                s.read_until(b"Hit any key", timeout=fs.TIMEOUT)
                now = s.termios_now()
                self.assertEqual(now[OFLAG] & (termios.OLCUC | termios.OCRNL), 0)
                # Not the keys' terminal: no raw mode on it.
                self.assertEqual(now[IFLAG], s.initial_termios[IFLAG])
                self.assertEqual(now[LFLAG], s.initial_termios[LFLAG])
                os.close(w)  # the end of input
                w = None
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)
        finally:
            for fd in (r, w):
                if fd is not None:
                    os.close(fd)


class TypedAhead(unittest.TestCase):
    def test_keys_typed_before_the_start_count(self):
        # Typed while the program starts, before it takes the terminal: the
        # title takes the first key, the name prompt the rest.
        with fs.start_session(typed_ahead=b"xAnn\r") as s:
            s.read_until(b"Now then Ann, would you care", timeout=fs.TIMEOUT)
            s.send(b"\x03")
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            self.assertEqual(s.termios_now(), s.initial_termios)


class FlowControl(unittest.TestCase):
    # Ctrl-S and Ctrl-Q are keys like any other: at the title screen they
    # are the key it waits for, and in a line Ctrl-S does not stop the
    # screen (the terminal's flow control is off while the program runs).
    def test_ctrl_s_and_ctrl_q_are_keys(self):
        for name, key in (("Ctrl-S", b"\x13"), ("Ctrl-Q", b"\x11")):
            with self.subTest(key=name), fs.start_session() as s:
                s.send(key)
                s.read_until(b"first name?", timeout=fs.TIMEOUT)
                s.send(b"Ann\r")
                s.read_until(b"bothering you?", timeout=fs.TIMEOUT)
                mark = len(s.output)
                s.send(key + b"i feel")
                s.read_until(b"i feel", timeout=fs.TIMEOUT, start=mark)
                s.send(b"\x03")
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertEqual(s.termios_now(), s.initial_termios)


class LineFeedWithoutReturn(unittest.TestCase):
    # On a terminal found with `stty -onlcr` (a line feed keeps the column),
    # the screen and the halt report after it are drawn as on any other: no
    # line of the report begins where the one above it ended.
    def test_the_halt_report_begins_at_the_left_edge(self):
        cases = [
            # typed, then the key that ends, the rows from row 9, the status
            ("i fe", "C-c", ["i fe", "===>  warning", ""], 1),
            ("bye", "Enter", ["bye", "", Farewell("Ann"), "", "", "===>  HALT called", ""], 2),
        ]
        for typed, key, rows, status in cases:
            with self.subTest(typed=typed):
                t = Program(fs.BINARY, env={"LC_ALL": "C.UTF-8"}, stty=["-onlcr"])
                self.addCleanup(t.close)
                t.go_in("Ann")
                t.type(typed)
                t.wait_for(lambda lines: lines[8] == typed, what="the typed line")
                t.keys(key)
                self.assertEqual(t.status(), status)
                lines = t.wait_for(lambda lines: lines[8:8 + len(rows)] == rows,
                                   what="these rows from row 9:\n" + "\n".join(rows))
                self.assertEqual(lines[:8], Greeting("Ann"))
                self.assertEqual(t.stty_after(), t.stty_before())
                t.close()


class TranscriptIntoAPipe(unittest.TestCase):
    def test_keys_from_a_terminal_into_tee(self):
        for ending, status in ((b"bye\r", 2), (b"\x03", 1), (signal.SIGTERM, 1)):
            with self.subTest(ending=ending):
                r, w = os.pipe()
                try:
                    with Pipe(r) as tee, fs.start_session(stdout=w) as s:
                        os.close(w)
                        w = None
                        # Finished lines only, which every version writes at once.
                        tee.read_until(b"In cash.\n")
                        self.assertNotEqual(s.termios_now(), s.initial_termios, "not raw")
                        s.send(b"x")
                        tee.read_until(b"comfortable.\n")
                        s.send(b"Ann\r")
                        tee.read_until(b"interesting case.\n")
                        if isinstance(ending, bytes):
                            s.send(ending)
                        else:
                            s.kill(ending)
                        tee.read_until(b"===>  ")
                        self.assertEqual(s.wait(fs.TIMEOUT), status)
                        self.assertEqual(s.termios_now(), s.initial_termios)
                        self.assertEqual(s.output, b"", "nothing on the terminal")
                        got = tee.read_to_end()
                finally:
                    if w is not None:
                        os.close(w)
                self.assertIsNone(fs.plain_output_problem(got, utf8=True))


if __name__ == "__main__":
    fs.main()
