"""The raw byte stream the real binary sends to a terminal.

Usage: python3 test_pty.py VORNA [unittest arguments]

Driven through harness.ptysession on a bare pseudo-terminal, so every byte the program
writes is seen, not only what an emulator makes of it.
"""

import os
import re
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness.ptysession import Session  # noqa: E402

VORNA = None
TIMEOUT = 30.0  # generous: the sanitizer build is slow and ctest runs many at once

# Switching to the alternate screen in any of its forms (1049, 1047, 47).
ALTERNATE_SCREEN = re.compile(rb"\x1b\[\?(1049|1047|47)h")

ANY_BYTE = re.compile(rb".", re.DOTALL)


class PtyTest(unittest.TestCase):
    def Start(self):
        s = Session()
        self.addCleanup(s.close)
        s.start(VORNA, rows=25, cols=80, env={"PATH": "/usr/bin:/bin", "TERM": "xterm"})
        s.read_until(b"Hit any key", TIMEOUT)
        s.send(b"x")
        s.read_until(b"first name?", TIMEOUT)
        s.send(b"Ann\r")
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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_pty.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
