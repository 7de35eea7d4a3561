"""The terminal goes away (the pseudo-terminal's master is closed): the
program ends at once, with status 1, and spends no CPU on the way."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402
from harness import process  # noqa: E402


# How soon the program must end once its terminal is gone: one poll wakes it,
# so it is at once in truth; a second leaves room for a loaded machine and
# the sanitizer build, and is still far below any wait the program makes.
EXIT_WITHIN = 1.0
# CPU the program may use between losing its terminal and ending: writing the
# report and exiting (under the sanitizers too), never a spin.
CPU_ALLOWANCE = 0.25


class LostTerminal(unittest.TestCase):
    def check_lost(self, reach, block_hangup=False):
        # With SIGHUP blocked (inherited by the child) the hang-up signal
        # never arrives, and the program must notice the dead terminal by
        # its reads and writes alone.
        if block_hangup:
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGHUP})
        try:
            s = fs.start_session()
        finally:
            if block_hangup:
                signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGHUP})
        with s:
            reach(s)
            fs.settle(s)
            cpu_before = s.cpu_seconds()
            s.close_master()
            took = process.wait_state(s.pid, "Z", fs.TIMEOUT)  # not yet reaped
            self.assertIsNotNone(took, "still running after the terminal went away")
            cpu_spent = s.cpu_seconds() - cpu_before
            self.assertLess(took, EXIT_WITHIN)
            self.assertLess(cpu_spent, CPU_ALLOWANCE)
            self.assertEqual(s.wait(fs.TIMEOUT), 1)

    def test_at_the_title_screen(self):
        self.check_lost(lambda s: None)

    def test_at_the_name_prompt(self):
        self.check_lost(fs.to_name_prompt)

    def test_in_a_typed_line(self):
        def reach(s):
            fs.to_conversation(s)
            s.send(b"my head")
        self.check_lost(reach)

    def test_without_the_hangup_signal(self):
        for place, reach in [("title screen", lambda s: None),
                             ("conversation", fs.to_conversation)]:
            with self.subTest(place=place):
                self.check_lost(reach, block_hangup=True)


if __name__ == "__main__":
    fs.main()
