"""Stop signals at every kind of wait: the program writes the "warning"
report, exits with status 1, and leaves the terminal's settings exactly as
it found them."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402


def at_title(s):
    pass


def at_name_prompt(s):
    fs.to_name_prompt(s)


def in_typed_line(s):
    fs.to_conversation(s)
    mark = len(s.output)
    s.send(b"i fe")
    s.read_until(b"i fe", timeout=fs.TIMEOUT, start=mark)


PLACES = [("title screen", at_title), ("name prompt", at_name_prompt),
          ("typed line", in_typed_line)]
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]


class StopSignals(unittest.TestCase):
    def test_each_signal_at_each_wait(self):
        for sig in SIGNALS:
            for place, reach in PLACES:
                with self.subTest(signal=sig.name, place=place), fs.start_session() as s:
                    reach(s)
                    self.assertNotEqual(s.termios_now(), s.initial_termios, "not in raw mode")
                    typed_end = len(s.output)
                    s.kill(sig)
                    self.assertEqual(s.wait(fs.TIMEOUT), 1, s.output[-500:])
                    report = s.output.find(b"===>  warning")
                    self.assertGreaterEqual(report, typed_end, s.output[-500:])
                    self.assertEqual(s.termios_now(), s.initial_termios)
                    # Nothing is lost: what was typed stays above the report.
                    if place == "typed line":
                        self.assertIn(b"i fe", s.output[:report])

    def test_signal_while_a_key_sequence_is_half_read(self):
        # ESC [ waits for the rest of an arrow key; the signal must not wait
        # for it.
        with fs.start_session() as s:
            fs.to_conversation(s)
            s.send(b"ab\x1b[")
            s.kill(signal.SIGTERM)
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            self.assertIn(b"===>  warning", s.output)
            self.assertEqual(s.termios_now(), s.initial_termios)


if __name__ == "__main__":
    fs.main()
