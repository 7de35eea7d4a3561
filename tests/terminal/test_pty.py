"""The raw byte stream the real binary sends to a terminal.

Usage: python3 test_pty.py VORNA [unittest arguments]

Driven through harness.ptysession on a bare pseudo-terminal, so every byte the program
writes is seen, not only what an emulator makes of it.
"""

import os
import re
import stat
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness.channel import TIMEOUT  # noqa: E402
from harness.output import plain_problem  # noqa: E402
from harness.ptysession import Session  # noqa: E402

VORNA = None

# Switching to the alternate screen in any of its forms (1049, 1047, 47).
ALTERNATE_SCREEN = re.compile(rb"\x1b\[\?(1049|1047|47)h")

ANY_BYTE = re.compile(rb".", re.DOTALL)


class PtyTest(unittest.TestCase):
    def Start(self, args=(), name=b"Ann\r"):
        """Starts the program, takes it past the title and gives it name (None:
        the command line answers the name prompt); returns at the first line."""
        s = Session()
        self.addCleanup(s.close)
        s.start(VORNA, args=args, rows=25, cols=80,
                env={"PATH": "/usr/bin:/bin", "TERM": "xterm"})
        s.read_until(b"Hit any key", TIMEOUT)
        s.send(b"x")
        if name is not None:
            s.read_until(b"first name?", TIMEOUT)
            s.send(name)
        s.read_until(b"bothering you?", TIMEOUT)
        s.read_quiet(0.2, TIMEOUT)
        return s

    def test_whole_consultation_never_uses_the_alternate_screen(self):
        s = self.Start()
        # Enough turns to scroll the screen several times.
        for line in (b"i feel tired\r", b"help\r", b"do you love me?\r") * 4:
            s.send(line)
            s.read_quiet(0.2, TIMEOUT)
        s.send(b"bye\r")
        self.assertEqual(s.wait(TIMEOUT), 2)
        self.assertIn(b"===>  HALT called", s.output)
        self.assertIsNone(ALTERNATE_SCREEN.search(s.output), s.output)
        self.assertEqual(s.termios_now(), s.initial_termios)

    def test_a_typed_character_costs_few_bytes(self):
        s = self.Start()
        line = b"my sister thinks the weather is awful today"
        begin = len(s.output)
        for i, ch in enumerate(line):
            mark = len(s.output)
            s.send(bytes([ch]))
            # Each echo is drawn before the next key is read; wait for it. (A
            # blank typed on a blank cell may be only a cursor movement.)
            s.read_until(ANY_BYTE, TIMEOUT, start=mark)
        s.read_quiet(0.2, TIMEOUT)
        spent = len(s.output) - begin
        self.assertLessEqual(spent, 8 * len(line),
                             "typing %d characters wrote %d bytes: %r"
                             % (len(line), spent, s.output[begin:]))
        s.send(b"\x03")
        self.assertEqual(s.wait(TIMEOUT), 1)

    def test_ctrl_d_ends_a_line_that_holds_nothing(self):
        # However the line came to hold nothing: a count of the bytes typed
        # since Enter, kept before the keys were decoded, missed the first
        # three.
        cases = [
            ("the name typed ahead, the title's key, the first line", ["Ann"], []),
            ("the left arrow's K, erased", [], [b"\x1b[D", b"\x7f"]),
            ("a key the line editor drops", [], [b"~"]),
            ("a character above z, then Backspace", [], ["\u00e9".encode(), b"\x7f"]),
        ]
        for name, args, keys in cases:
            with self.subTest(name):
                s = self.Start(args, name=None if args else b"Ann\r")
                for key in keys:
                    s.send(key)
                    s.read_quiet(0.2, TIMEOUT)
                s.send(b"\x04")
                self.assertEqual(s.wait(TIMEOUT), 1)
                self.assertIn(b"===>  warning", s.output)

    def test_saved_consultation_is_the_plain_transcript(self):
        # The full screen on the terminal; the file gets the lines of text
        # plain mode would write, line by line as they are finished.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "talk.txt")
            s = self.Start(["--save", path])
            s.send(b"i feel tired\r")
            s.read_until(re.compile(rb"tired[.?]"), TIMEOUT)  # either template
            s.read_quiet(0.2, TIMEOUT)
            with open(path, "rb") as f:
                so_far = f.read()
            self.assertIn(b"\ni feel tired\n\n", so_far)
            self.assertRegex(so_far, rb"tired[.?]\n$")  # the reply's line is out too
            s.send(b"bye\r")
            self.assertEqual(s.wait(TIMEOUT), 2)
            with open(path, "rb") as f:
                saved = f.read()
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertIn(b"\nNow then, what is your first name?  Ann\n", saved)
        self.assertIn(b"\nNow then Ann, would you care to discuss what is bothering you?\n"
                      b"i feel tired\n\n", saved)
        self.assertTrue(saved.endswith(b"I'll forward the bill.\n\n\n===>  HALT called\n"),
                        saved[-100:])
        self.assertIsNone(plain_problem(saved, False), saved)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_pty.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
