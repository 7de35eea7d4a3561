"""The real binary in tmux, a terminal emulator we did not write.

Usage: python3 test_tmux.py VORNA [unittest arguments, e.g. TmuxTest.test_title]

Every test starts its own tmux server and reads the pane as a user would see
it. Replies that depend on the seed (which comes from how long the title
screen waited) are matched against every text they may take.
"""

import os
import re
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import accounts  # noqa: E402
from harness.screens import PROMPT, RECORD, TITLE, WELCOME, Farewell, Greeting, Intro  # noqa: E402
from harness.tmuxsession import Program, Tmux, cpu_seconds, quote  # noqa: E402

VORNA = None
HERE = os.path.dirname(os.path.abspath(__file__))
HELP = "Use simple, ordinary english with one point to each sentence."


def Reply(name, *texts):
    """A pattern for a reply row: one of texts, perhaps after the name prefix."""
    alternatives = "|".join(re.escape(t) for t in texts)
    return re.compile("(%s)?(%s)" % (re.escape(name + ", "), alternatives))


def Matches(row, want):
    if isinstance(want, re.Pattern):
        return want.fullmatch(row) is not None
    return row == want


def Last(lines):
    """The last row that shows anything."""
    shown = [line for line in lines if line]
    return shown[-1] if shown else ""


def ShowsRows(lines, want, top=0):
    """True when lines[top:] begin with the rows of want (texts or patterns)."""
    got = lines[top:top + len(want)]
    return len(got) == len(want) and all(Matches(g, w) for g, w in zip(got, want))


class TmuxTest(unittest.TestCase):
    def Start(self, cols=80, rows=25, args=()):
        t = Program(VORNA, args, cols=cols, rows=rows)
        self.addCleanup(t.close)
        return t

    def AssertRows(self, t, want, top=0):
        """Waits until the pane shows want from row top on."""
        t.wait_for(lambda lines: ShowsRows(lines, want, top),
                   what="these rows from row %d:\n%s" % (top + 1, "\n".join(map(str, want))))

    def Greet(self, t, name="Ann"):
        t.go_in(name)
        self.AssertRows(t, Greeting(name))

    def test_title_screen_as_shown(self):
        t = self.Start()
        t.wait_for(lambda lines: lines == TITLE, what="the title screen")
        t.wait_cursor((65, 22))  # just after the last contact text

    def test_greeting_after_a_key(self):
        t = self.Start()
        t.wait_for("Hit any key")
        t.keys("C-c")  # on the title screen an ordinary key, not the interrupt
        # The title is cleared; the key itself is not echoed.
        want = [WELCOME, "", PROMPT] + [""] * 22
        t.wait_for(lambda lines: lines == want, what="the name prompt alone")
        t.wait_cursor((36, 2))  # after the prompt's two blanks
        t.type("aNN")
        t.keys("Enter")
        want = Greeting("Ann", typed="aNN") + [""] * 17
        t.wait_for(lambda lines: lines == want, what="the whole greeting")
        t.wait_cursor((0, 8))
        t.keys("C-c")
        self.assertEqual(t.status(), 1)

    def test_interrupt_key_restores_the_terminal(self):
        # (name typed, then line typed, before Ctrl-C; the rows expected from
        # row 1 on). Ctrl-C at the name prompt, and in the line editor.
        cases = [
            (None, None, [WELCOME, "", PROMPT, "===>  warning", ""]),
            ("Ann", "i fe", Greeting("Ann") + ["i fe", "===>  warning", ""]),
        ]
        for name, line, want in cases:
            with self.subTest(name=name, line=line):
                t = self.Start()
                before = t.stty_before()
                if name is None:
                    t.to_name_prompt()
                else:
                    t.go_in(name)
                    t.type(line)
                    t.wait_for(lambda lines: lines[8] == line, what="the typed line")
                t.keys("C-c")
                self.assertEqual(t.status(), 1)
                self.assertEqual(t.stty_after(), before)
                self.AssertRows(t, want)
                t.close()

    def test_title_wait_costs_no_cpu(self):
        t = self.Start()
        pid = t.program_pid()
        t.wait_for("Hit any key")
        start = cpu_seconds(pid)
        began = time.monotonic()
        time.sleep(2.0)
        spent = cpu_seconds(pid) - start
        elapsed = time.monotonic() - began
        self.assertLess(spent, 0.05 * elapsed,
                        "the title screen used %.3f s of CPU in %.1f s" % (spent, elapsed))
        self.assertEqual(t.lines(), TITLE)  # still waiting

    def test_line_editing_reply_and_farewell(self):
        t = self.Start()
        before = t.stty_before()
        self.Greet(t)
        t.type("i feel tirex")
        t.wait_for(lambda lines: lines[8] == "i feel tirex", what="the typed line")
        t.keys("BSpace")  # erases the x on the screen and in the line
        t.wait_for(lambda lines: lines[8] == "i feel tire", what="the x erased")
        t.type("d")
        t.keys("Left")  # the arrow's scan code is 'K', which the editor takes
        t.wait_for(lambda lines: lines[8] == "i feel tiredK", what="the K typed")
        t.keys("Enter")
        reply = Reply("Ann", "Tell me more about feeling tiredk.",
                      "Why do you think you feel tiredk?")
        self.AssertRows(t, ["i feel tiredK", "", reply, ""], top=8)
        t.wait_cursor((0, 11))
        t.type("bye")
        t.keys("Enter")
        self.assertEqual(t.status(), 2)
        self.AssertRows(t, ["bye", "", Farewell("Ann"), "", "", "===>  HALT called"], top=11)
        self.assertEqual(t.stty_after(), before)

    def Consult(self, args, title_wait, lines):
        """A consultation with args, the title left after title_wait seconds:
        the screen after each line's reply, and the program itself."""
        t = self.Start(args=args)
        t.wait_for("Hit any key")
        time.sleep(title_wait)
        self.Greet(t)
        screens = []
        for n, line in enumerate(lines):
            t.type(line)
            t.keys("Enter")
            t.wait_cursor((0, 8 + 3 * (n + 1)))
            screens.append(t.lines())
        return t, screens

    def test_explain_and_seed_in_the_full_screen(self):
        lines = ["I feel you are mean to me", "do you think i am mad", "the weather is nice",
                 "can you help me with my work"]
        t, screens = self.Consult(["--seed", "4242", "--explain", "why.txt"], 0.1, lines)
        # Every reply on the screen is the one its account describes.
        text = open(os.path.join(t.dir, "why.txt")).read()
        told = accounts.Split(text)
        self.assertEqual([a[0] for a in told], ["Start"] + ["Turn %d" % n for n in range(1, 5)])
        self.assertIn("  Fixed:    --seed 4242 takes its place: the seed is 4242", told[0])
        for n, (line, screen) in enumerate(zip(lines, screens)):
            self.assertEqual(screen[8 + 3 * n], line)
            self.assertEqual(accounts.Field(told[n + 1], "Typed"), '"%s"' % line)
            self.assertEqual(accounts.Reply(told[n + 1]).rstrip(), screen[10 + 3 * n])
        self.assertEqual(os.stat(os.path.join(t.dir, "why.txt")).st_mode & 0o777, 0o600)
        t.type("bye")
        t.keys("Enter")
        self.assertEqual(t.status(), 2)
        self.assertEqual(accounts.Split(open(os.path.join(t.dir, "why.txt")).read())[-1][0],
                         "Turn 5")

        # The same seed after another wait gives the same consultation, and
        # without --explain the screen is the same.
        for args, wait in ((["--seed", "4242"], 1.5), (["--seed", "4242", "--explain", "w"], 0.6)):
            with self.subTest(args=args):
                _, again = self.Consult(args, wait, lines)
                self.assertEqual(again, screens)

    def test_escape_at_name_prompt_gives_empty_name(self):
        t = self.Start()
        t.to_name_prompt()
        t.keys("Escape")
        self.AssertRows(t, Greeting(""))
        t.type("help")
        t.keys("Enter")
        self.AssertRows(t, ["help", "", Reply("", HELP)], top=8)
        t.type("bye")
        t.keys("Enter")
        self.assertEqual(t.status(), 2)
        self.AssertRows(t, ["bye", "", Farewell(""), "", "", "===>  HALT called"], top=11)

    def test_last_screen_stays_and_shell_prompt_follows(self):
        # An interactive shell in the pane, as a user has it.
        t = Tmux(quote("env", "PS1=vorna-test$ ", "ENV=", "sh", "-i"))
        self.addCleanup(t.close)
        t.wait_for("vorna-test$")
        t.type(quote(VORNA))
        t.keys("Enter")
        self.Greet(t)
        t.type("bye")
        t.keys("Enter")
        # No alternate screen: the whole consultation stays, the halt report
        # below the farewell, and the shell's prompt on the row after it.
        want = Greeting("Ann") + ["bye", "", Farewell("Ann"), "", "", "===>  HALT called",
                                  "vorna-test$"]
        self.AssertRows(t, want)
        t.type("echo status=$?")
        t.keys("Enter")
        t.wait_for("status=2")

    def test_larger_window_shows_screen_top_left(self):
        t = self.Start(cols=100, rows=40)
        want = TITLE + [""] * 15
        t.wait_for(lambda lines: lines == want, what="the title at the top-left")
        t.wait_cursor((65, 22))
        t.go_in()
        self.AssertRows(t, Greeting("Ann") + [""] * 32)
        t.wait_cursor((0, 8))

    def AssertView(self, t, screen, rows):
        """Waits until the pane shows a window of rows rows of the screen whose
        rows above the cursor are screen (texts or patterns; the cursor row
        and those below it are blank), placed so that the cursor is on it."""
        full = (screen + [""] * 25)[:25]

        def Shown(lines):
            x, y = t.cursor()
            top = len(screen) - y
            return (x == 0 and 0 <= top <= 25 - rows
                    and ShowsRows(lines, full[top:top + rows]))

        t.wait_for(Shown, what="a view of these rows with the cursor below them:\n"
                   + "\n".join(map(str, screen)))

    def test_short_window_follows_the_cursor(self):
        rows = 20
        t = self.Start(rows=rows)
        # The title's cursor is on screen row 23, so the view shows rows 4 to 23.
        want = TITLE[3:23]
        t.wait_for(lambda lines: lines == want, what="title rows 4 to 23")
        t.wait_cursor((65, rows - 1))

        t.keys("x")

        # Wherever the view now starts, the prompt row is on it, with the cursor.
        def PromptAtCursor(lines):
            x, y = t.cursor()
            return x == 36 and lines[y] == PROMPT

        t.wait_for(PromptAtCursor, what="the prompt at the cursor")
        t.type("Ann")
        t.keys("Enter")
        screen = Greeting("Ann")
        self.AssertView(t, screen, rows)

        # Six turns take the screen past its own bottom; the view keeps up.
        for turn in range(6):
            t.type("help")
            t.keys("Enter")
            screen = (screen + ["help", "", Reply("Ann", HELP)])[-24:]
            self.AssertView(t, screen, rows)
        t.wait_cursor((0, rows - 1))
        t.type("bye")
        t.keys("Enter")
        self.assertEqual(t.status(), 2)
        # The halt report goes below the farewell, the terminal scrolling for it.
        tail = ["bye", "", Farewell("Ann"), "", "", "===>  HALT called", ""]
        self.AssertRows(t, tail, top=rows - len(tail))

    def test_window_shrunk_and_grown_again_keeps_the_cursor_in_view(self):
        # The window made shorter than the screen while the program waits:
        # the view follows the cursor, and a key typed shows where it is.
        t = self.Start()
        self.Greet(t)
        rows = 6
        t.resize(80, rows)
        self.AssertView(t, Greeting("Ann"), rows)
        t.type("i fe")
        t.wait_for(lambda lines: t.cursor() == (4, rows - 1) and lines[rows - 1] == "i fe",
                   what="the typed text at the cursor, on the last row")
        # Back to its full height: the whole screen at the top-left again.
        t.resize(80, 25)
        self.AssertRows(t, Greeting("Ann") + ["i fe"] + [""] * 16)
        t.wait_cursor((4, 8))
        t.keys("C-c")
        self.assertEqual(t.status(), 1)


    def test_dumb_terminal_shows_each_prompt_and_key_as_it_comes(self):
        # TERM=dumb: plain lines, no cursor addressing; the title's last line
        # and the name prompt are out before they are answered, each key is
        # echoed as typed, and Backspace erases with BS SP BS.
        t = Program("env", ("TERM=dumb", VORNA))
        self.addCleanup(t.close)
        before = t.stty_before()
        t.wait_for(lambda lines: any(line.startswith(" Hit any key to go.") for line in lines),
                   what="the title's prompt")
        t.keys("x")
        t.wait_for(lambda lines: Last(lines) == PROMPT, what="the name prompt")
        t.type("Ab")
        t.wait_for(lambda lines: Last(lines) == PROMPT + "  Ab", what="the echo")
        t.keys("BSpace")
        t.wait_for(lambda lines: Last(lines) == PROMPT + "  A", what="the erasure")
        t.type("nn")
        t.keys("Enter")
        t.wait_for(Intro("Ann"))
        t.type("i fe")
        t.wait_for(lambda lines: Last(lines) == "i fe", what="the typed line")
        t.keys("C-c")
        self.assertEqual(t.status(), 1)
        t.wait_for("===>  warning")
        self.assertEqual(t.stty_after(), before)
        # The lines came one after another, as text: the greeting stands
        # below the title's last line, not over it.
        lines = t.lines()
        title = [i for i, line in enumerate(lines) if line.startswith(" Hit any key")]
        welcome = lines.index(WELCOME)
        self.assertTrue(title and title[0] < welcome, "\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_tmux.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
