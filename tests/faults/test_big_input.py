"""Hostile standard input in plain mode: floods, endless lines, NUL bytes,
broken UTF-8, a huge command line. Each run ends cleanly (the halt report,
status 1 at the end of input), writes only printable text, and needs no more
memory than a short consultation."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402


MIB = 1024  # ru_maxrss counts KiB

# Bytes that would end a random flood early: Ctrl-C interrupts, and a line
# that starts with a blank or "B" may read as "BYE".
ENDERS = b"\x03 bB"


def cases():
    """(name, stdin, args, locale, expected status)."""
    return [
        ("10 MB of random bytes", fs.random_bytes(10 << 20), (), fs.C_ENV, None),
        ("10 MB of random bytes read to the end",
         fs.random_bytes(10 << 20, exclude=ENDERS), (), fs.C_ENV, 1),
        ("a 1 MB line with no newline", fs.opening() + b"na" * (1 << 19), (), fs.C_ENV, 1),
        ("NUL bytes", fs.opening() + b"hel\0lo\0\n" + b"\0" * (1 << 20) + b"my\0 mother\n",
         (), fs.C_ENV, 1),
        ("invalid UTF-8", fs.opening("Zo\u00eb")
         + bytes(range(0x80, 0x100)) * 4096 + b"\n\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xc3\n"
         + b"\xe2\x82\n", (), fs.UTF8_ENV, 1),
        ("a 100 kB command line of words", b"x" + fs.conversation(3)[2:],
         ["Ann"] + ["lorem"] * 17000, fs.C_ENV, 1),
        ("a 100 kB command line of one word", b"x" + fs.conversation(3)[2:],
         ["A" * 100000], fs.C_ENV, 1),
    ]


class BigInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        short = fs.run_plain(fs.conversation(3))
        assert short.status == 1, short.out[-300:]
        cls.short_rss = short.maxrss_kib

    def test_each_ends_cleanly_in_bounded_memory(self):
        for name, data, args, env, status in cases():
            with self.subTest(input=name):
                r = fs.run_plain(data, args=args, env=env)
                if status is None:
                    self.assertIn(r.status, (1, 2))
                else:
                    self.assertEqual(r.status, status, r.out[-300:])
                self.assertTrue(r.out.endswith(fs.WARNING if r.status == 1 else fs.HALT),
                                r.out[-300:])
                self.assertEqual(r.err, b"")
                self.assertIsNone(fs.plain_output_problem(r.out, env is fs.UTF8_ENV))
                self.assertLessEqual(r.maxrss_kib, self.short_rss + MIB,
                                     "peak memory %d KiB, a short run's %d KiB"
                                     % (r.maxrss_kib, self.short_rss))

    def test_what_is_typed_is_kept(self):
        # The long line is echoed whole, the NULs are dropped, the command
        # line is cut to the type-ahead's 128 codes.
        r = fs.run_plain(fs.opening() + b"na" * (1 << 19))
        self.assertEqual(r.out.count(b"na" * 40 + b"\n"), (1 << 20) // 80)
        r = fs.run_plain(fs.opening() + b"hel\0lo\0\n")
        self.assertIn(b"\nhello\n", r.out)
        r = fs.run_plain(b"x", args=["A" * 100000])
        echoed = r.out.split(b"first name?  ", 1)[1].split(b"\n\n", 1)[0]
        self.assertEqual(echoed.replace(b"\n", b""), b"A" * 80)


if __name__ == "__main__":
    fs.main()
