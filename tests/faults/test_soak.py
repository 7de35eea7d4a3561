"""A soak in plain mode: 100,000 turns answered one by one, with memory flat
and the time per turn steady (compared with a 1,000-turn run)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402


SHORT_TURNS = 1000
LONG_TURNS = 100000
MIB = 1024  # ru_maxrss counts KiB
# CPU time may grow with the number of turns, never faster: the long run may
# take this many times the short run's time per turn (which includes the
# start-up, so it errs on the generous side), and never less than FLOOR s.
CPU_FACTOR = 3.0
CPU_FLOOR = 1.0

LINES = [
    b"I feel sad about my mother", b"you are a machine",
    b"why do you never listen to me?", b"I think I need a holiday",
    b"my dreams are strange", b"can you help me", b"because I am tired",
    b"computers frighten me", b"yes", b"no I am not",
    b"I want to be happy", b"what do you think",
]


def answered(out):
    """Turns answered: every typed line is echoed, then a blank line."""
    return sum(out.count(b"\n" + line + b"\n\n") for line in LINES)


class Soak(unittest.TestCase):
    def test_many_turns(self):
        short = fs.run_plain(fs.conversation(SHORT_TURNS, LINES))
        long = fs.run_plain(fs.conversation(LONG_TURNS, LINES), timeout=600)
        for run, turns in [(short, SHORT_TURNS), (long, LONG_TURNS)]:
            self.assertEqual(run.status, 1)
            self.assertTrue(run.out.endswith(fs.WARNING), run.out[-300:])
            self.assertEqual(run.err, b"")
            self.assertEqual(answered(run.out), turns)
        self.assertLessEqual(long.maxrss_kib, short.maxrss_kib + MIB,
                             "peak memory %d KiB after %d turns, %d KiB after %d"
                             % (long.maxrss_kib, LONG_TURNS, short.maxrss_kib, SHORT_TURNS))
        bound = max(CPU_FACTOR * short.cpu * LONG_TURNS / SHORT_TURNS, CPU_FLOOR)
        self.assertLessEqual(long.cpu, bound,
                             "%.2f s of CPU for %d turns, %.3f s for %d"
                             % (long.cpu, LONG_TURNS, short.cpu, SHORT_TURNS))


if __name__ == "__main__":
    fs.main()
