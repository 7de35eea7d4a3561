"""The real binary in plain mode: standard input a file, standard output a pipe.

Usage: python3 test_plain.py VORNA [unittest arguments, e.g. PlainTest.test_talk]

With input from a file the first byte is already waiting when the title
screen starts its wait, so the seed is 1 and a conversation's transcript is
the same on every run. Where a test feeds edited or unusual input, it is
compared with the transcript of the same conversation typed plainly.
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness.output import plain_problem  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
VORNA = None
TIMEOUT = 60  # generous: the sanitizer build is slow and ctest runs many at once

TALK = os.path.join(HERE, "talk.txt")

# After the title key and the name, a few lines and the end of the talk.
REST = b"i feel tired\nhelp\nbye\n"


def Read(name):
    with open(os.path.join(HERE, name), "rb") as f:
        return f.read()


def Run(data, args=(), locale="C"):
    """Runs the program on data (bytes, from a file); returns (stdout, status)."""
    with tempfile.TemporaryFile() as stdin:
        stdin.write(data)
        stdin.seek(0)
        result = subprocess.run([VORNA] + list(args), stdin=stdin, capture_output=True,
                                timeout=TIMEOUT,
                                env={"PATH": "/usr/bin:/bin", "LC_ALL": locale, "TERM": "xterm"})
    return result.stdout, result.returncode


class PlainTest(unittest.TestCase):
    def AssertSame(self, got, want):
        """Compares transcripts, showing the differing lines on failure."""
        if got != want:
            self.assertEqual(got.decode("latin-1").split("\n"),
                             want.decode("latin-1").split("\n"))
        self.assertEqual(got, want)

    def AssertPlain(self, output, utf8=False):
        self.assertIsNone(plain_problem(output, utf8), output)

    def test_talk(self):
        out, status = Run(Read("talk.txt"))
        self.AssertSame(out, Read("talk.expected"))
        self.assertEqual(status, 2)
        self.AssertPlain(out)

    def test_input_that_ends_without_bye(self):
        out, status = Run(Read("short.txt"))
        self.AssertSame(out, Read("short.expected"))
        self.assertEqual(status, 1)
        self.assertTrue(out.endswith(b"\ni fe\n===>  warning\n"), out[-80:])

    def test_empty_input_ends_at_the_title(self):
        out, status = Run(b"")
        self.assertEqual(status, 1)
        self.assertTrue(out.endswith(b"Bill enclosed.\n===>  warning\n"), out[-80:])
        self.assertNotIn(b"Welcome", out)

    def test_line_endings_are_all_one_enter(self):
        talk = Read("talk.txt")
        want = Read("talk.expected")
        for name, ending in (("CR LF", b"\r\n"), ("CR", b"\r")):
            with self.subTest(ending=name):
                out, status = Run(talk.replace(b"\n", ending))
                self.AssertSame(out, want)
                self.assertEqual(status, 2)

    def test_edits_and_keys_in_the_input(self):
        # (what, input with edits or keys, the same conversation typed plainly)
        cases = [
            ("delete in a line", b"xAnn\ni feel tirex\x7fd\nbye\n", b"xAnn\ni feel tired\nbye\n"),
            ("backspace in a line", b"xAnn\ni feel tirex\x08d\nbye\n",
             b"xAnn\ni feel tired\nbye\n"),
            ("several deletes", b"xAnn\ni feel tirxyz\x7f\x7f\x7fed\nbye\n",
             b"xAnn\ni feel tired\nbye\n"),
            ("delete at the name prompt", b"xAnx\x7fn\ni feel tired\nbye\n",
             b"xAnn\ni feel tired\nbye\n"),
            ("delete on an empty line only rings", b"xAnn\n\x7f\x7fhelp\nbye\n",
             b"xAnn\nhelp\nbye\n"),
            ("left arrow (CSI) types K", b"xAnn\nhelp\x1b[D\nbye\n", b"xAnn\nhelpK\nbye\n"),
            ("left arrow (SS3) types K", b"xAnn\nhelp\x1bOD\nbye\n", b"xAnn\nhelpK\nbye\n"),
            ("characters above z are ignored", b"xAnn\nhe{l}p~\nbye\n", b"xAnn\nhelp\nbye\n"),
            ("Enter on an empty line is ignored", b"xAnn\n\n\nhelp\nbye\n",
             b"xAnn\nhelp\nbye\n"),
        ]
        for what, edited, plain in cases:
            with self.subTest(what):
                want, want_status = Run(plain)
                out, status = Run(edited)
                self.AssertSame(out, want)
                self.assertEqual(status, want_status)
        # The plain forms themselves show the line as typed.
        out, _ = Run(b"xAnn\ni feel tirex\x7fd\nhelp\x1b[D\nbye\n")
        self.assertIn(b"\ni feel tired\n\nAnn, Tell me more about feeling tired.\n", out)
        self.assertIn(b"\nhelpK\n\n", out)

    def test_command_line_is_typed_ahead(self):
        # (arguments, input after the title key, the same typed at the prompt)
        cases = [
            (["Ann"], REST, b"Ann\n" + REST),
            (["  Ann"], REST, b"Ann\n" + REST),  # leading blanks removed
            (["aNN", "i", "feel", "tired"], b"help\nbye\n", b"aNN i feel tired\nhelp\nbye\n"),
            ([""], b"Ann\n" + REST, b"Ann\n" + REST),  # a blank command line types nothing
        ]
        for args, typed, plain in cases:
            with self.subTest(args=args):
                want, want_status = Run(b"x" + plain)
                out, status = Run(b"x" + typed, args)
                self.AssertSame(out, want)
                self.assertEqual(status, want_status)
        out, _ = Run(b"x" + REST, ["Ann"])
        self.assertIn(b"\nNow then, what is your first name?  Ann\n", out)
        self.assertIn(b"\nNow then Ann, would you care", out)

    def test_output_holds_no_control_codes(self):
        # Bells, erasures, a clear screen and odd input bytes: none of it may
        # reach the transcript as a control code.
        nasty = (b"x\x07\x01Jo\x7f\x7f\x7fJos\xc3\xa9\n"
                 b"\x7fi\tfeel\x01\x02\x1b\x1b[99~ bad\x7f\x7f\x7fsad\x0b\x0c\n"
                 + b"z" * 90 + b"\x08\x08\n"
                 b"\xff\xfe\x80 hello \x1b[A\x1bOP\x1b[1;5C\n"
                 b"bye\n")
        for locale in ("C", "C.UTF-8"):
            for name, data in (("talk", Read("talk.txt")), ("short", Read("short.txt")),
                               ("nasty", nasty)):
                with self.subTest(locale=locale, input=name):
                    out, status = Run(data, locale=locale)
                    self.assertIn(status, (1, 2))
                    self.AssertPlain(out, locale == "C.UTF-8")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_plain.py VORNA [unittest arguments]")
    VORNA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
