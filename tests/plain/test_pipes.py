"""Plain mode driven over pipes as another program drives it, the command
line's options, and the saved consultation.

Usage: python3 test_pipes.py VORNA [unittest arguments]

A program that talks to vorna line by line must see every prompt before it
answers it; a pipe, however slowly it is written, gives the transcript that a
file gives.
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import accounts  # noqa: E402
from harness.channel import TIMEOUT, Pipe  # noqa: E402
from harness.output import plain_problem  # noqa: E402
from harness.screens import HALT_REPORT as HALT, WARNING_REPORT as WARNING  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
VORNA = None
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "TERM": "xterm"}


def Read(name):
    with open(os.path.join(HERE, name), "rb") as f:
        return f.read()


def RunFile(data, args=()):
    """The program with data in a file as its input: (stdout, stderr, status)."""
    with tempfile.TemporaryFile() as stdin:
        stdin.write(data)
        stdin.seek(0)
        r = subprocess.run([VORNA] + list(args), stdin=stdin, capture_output=True,
                           timeout=TIMEOUT, env=ENV)
    return r.stdout, r.stderr, r.returncode


class Piped(Pipe):
    """The program on two pipes, read as it writes: a harness.channel.Pipe
    whose input is the program's."""

    def __init__(self, args=()):
        in_r, in_w = os.pipe()
        out_r, out_w = os.pipe()
        self.process = subprocess.Popen([VORNA] + list(args), stdin=in_r, stdout=out_w,
                                        stderr=subprocess.DEVNULL, env=ENV)
        os.close(in_r)
        os.close(out_w)
        super().__init__(out_r, in_w)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        super().close()

    def wait(self, timeout=TIMEOUT):
        """Reads the output to its end (the input stays as it is); the status."""
        self.read_to_end(timeout)
        return self.process.wait(timeout=timeout)

    def read_prompt(self, text):
        """Reads until text has come, and nothing after it: what the program
        wrote before it waits for the answer."""
        end = self.read_until(text)
        self.read_for(0.1)
        assert len(self.output) == end, "more came after %r: %r" % (text, self.output[end:])


class PipeTest(unittest.TestCase):
    def Start(self, args=()):
        p = Piped(args)
        self.addCleanup(p.close)
        return p

    def test_every_prompt_arrives_before_it_is_answered(self):
        p = self.Start()
        p.read_prompt(b" Hit any key to go.                                Bill enclosed.")
        p.send(b"\n")
        p.read_prompt(b"\nNow then, what is your first name?  ")
        p.send(b"Ann\n")
        p.read_prompt(b"Now then Ann, would you care to discuss what is bothering you?\n")
        p.send(b"i feel tired\n")
        # The echo, the blank line and the reply, and nothing waits unsent.
        p.read_prompt(b"\ni feel tired\n\nAnn, Tell me more about feeling tired.\n")
        p.send(b"bye\n")
        self.assertEqual(p.wait(), 2)
        self.assertTrue(p.output.endswith(b"forward the bill.\n\n" + HALT), p.output[-120:])
        self.assertIsNone(plain_problem(p.output, False))

    def test_a_slow_pipe_gives_the_transcript_of_a_file(self):
        talk = Read("talk.txt")
        want, _, want_status = RunFile(talk)
        p = self.Start()

        def writer():
            try:
                for line in talk.splitlines(keepends=True):
                    time.sleep(0.02)
                    for i in range(0, len(line), 3):  # a few bytes at a time
                        os.write(p.write_fd, line[i:i + 3])
                p.close_input()
            except BrokenPipeError:
                pass

        thread = threading.Thread(target=writer, daemon=True)
        thread.start()
        status = p.wait()
        thread.join(TIMEOUT)  # done with the input before the test closes it
        self.assertEqual(p.output.split(b"\n"), want.split(b"\n"))
        self.assertEqual(status, want_status)

    def test_a_sequence_split_by_a_pause_reads_the_same(self):
        # A left arrow, and an Escape at the end of the input, with pauses
        # inside them: what a file gives.
        parts = [b"\nAnn\nhelp\x1b", b"[", b"D\ni am \x1b", b"[", b"Dsad\nbye\n"]
        want, _, _ = RunFile(b"".join(parts))
        self.assertIn(b"\nhelpK\n", want)
        p = self.Start()
        for part in parts:
            p.send(part)
            time.sleep(0.15)  # far longer than a terminal's Escape wait
        self.assertEqual(p.wait(), 2)
        self.assertEqual(p.output, want)

    def test_idle_timeout_ends_a_silent_consultation(self):
        p = self.Start(["--idle-timeout", "1"])
        p.read_until(b"Hit any key to go.                                Bill enclosed.")
        p.send(b"\nAnn\n")
        p.read_until(b"bothering you?\n")
        began = time.monotonic()
        self.assertEqual(p.wait(), 1)
        self.assertTrue(p.output.endswith(WARNING), p.output[-80:])
        self.assertLess(time.monotonic() - began, 30)

    def test_closed_input_is_the_end_of_input(self):
        r = subprocess.run([VORNA], stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=TIMEOUT, env=ENV)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.endswith(WARNING))
        # And with standard input closed altogether.
        r = subprocess.run("exec %s <&-" % VORNA, shell=True, capture_output=True,
                           timeout=TIMEOUT, env=ENV)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.endswith(WARNING), r.stdout[-80:])


class OptionsTest(unittest.TestCase):
    def test_help_and_version(self):
        out, err, status = RunFile(b"", ["--help"])
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"Usage: vorna "), out)
        for option in (b"--save FILE", b"--explain FILE", b"--seed N", b"--idle-timeout SECONDS",
                       b"--help", b"--version"):
            self.assertIn(option, out)
        self.assertEqual(err, b"")
        out, err, status = RunFile(b"", ["--version"])
        self.assertEqual(status, 0)
        self.assertRegex(out, rb"^vorna \d+\.\d+\.\d+\n$")

    def test_help_and_version_that_cannot_be_written_fail(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = subprocess.run([VORNA] + args, stdin=subprocess.DEVNULL, stdout=full,
                                   stderr=subprocess.PIPE, timeout=TIMEOUT, env=ENV)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.count(b"\n"), 1, r.stderr)
                self.assertTrue(r.stderr.startswith(b"vorna: "), r.stderr)
                self.assertIn(b"No space left on device", r.stderr)

    def test_bad_usage_is_refused_before_the_title(self):
        for args in (["--nonsense"], ["--idle-timeout", "soon"], ["--idle-timeout", "+5"],
                     ["--idle-timeout", " 5"], ["--save"],
                     ["--save", "/nonexistent/folder/talk.txt"], ["--help", "--nonsense"],
                     ["--explain"], ["--explain", "/nonexistent/folder/why.txt"],
                     ["--explain", "/dev/null", "--save", "/nonexistent/talk.txt"], ["--seed"],
                     ["--seed", "65536"], ["--seed", "-1"], ["--seed", "one"], ["--seed", ""],
                     ["--seed", "42", "--nonsense"]):
            with self.subTest(args=args):
                out, err, status = RunFile(b"\nAnn\nbye\n", args)
                self.assertEqual(status, 64)
                self.assertEqual(out, b"")  # no title screen
                self.assertEqual(err.count(b"\n"), 1, err)
                self.assertTrue(err.startswith(b"vorna: "), err)

    def test_words_after_the_options_are_typed_ahead(self):
        want, _, _ = RunFile(b"\nbye\n", ["Ann"])
        for args in (["--", "Ann"], ["--idle-timeout", "60", "Ann"], ["--idle-timeout", "60", "--",
                                                                      "Ann"]):
            with self.subTest(args=args):
                out, _, status = RunFile(b"\nbye\n", args)
                self.assertEqual(out, want)
                self.assertEqual(status, 2)
        # One word with a blank inside is the same as two words.
        self.assertEqual(RunFile(b"\nbye\n", ["Ann Smith"]), RunFile(b"\nbye\n", ["Ann", "Smith"]))


class SaveTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "talk.txt")

    def tearDown(self):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)

    def test_saved_is_exactly_what_the_output_gets(self):
        out, _, status = RunFile(Read("talk.txt"), ["--save", self.path])
        self.assertEqual(status, 2)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), out)
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o600)

    def test_a_second_consultation_is_appended(self):
        with open(self.path, "wb") as f:
            f.write(b"notes kept before\n")
        os.chmod(self.path, 0o400 | 0o200 | 0o100)  # the user's alone, with an odd bit
        first, _, status = RunFile(b"\nAnn\ni am sad\nbye\n", ["--save", self.path])
        self.assertEqual(status, 2)
        second, _, _ = RunFile(b"\nBob\nhello\nbye\n", ["--save", self.path])
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), b"notes kept before\n" + first + second)
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o700)  # left as it was

    def test_saved_line_by_line_as_the_consultation_goes(self):
        p = Piped(["--save", self.path])
        self.addCleanup(p.close)
        p.read_until(b"Bill enclosed.")
        p.send(b"\nAnn\ni feel tired\n")
        p.read_until(b"Tell me more about feeling tired.\n")
        with open(self.path, "rb") as f:
            saved = f.read()
        self.assertTrue(saved.endswith(b"Tell me more about feeling tired.\n"), saved[-80:])
        p.send(b"bye\n")
        self.assertEqual(p.wait(), 2)

    def test_a_file_that_cannot_be_written_ends_the_consultation(self):
        out, err, status = RunFile(b"\nAnn\nbye\n", ["--save", "/dev/full"])
        self.assertEqual(status, 1)
        self.assertIn(b"vorna: cannot write the saved consultation: No space left on device\n",
                      err)


class ExplainTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "why.txt")
        self.addCleanup(shutil.rmtree, self.dir)

    def test_the_accounts_leave_the_transcript_as_it_was(self):
        talk = Read("talk.txt")
        plain, _, plain_status = RunFile(talk)
        out, err, status = RunFile(talk, ["--explain", self.path])
        self.assertEqual(out, plain)
        self.assertEqual((status, err), (plain_status, b""))
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o600)
        with open(self.path, encoding="utf-8") as f:
            told = accounts.Split(f.read())
        # The start, then one account for each line after the name.
        typed = talk.decode().split("\n")[2:]
        typed = [line for line in typed if line]
        self.assertEqual([a[0] for a in told],
                         ["Start"] + ["Turn %d" % n for n in range(1, len(typed) + 1)])
        self.assertIn("  Seed:     a key was waiting at the title screen's first look: the seed "
                      "is 1", told[0])
        lines = out.decode().split("\n")
        for account, line in zip(told[1:], typed):
            self.assertEqual(accounts.Field(account, "Typed"), '"%s"' % line)
            reply = accounts.Reply(account)
            if reply is not None:  # the farewell has none
                # The reply two lines below the typed line in the transcript.
                at = lines.index(line)
                self.assertEqual(accounts.Reply(account).rstrip(), lines[at + 2].rstrip())
                lines = lines[at + 3:]
        self.assertIsNotNone(accounts.Field(told[-1], "Farewell"))

        # A second consultation is added after the first.
        RunFile(b"\nBob\nhello\nbye\n", ["--explain", self.path])
        with open(self.path, encoding="utf-8") as f:
            both = accounts.Split(f.read())
        self.assertEqual([a[0] for a in both[len(told):]], ["Start", "Turn 1", "Turn 2"])

    def test_a_seed_gives_the_same_consultation(self):
        talk = Read("talk.txt")
        first, _, _ = RunFile(talk, ["--seed", "31337"])
        second, _, _ = RunFile(talk, ["--seed", "31337"])
        self.assertEqual(first, second)
        unseeded, _, _ = RunFile(talk)
        self.assertNotEqual(first, unseeded)  # the seed counts
        # Over a pipe, however it is written, and with the accounts.
        p = Piped(["--seed", "31337", "--explain", self.path])
        self.addCleanup(p.close)
        p.read_until(b"Bill enclosed.")
        time.sleep(0.2)
        p.send(talk)
        self.assertEqual(p.wait(), 2)
        self.assertEqual(p.output, first)
        with open(self.path, encoding="utf-8") as f:
            self.assertIn("  Fixed:    --seed 31337 takes its place: the seed is 31337",
                          accounts.Split(f.read())[0])

    def test_an_accounts_file_that_cannot_be_written_ends_the_consultation(self):
        out, err, status = RunFile(b"\nAnn\nhello\nbye\n", ["--explain", "/dev/full"])
        self.assertEqual(status, 1)
        self.assertIn(b"vorna: cannot write the accounts (--explain): No space left on device\n",
                      err)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_pipes.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
