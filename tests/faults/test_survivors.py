"""Behaviours a mutation pass found no test for, each a fault a user would see.

- Backspace at the empty name prompt rings, and erases nothing: the prompt
  "...first name?  " stays, the cursor after it (in tmux, as a user sees it).
- Ctrl-D after an accented letter (two bytes in UTF-8, not taken by the
  line editor) and Backspace ends the input, as on any empty line.
- One argument with blanks inside (`vorna "Ann Smith"`) is the same words
  given as separate arguments: the first is the name, the rest typed ahead.
- With the keys from a file and the screen on a terminal, Ctrl-D, Ctrl-Z and
  Ctrl-L in the file are not the terminal's keys.
- Keys from a pipe are not timed: however late they come, the transcript is
  the one keys from a file give.

The others of that pass are tested where they belong: the settings while
stopped and raw mode after a resume in test_suspend.py, `vorna | tee log` in
test_terminal_modes.py, the crash signals in test_fatal_signals.py.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402
from harness.screens import PROMPT  # noqa: E402
from harness.tmuxsession import Program  # noqa: E402



class NamePrompt(unittest.TestCase):
    def test_backspace_at_the_empty_prompt_erases_nothing(self):
        t = Program(fs.BINARY, env={"LC_ALL": "C.UTF-8"})
        self.addCleanup(t.close)
        t.to_name_prompt()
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


class CtrlD(unittest.TestCase):
    def test_after_an_accented_letter_and_backspace(self):
        # An accented letter, two bytes in UTF-8, that the line editor does
        # not take, then Backspace: the line is as empty as before, and
        # Ctrl-D there ends the input.
        t = Program(fs.BINARY, env={"LC_ALL": "C.UTF-8"})
        self.addCleanup(t.close)
        t.go_in("Ann")
        t.type("\u00e9")
        t.keys("BSpace", "C-d")
        t.wait_for(lambda lines: lines[8:10] == ["", "===>  warning"], what="the warning")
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



class KeysFromAPipeOrFile(unittest.TestCase):
    def test_the_terminals_own_keys_only_from_the_terminal(self):
        # Screen on the terminal, keys from a file: Ctrl-D, Ctrl-Z and Ctrl-L
        # in it are bytes like any other (dropped), not the terminal's keys.
        with tempfile.TemporaryFile() as keys:
            keys.write(b"x\nAnn\n\x04\nI feel sad\x1a\x0c\nbye\n")
            keys.seek(0)
            with fs.start_session(stdin=keys.fileno()) as s:
                self.assertEqual(s.wait(fs.TIMEOUT), 2)
                self.assertIn(b"I feel sad", s.output)
                self.assertIn(b"I'll forward the bill.", s.output)

    def test_keys_from_a_pipe_are_not_timed(self):
        # The title's wait sets the seed; keys from a pipe, however late they
        # come, give the transcript that keys from a file give.
        talk = fs.conversation(12) + b"bye\n"
        from_file = fs.run_plain(talk)
        r, w = os.pipe()
        p = subprocess.Popen([fs.BINARY], stdin=r, stdout=subprocess.PIPE,
                             env=fs.child_env(fs.C_ENV))
        os.close(r)
        time.sleep(0.3)
        os.write(w, talk)
        os.close(w)
        out, _ = p.communicate(timeout=fs.TIMEOUT)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(out, from_file.out)


if __name__ == "__main__":
    fs.main()
