"""Escape-sequence injection: control sequences typed at the terminal, piped
into plain mode or given on the command line never reach the output. On a
terminal only the renderer's own sequences appear; in plain mode no control
byte at all.

A string sequence left unterminated (ESC P, ESC ], ESC _, ESC X, ESC ^)
ends at the line's end, which is Enter, or after 4096 bytes, and what
follows it is typed: UnterminatedStrings. Against the binary of commit
1dac6b1 each of those cases failed: the string swallowed the rest of the
input, and the consultation ended with the warning. Typed at a terminal and
left open, a string is also given up after a pause, as an unfinished key is.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402


# What an attacker might send, each followed by a word that must survive.
HOSTILE = [
    (b"\x1b[2J", b"clear"),                 # erase the display
    (b"\x1b]52;c;ZXZpbA==\x07", b"clip"),    # OSC 52: set the clipboard
    (b"\x1b]0;title\x1b\\", b"osc"),         # OSC ended by ST
    (b"\x1bP+q544e\x1b\\", b"dcs"),          # DCS: request termcap
    (b"\x1b_apc\x1b\\", b"apc"),             # APC string
    (b"\x1b[?1049h", b"alt"),               # alternate screen
    (b"\x1b[6n", b"report"),                # cursor position report
    (b"\x1bc", b"reset"),                   # full reset
    (b"\xc2\x9b2J", b"utf8c"),               # CSI as a UTF-8 C1 character
    (b"\x9b2J", b"rawc"),                   # CSI as a raw 8-bit byte
    (b"\x90q\x9c", b"rawdcs"),               # DCS and ST as raw bytes
    (b"\x0e\x0f\x05\x1a\x18", b"controls"),  # shift out/in, ENQ, SUB, CAN
]
WORDS = [word for _, word in HOSTILE]
# Inside the sequences: swallowed with them, never shown as text.
PAYLOADS = [b"ZXZpbA", b"title", b"544e", b"_apc", b"1049"]


def typed_lines():
    return b"".join(seq + b" " + word + b"\r" for seq, word in HOSTILE)


class TypedAtTheTerminal(unittest.TestCase):
    def check_session(self, env, utf8, args=()):
        with fs.start_session(env=env, args=args) as s:
            if not args:
                fs.to_name_prompt(s)
                s.send(b"\x1b[2J\x1b]52;c;aGk=\x07Ann\r")
                s.read_until(b"bothering you?", timeout=fs.TIMEOUT)
            mark = len(s.output)
            for seq, word in HOSTILE:
                s.send(seq + b" " + word + b"\r")
                fs.settle(s, 0.1)
            s.send(b"\x03")
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            out = s.output
        self.assertIsNone(fs.terminal_output_problem(out, utf8))
        for seq, word in HOSTILE:
            self.assertNotIn(seq + b" " + word, out)
        for word in WORDS:
            self.assertIn(word, out[mark:])
        for payload in PAYLOADS:
            self.assertNotIn(payload, out)

    def test_utf8_locale(self):
        self.check_session(fs.UTF8_ENV, utf8=True)

    def test_c_locale(self):
        self.check_session(fs.C_ENV, utf8=False)

    def test_command_line(self):
        # The command line is typed ahead: the name, then a line.
        args = [b"\x1b]52;c;aGk=\x07Ann\x1b[2J", b"\x9b2J\x1bP+q\x1b\\\xc2\x9b\x07word"]
        with fs.start_session(env=fs.UTF8_ENV, args=args) as s:
            s.send(b"x")
            s.read_until(b"bothering you?", timeout=fs.TIMEOUT)
            fs.settle(s)
            s.send(b"\x03")
            self.assertEqual(s.wait(fs.TIMEOUT), 1)
            out = s.output
        self.assertIsNone(fs.terminal_output_problem(out, True))
        for arg in args:
            self.assertNotIn(arg, out)


class PipedIntoPlainMode(unittest.TestCase):
    def test_no_control_byte_reaches_the_output(self):
        data = fs.opening("\x1b]52;c;aGk=\x07Ann") + typed_lines() + \
            bytes(b for b in range(0x20) if b != 0x03) + b"\x7f\n" + bytes(range(0x80, 0x100)) + \
            b" last\n"
        args = [b"\x1b]52;c;aGk=\x07Ann\x1b[2J", b"\x9b2J\x1bP+q\x1b\\\xc2\x9b\x07word"]
        for env, utf8 in [(fs.UTF8_ENV, True), (fs.C_ENV, False)]:
            for command_line in [(), args]:
                with self.subTest(locale=env["LC_ALL"], command_line=bool(command_line)):
                    r = fs.run_plain(data, args=command_line, env=env)
                    self.assertEqual(r.status, 1)
                    self.assertIsNone(fs.plain_output_problem(r.out, utf8))
                    for word in WORDS + [b"last"]:
                        self.assertIn(word, r.out)
                    for payload in PAYLOADS:
                        self.assertNotIn(payload, r.out)


# The string introducers, and a line that must still be answered after a
# string left open.
INTRODUCERS = [b"\x1bP", b"\x1b]", b"\x1b_", b"\x1bX", b"\x1b^"]
AFTER = b"I feel sad\n"
# Far longer than an unfinished sequence may stall at a terminal (40 ms).
PAUSE = 0.5


class UnterminatedStrings(unittest.TestCase):
    def test_a_string_ends_at_the_line_end(self):
        # The same transcript as the line typed without the string.
        plain = fs.run_plain(fs.opening() + b"I said \n" + AFTER + b"bye\n")
        self.assertEqual(plain.status, 2)
        for introducer in INTRODUCERS:
            with self.subTest(introducer=introducer):
                r = fs.run_plain(fs.opening() + b"I said " + introducer + b"oops;2;\n" + AFTER +
                                 b"bye\n")
                self.assertEqual(r.status, 2)
                self.assertEqual(r.out, plain.out)

    def test_a_string_ends_after_its_bound(self):
        # No line end for 5000 bytes: the string ends after 4096, the rest
        # is typed (80 characters kept, the rest rung away), and the next
        # line is answered.
        for introducer in INTRODUCERS:
            with self.subTest(introducer=introducer):
                r = fs.run_plain(fs.opening() + introducer + b"a" * 5000 + b"\n" + AFTER +
                                 b"bye\n")
                self.assertEqual(r.status, 2)
                self.assertIn(b"\n" + b"a" * 80 + b"\n", r.out)
                self.assertIn(b"\nI feel sad\n", r.out)
                self.assertIn(b"I'll forward the bill.", r.out)

    def test_typed_at_the_terminal(self):
        for introducer in INTRODUCERS:
            with self.subTest(introducer=introducer), fs.start_session() as s:
                fs.to_conversation(s)
                s.send(introducer + b"oops\r")
                mark = len(s.output)
                s.send(b"I feel sad\r")
                s.read_until(b"I feel sad", timeout=fs.TIMEOUT, start=mark)
                s.send(b"bye\r")
                self.assertEqual(s.wait(fs.TIMEOUT), 2)
                self.assertNotIn(b"oops", s.output)


    def test_typed_and_left_open_is_given_up_after_a_pause(self):
        # Alt-] sends ESC ]: a string left open at a terminal is given up
        # after a pause, as an unfinished key is, and the words typed next
        # are typed, not swallowed up to the Enter.
        words = [b"i ", b"feel ", b"sad ", b"and ", b"tired"]
        with fs.start_session() as s:
            fs.to_conversation(s)
            mark = len(s.output)
            for introducer, word in zip(INTRODUCERS, words):
                s.send(introducer)
                s.wait_read()  # taken alone, and then nothing for a while
                time.sleep(PAUSE)
                s.send(word)
            s.send(b"\rbye\r")
            self.assertEqual(s.wait(fs.TIMEOUT), 2)
            self.assertIn(b"i feel sad and tired\r", s.output[mark:])

if __name__ == "__main__":
    fs.main()
