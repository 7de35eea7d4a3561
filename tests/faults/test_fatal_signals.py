"""Signals that end the process, signals the caller ignored, and what a
hurried exit writes.

On an 80x25 pty, the program a session leader as in a terminal window:

- every catchable signal whose default action ends the process (SIGQUIT,
  SIGUSR1, ..., the real-time signals; SIGSEGV, SIGBUS, SIGFPE, SIGILL and
  SIGABRT too, except in a sanitizer build, whose own handlers report them),
  at the title screen, at the name prompt and in a typed line: the program
  dies of that signal, the terminal's settings are as found, the scroll
  region is reset and the cursor shown, and nothing else is written;
- SIGXFSZ is ignored (a file-size limit shows as a failed write): the
  program goes on;
- a signal ignored when the program starts (nohup's SIGHUP, a background
  job's SIGINT and SIGQUIT) stays ignored;
- with the keys on a terminal and the transcript in a file, a signal that
  ends the program writes no terminal sequence into the file.

Against the binary of commit 1dac6b1 (before these were mended) the fatal
signals other than the five crash signals left the terminal raw, SIGXFSZ
killed it, a SIGHUP, SIGINT or SIGTERM ignored at start-up ended it with
the warning, and the crash handler wrote ESC [ r ESC [ 0 m ESC [ ? 25 h into
the transcript file: each of those cases failed. The crash signals on a
drawn screen, and SIGQUIT and SIGUSR1 ignored at start-up, passed there too.
"""

import os
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402

# The signals whose default action ends the process, that the program has no
# other use for.
FATAL = [signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
         signal.SIGPROF, signal.SIGXCPU, signal.SIGSYS, signal.SIGTRAP, signal.SIGPWR,
         signal.SIGSTKFLT, signal.SIGIO, signal.SIGRTMIN, signal.SIGRTMIN + 1,
         (signal.SIGRTMIN + signal.SIGRTMAX) // 2, signal.SIGRTMAX]
# The faults of the program itself, given back the same way outside the
# sanitizer build.
CRASH = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGABRT]


class FatalSignals(unittest.TestCase):
    def check_at(self, place, signals=FATAL):
        reach = dict(fs.PLACES)[place]
        for sig in signals:
            with self.subTest(signal=fs.signal_name(sig)), fs.start_session() as s:
                reach(s)
                fs.settle(s, 0.1)
                self.assertNotEqual(s.termios_now(), s.initial_termios, "not in raw mode")
                mark = len(s.output)
                s.kill(sig)
                self.assertEqual(s.wait(fs.TIMEOUT), -sig, s.output[-300:])
                self.assertEqual(s.termios_now(), s.initial_termios)
                tail = s.output[mark:]
                # Scroll region reset, attributes reset, cursor shown, below the screen.
                self.assertTrue(tail.startswith(b"\x1b[r"), tail)
                self.assertIn(b"\x1b[0m\x1b[?25h", tail)
                self.assertIsNone(fs.terminal_output_problem(s.output, utf8=True))
                if place == "typed line":
                    self.assertIn(b"i fe", s.output[:mark])

    def test_at_the_title_screen(self):
        self.check_at("title screen")

    def test_at_the_name_prompt(self):
        self.check_at("name prompt")

    def test_in_a_typed_line(self):
        self.check_at("typed line")

    def test_crash_signals_at_each_wait(self):
        if fs.sanitized():
            self.skipTest("the sanitizers own the crash signals in this build")
        for place, _ in fs.PLACES:
            self.check_at(place, CRASH)

    def test_file_size_signal_is_ignored(self):
        # kill -XFSZ does nothing: a limit must show as a failed write instead.
        with fs.start_session() as s:
            fs.to_name_prompt(s)
            s.kill(signal.SIGXFSZ)
            s.send(b"Ann\r")
            s.read_until(b"bothering you?", timeout=fs.TIMEOUT)
            s.send(b"\x03")
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            self.assertEqual(s.termios_now(), s.initial_termios)


class IgnoredAtStartUp(unittest.TestCase):
    # nohup ignores SIGHUP; a non-interactive shell's background job starts
    # with SIGINT and SIGQUIT ignored.
    IGNORED = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1]

    def test_an_ignored_signal_stays_ignored(self):
        for sig in self.IGNORED:
            with self.subTest(signal=sig.name), fs.start_session(ignore=[sig]) as s:
                fs.to_name_prompt(s)
                s.kill(sig)
                fs.settle(s, 0.1)
                s.send(b"Ann\r")
                s.read_until(b"bothering you?", timeout=fs.TIMEOUT)
                s.send(b"\x03")  # the interrupt key still ends it
                self.assertEqual(s.wait(fs.TIMEOUT), 1)
                self.assertIn(b"===>  warning", s.output)
                self.assertEqual(s.termios_now(), s.initial_termios)


class HurriedExitInTranscript(unittest.TestCase):
    def test_no_terminal_sequence_in_a_transcript_file(self):
        # Keys from the terminal, the transcript into a file: only the
        # terminal's settings are given back, and the file stays plain.
        for sig in [signal.SIGQUIT, signal.SIGUSR1] + ([] if fs.sanitized() else CRASH):
            with self.subTest(signal=sig.name), tempfile.NamedTemporaryFile() as out:
                with fs.start_session(stdout=out.fileno()) as s:
                    fs.wait_file(out.name, b"Hit any key")
                    s.send(b"x")
                    fs.wait_file(out.name, b"first name?")
                    self.assertNotEqual(s.termios_now(), s.initial_termios, "not in raw mode")
                    s.kill(sig)
                    self.assertEqual(s.wait(fs.TIMEOUT), -sig)
                    self.assertEqual(s.termios_now(), s.initial_termios)
                    self.assertEqual(s.output, b"", "nothing for the terminal")
                    out.seek(0)
                    transcript = out.read()
                    self.assertNotIn(b"\x1b", transcript)
                    self.assertIsNone(fs.plain_output_problem(transcript, utf8=True))


if __name__ == "__main__":
    fs.main()
