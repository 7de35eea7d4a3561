"""Behaviours a mutation pass found no test for, each a fault a user would see.

- Backspace at the empty name prompt rings, and erases nothing: the prompt
  "...first name?  " stays, the cursor after it (in tmux, as a user sees it).
- One argument with blanks inside (`vorna "Ann Smith"`) is the same words
  given as separate arguments: the first is the name, the rest typed ahead.

The others of that pass are tested where they belong: the settings while
stopped and raw mode after a resume in test_suspend.py, `vorna | tee log` in
test_terminal_modes.py, the crash signals in test_fatal_signals.py.
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402
from harness.tmuxsession import Program  # noqa: E402

PROMPT = "Now then, what is your first name?"


class NamePrompt(unittest.TestCase):
    def test_backspace_at_the_empty_prompt_erases_nothing(self):
        t = Program(fs.BINARY, env={"LC_ALL": "C.UTF-8"})
        self.addCleanup(t.close)
        t.wait_for("Hit any key")
        t.keys("x")
        t.wait_for(PROMPT)
        at = (len(PROMPT) + 2, 2)
        t.wait_cursor(at)
        t.keys("BSpace", "BSpace", "BSpace")
        # A letter typed next lands right after the prompt, which is whole.
        t.type("A")
        t.wait_for(lambda lines: lines[2] == PROMPT + "  A", what="the letter after the prompt")
        t.wait_cursor((at[0] + 1, at[1]))
        t.keys("BSpace")
        t.wait_for(lambda lines: lines[2] == PROMPT, what="the letter erased")
        t.wait_cursor(at)
        t.keys("BSpace")
        t.type("Ann")
        t.keys("Enter")
        t.wait_for("Now then Ann, would you care")
        self.assertEqual(t.lines()[2], PROMPT + "  Ann")
        t.keys("C-c")
        self.assertEqual(t.status(), 1)


class Arguments(unittest.TestCase):
    def test_blanks_inside_an_argument_separate_words(self):
        rest = b"x\nI feel sad\nbye\n"
        cases = [
            (["Ann Smith"], ["Ann", "Smith"]),
            (["Ann", "I feel sad"], ["Ann", "I", "feel", "sad"]),
            (["Ann Smith", "is here"], ["Ann", "Smith", "is", "here"]),
        ]
        for joined, separate in cases:
            with self.subTest(args=joined):
                got = fs.run_plain(rest, args=joined)
                want = fs.run_plain(rest, args=separate)
                self.assertEqual(got.status, 2)
                self.assertEqual(got.out, want.out)
                self.assertIn(b"Okay, Ann.", got.out)


if __name__ == "__main__":
    fs.main()
