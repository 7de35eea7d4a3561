"""Output to a pipe whose reader goes away early (vorna < talk.txt | head -1):
the program notices the closed pipe, ends with status 1, does not die of
SIGPIPE and writes nothing on its error output."""

import os
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import faults as fs  # noqa: E402


def into_head(stdin, feed=None):
    """Runs the binary with stdin into `head -1`; returns (status, first
    line, error output). feed, when given, is run in a thread with the
    program's standard input (stdin is then subprocess.PIPE)."""
    v = subprocess.Popen([fs.BINARY], stdin=stdin, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=fs.child_env(fs.C_ENV))
    h = subprocess.Popen(["head", "-1"], stdin=v.stdout, stdout=subprocess.PIPE)
    v.stdout.close()  # head holds the only reading end
    if feed:
        threading.Thread(target=feed, args=(v.stdin,), daemon=True).start()
    try:
        first, _ = h.communicate(timeout=fs.TIMEOUT)
        err = v.stderr.read()
        status = v.wait(timeout=fs.TIMEOUT)
    finally:
        for p in (v, h):
            if p.poll() is None:
                p.kill()
                p.wait()
        v.stderr.close()
    return status, first, err


def endless(pipe):
    """Writes a conversation that never ends, until the program is gone."""
    lines = b"tell me about my mother\n" * 64
    try:
        pipe.write(fs.opening())
        while True:
            pipe.write(lines)
            pipe.flush()
    except (BrokenPipeError, ValueError, OSError):
        pass


class ClosedPipe(unittest.TestCase):
    def check(self, status, first, err):
        self.assertEqual(status, 1)  # not -SIGPIPE, and not a crash
        self.assertIn(b"Dr Vorna.", first)
        self.assertEqual(err, b"")

    def test_talk_from_a_file(self):
        with tempfile.TemporaryFile() as talk:
            talk.write(fs.conversation(20000))
            talk.seek(0)
            self.check(*into_head(talk))

    def test_endless_input(self):
        # Only the closed output can stop the program here.
        self.check(*into_head(subprocess.PIPE, feed=endless))


if __name__ == "__main__":
    fs.main()
