"""The full-screen terminal under a real shell's job control, in tmux: bash
and dash, each interactive in the pane, the program started by typing its
name.

- Ctrl-Z, on a pane taller than the screen's 25 rows: the shell's prompt
  comes back with the terminal as found (the settings, checked by `stty -g`
  while the program is stopped; the whole pane scrolls; the cursor shown),
  commands work; `fg` redraws the screen, a key is echoed once, the
  consultation goes on to its farewell.
- Continued in the background (bg), or started there (`vorna &`), the
  program leaves the shell's screen and settings alone and stops until fg;
  bash's `kill %1` ends it there.
  (Before this was mended, on the branch that tested these, it drew its
  whole screen over the shell's.)
- Started in the background of a process group no shell controls
  (`(vorna &)`), where the kernel discards its stop, it ends at its first
  read of the terminal, which fails.
- Started by setsid, in a session of its own, the program still takes the
  terminal (mended on that branch too: it ran cooked, every line echoed
  twice).
- SIGSTOP, then fg (bash): the program takes the terminal again and redraws.
- SIGSTOP, then bg: the program gives the terminal back (under dash nobody
  else does) and stops again until fg.
- Ctrl-D on an empty line ends the input: the warning, status 1. In a line
  that is not empty it does nothing.
- Ctrl-L redraws the whole screen after another program wrote over it.
- SIGQUIT gives the terminal back before the program dies of it: the shell
  reads its next command as before.
- The time stopped by Ctrl-Z is not idle time: after fg the idle timeout
  counts from the resume.

bash restores the settings it had itself when a job stops or dies of a
signal, so the settings checks mean most under dash, which does not; the
scroll region and the redraw are the program's alone under both.
"""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness.screens import PROMPT, WELCOME, Greeting, Intro  # noqa: E402,F401
from harness.tmuxsession import Shell, quote  # noqa: E402

VORNA = None
SHELLS = ["bash", "dash"]

INTRO = Intro("Ann")
GREETING = Greeting("Ann")


class JobControl(unittest.TestCase):
    def start(self, shell, rows=25):
        sh = Shell(shell, rows=rows)
        self.addCleanup(sh.close)
        sh.run("stty -g > before")
        sh.text("before")
        return sh

    def consult(self, sh):
        """Starts the program and brings it to the conversation."""
        sh.run(quote(VORNA))
        sh.go_in()
        self.wait_rows(sh, GREETING)

    def wait_rows(self, sh, want, top=0):
        return sh.wait_for(lambda lines: lines[top:top + len(want)] == want,
                           what="these rows:\n" + "\n".join(want))

    def say_goodbye(self, sh):
        """Ends the consultation with the farewell: status 2."""
        sh.type("bye")
        sh.keys("Enter")
        sh.wait_for("I'll forward the bill")
        self.assertEqual(self.ended(sh), 2)

    def ended(self, sh):
        """The program's exit status as the shell saw it; the settings after
        it are as before."""
        sh.wait_prompt()
        sh.run("echo $? > status; stty -g > after")
        status = int(sh.text("status"))
        self.assertEqual(sh.text("after"), sh.text("before"))
        return status

    def test_suspend_and_resume(self):
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell, rows=30)
                self.consult(sh)
                sh.keys("C-z")
                sh.wait_prompt()
                self.assertEqual(sh.scroll_region(), (0, 29))
                self.assertTrue(sh.cursor_shown())
                sh.run("stty -g > during; echo the shell works")
                sh.wait_for(lambda lines: "the shell works" in lines, what="the echo")
                self.assertEqual(sh.text("during"), sh.text("before"))
                sh.run("fg")
                # Redrawn: the shell's lines are gone, the cursor where it was.
                lines = self.wait_rows(sh, GREETING + [""] * 22)
                self.assertEqual(sh.cursor(), (0, 8), "\n".join(lines))
                sh.type("7")
                self.wait_rows(sh, ["7"], top=8)
                sh.keys("Enter")
                sh.wait_for(lambda lines: lines[10] != "", what="a reply")
                self.assertEqual(sh.lines()[8], "7")
                self.say_goodbye(sh)
                sh.close()

    def test_time_stopped_is_not_idle_time(self):
        # vorna --idle-timeout 3, Ctrl-Z, a wait longer than that, fg: the
        # idle time starts again at fg, and the warning comes only after it.
        idle = 3
        sh = self.start("bash")
        sh.run(quote(VORNA, "--idle-timeout", str(idle), "Ann"))
        sh.wait_for("Hit any key")
        sh.keys("x")
        self.wait_rows(sh, GREETING)
        sh.keys("C-z")
        sh.wait_prompt()
        time.sleep(idle + 2)
        sh.run("fg")
        self.wait_rows(sh, GREETING + [""] * 17)
        resumed = time.monotonic()
        time.sleep(idle / 2)
        self.assertNotIn("===>  warning", sh.screen(), "the warning came at once after fg")
        sh.wait_for("===>  warning")
        self.assertGreaterEqual(time.monotonic() - resumed, idle - 0.05)
        self.assertEqual(self.ended(sh), 1)

    def test_bg_stops_again_until_fg(self):
        # Continued in the background, the program leaves the shell's screen
        # and settings alone and stops again; fg brings the screen back.
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell)
                self.consult(sh)
                sh.keys("C-z")
                sh.wait_prompt()
                sh.run("clear")
                sh.wait_for(lambda lines: lines[0] == Shell.PROMPT and not any(lines[1:]),
                            what="a cleared screen")
                for turn in range(2):  # bg again finds it as the first time
                    sh.run("bg")
                    sh.wait_prompt()
                    sh.run("sleep 0.5; jobs > jobs%d; stty -g > during%d" % (turn, turn))
                    self.assertEqual(sh.text("during%d" % turn), sh.text("before"))
                    self.assertIn("Stopped", sh.text("jobs%d" % turn))
                    self.assertNotIn(WELCOME, sh.screen())
                sh.run("fg")
                self.wait_rows(sh, GREETING + [""] * 17)
                self.say_goodbye(sh)
                sh.close()

    def test_started_in_the_background_waits_for_fg(self):
        # `vorna &`: nothing is drawn over the shell's screen, the settings
        # stay the shell's; fg starts the consultation.
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell)
                sh.run("clear")
                sh.wait_for(lambda lines: lines[0] == Shell.PROMPT and not any(lines[1:]),
                            what="a cleared screen")
                sh.run(quote(VORNA) + " &")
                sh.wait_prompt()
                sh.run("sleep 0.5; jobs > jobs; stty -g > during")
                self.assertEqual(sh.text("during"), sh.text("before"))
                self.assertIn("Stopped", sh.text("jobs"))
                self.assertNotIn("Hit any key", sh.screen())
                sh.run("fg")
                sh.go_in()
                self.wait_rows(sh, GREETING)
                sh.keys("C-c")
                self.assertEqual(self.ended(sh), 1)
                sh.close()

    def test_kill_ends_a_job_stopped_in_the_background(self):
        # bash's kill %1 sends SIGTERM, then SIGCONT: the program ends rather
        # than stopping again. (dash sends no SIGCONT: a stopped job that
        # handles SIGTERM, as this one does, ends only once continued.)
        for shell in ["bash"]:
            for how in ("bg", "&"):
                with self.subTest(shell=shell, started=how):
                    sh = self.start(shell)
                    if how == "&":
                        sh.run(quote(VORNA) + " &")
                    else:
                        self.consult(sh)
                        sh.keys("C-z")
                        sh.wait_prompt()
                        sh.run("bg")
                    sh.wait_prompt()
                    pid = sh.pid_of(VORNA)
                    sh.run("sleep 0.5; kill %1; sleep 0.5; stty -g > after")
                    self.assertEqual(sh.text("after"), sh.text("before"))
                    deadline = time.monotonic() + 30
                    while os.path.exists("/proc/%d" % pid):
                        self.assertLess(time.monotonic(), deadline, "still there after kill %1")
                        time.sleep(0.05)
                    sh.close()

    def test_orphaned_in_the_background_ends(self):
        # `(vorna &)`: in the background, in a process group no shell
        # controls, the kernel discards the stop; the terminal cannot be read
        # from there, and that ends the program, with the settings untouched.
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell)
                sh.run("(%s &)" % quote(VORNA))
                sh.wait_for("===>  warning")
                sh.run("stty -g > after")
                self.assertEqual(sh.text("after"), sh.text("before"))
                sh.close()

    def test_started_in_a_session_of_its_own(self):
        # setsid: the terminal is not the program's controlling terminal, so
        # no job control keeps it from taking it.
        sh = self.start("bash")
        sh.run("setsid -w " + quote(VORNA))
        sh.to_name_prompt()
        sh.type("Ann")
        sh.wait_for(lambda lines: lines[2] == PROMPT + "  Ann", what="the name echoed once")
        sh.keys("Enter")
        self.wait_rows(sh, GREETING)
        sh.keys("C-c")
        self.assertEqual(self.ended(sh), 1)

    def test_stop_signal_then_fg(self):
        # SIGSTOP cannot be caught: bash gives itself its settings back, and
        # on fg the program must take the terminal again and redraw.
        sh = self.start("bash")
        self.consult(sh)
        raw = subprocess.run(["stty", "-F", sh.info("#{pane_tty}"), "-g"],
                             capture_output=True, text=True, check=True).stdout.strip()
        self.assertNotEqual(raw, sh.text("before"))
        os.kill(sh.pid_of(VORNA), signal.SIGSTOP)
        sh.wait_prompt()
        sh.run("fg")
        self.wait_rows(sh, GREETING + [""] * 17)
        now = subprocess.run(["stty", "-F", sh.info("#{pane_tty}"), "-g"],
                             capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(now, raw)
        sh.type("7")
        self.wait_rows(sh, ["7"], top=8)
        sh.keys("C-c")
        self.assertEqual(self.ended(sh), 1)

    def test_stop_signal_then_bg(self):
        # SIGSTOP, which no handler sees, then bg: continued in the
        # background, the program gives the terminal back before it stops
        # again (dash restores nothing of its own), and fg takes it again.
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell)
                self.consult(sh)
                os.kill(sh.pid_of(VORNA), signal.SIGSTOP)
                sh.wait_prompt()
                # The terminal is still raw here: Ctrl-J ends the command line.
                sh.type("bg; sleep 0.5; jobs > jobs; stty -g > during")
                sh.keys("C-j")
                self.assertEqual(sh.text("during"), sh.text("before"))
                self.assertIn("Stopped", sh.text("jobs"))
                sh.run("fg")
                self.wait_rows(sh, GREETING + [""] * 17)
                sh.type("7")
                self.wait_rows(sh, ["7"], top=8)
                sh.keys("C-c")
                self.assertEqual(self.ended(sh), 1)
                sh.close()

    def test_ctrl_d_ends_the_input_on_an_empty_line(self):
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell)
                self.consult(sh)
                sh.type("ab")
                sh.keys("C-d")  # not on an empty line: nothing
                sh.type("c")
                self.wait_rows(sh, ["abc"], top=8)
                sh.keys("BSpace", "BSpace", "BSpace")
                sh.wait_for(lambda lines: lines[8] == "" and sh.cursor() == (0, 8),
                            what="the line erased")
                sh.keys("C-d")
                self.wait_rows(sh, ["", "===>  warning"], top=8)
                self.assertEqual(self.ended(sh), 1)
                sh.close()

    def test_ctrl_l_redraws_what_another_program_wrote_over(self):
        sh = self.start("bash")
        self.consult(sh)
        sh.type("i fe")
        self.wait_rows(sh, ["i fe"], top=8)
        with open(sh.info("#{pane_tty}"), "wb") as tty:
            tty.write(b"\x1b[H\x1b[2Jsomeone else's output\r\n\x1b[31mand its colour")
        sh.wait_for("someone else's output")
        sh.keys("C-l")
        self.wait_rows(sh, GREETING + ["i fe"] + [""] * 16)
        self.assertEqual(sh.cursor(), (4, 8))
        sh.type("el sad")
        self.wait_rows(sh, ["i feel sad"], top=8)
        sh.keys("C-c")
        self.assertEqual(self.ended(sh), 1)

    def test_quit_signal_gives_the_shell_back(self):
        for shell in SHELLS:
            with self.subTest(shell=shell):
                sh = self.start(shell)
                sh.run(quote(VORNA))
                sh.to_name_prompt()
                os.kill(sh.pid_of(VORNA), signal.SIGQUIT)
                # The shell takes a typed command, echoed as it is typed.
                self.assertEqual(self.ended(sh), 128 + signal.SIGQUIT)
                sh.wait_for("echo $? > status; stty -g > after")
                sh.close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s /path/to/vorna [unittest options]" % sys.argv[0])
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
