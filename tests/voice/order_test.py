"""A shuffled grading bundle and its key: the same replies as in corpus order,
each still paired with where it came from, in another order, and the same
order number gives the same bundle. A paired bundle of two versions' replies
shows each distinct reply to a line once, and its key names every version
and template that gives it.

Usage: python3 order_test.py VOICE_REVIEW CORPUS
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

TOOL = None
CORPUS = None


def Run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, check=True,
                          text=True).stdout


def Numbered(order):
    """The numbered (bundle, key) entries: number -> (patient, reply, source row template)."""
    bundle = Run("bundle", CORPUS, order)
    key = Run("key", CORPUS, order)
    replies = {int(n): (p, r) for n, p, r in
               re.findall(r"^(\d+)\. Patient: (.*)\n   Doctor:  (.*)$", bundle, re.M)}
    where = {int(line.split()[0]): " ".join(line.split()[1:])
             for line in key.splitlines() if not line.startswith("#")}
    return {n: replies[n] + (where[n],) for n in replies}, key


class OrderTest(unittest.TestCase):
    def test_shuffled_bundle_keeps_every_reply_with_its_key(self):
        plain, _ = Numbered("0")
        shuffled, key = Numbered("12345")
        self.assertEqual(sorted(shuffled), list(range(1, len(plain) + 1)))
        self.assertEqual(sorted(plain.values()), sorted(shuffled.values()))
        self.assertNotEqual([plain[n] for n in sorted(plain)],
                            [shuffled[n] for n in sorted(shuffled)])
        self.assertIn("# order 12345\n", key)

    def test_same_order_gives_same_bundle(self):
        self.assertEqual(Run("bundle", CORPUS, "777"), Run("bundle", CORPUS, "777"))
        self.assertNotEqual(Run("bundle", CORPUS, "777"), Run("bundle", CORPUS, "778"))


class PairedTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def Path(self, name):
        return os.path.join(self.dir.name, name)

    def Paired(self, old_lines, order="4242"):
        """The paired bundle's replies and its key: number -> (patient, reply), number -> uses."""
        with open(self.Path("old.txt"), "w") as f:
            f.write(old_lines)
        bundle = Run("paired", CORPUS, order, self.Path("old.txt"), self.Path("key"))
        replies = {int(n): (p, r) for n, p, r in
                   re.findall(r"^(\d+)\. Patient: (.*)\n   Doctor:  (.*)$", bundle, re.M)}
        uses = {}
        with open(self.Path("key")) as f:
            for line in f:
                if not line.startswith("#"):
                    n, version, source, row, template = line.split()
                    uses.setdefault(int(n), []).append((version, source, row, template))
        return replies, uses

    def test_a_version_paired_with_itself_shows_each_reply_once_for_both(self):
        same = Run("lines", CORPUS)
        replies, uses = self.Paired(same)
        self.assertEqual(sorted(replies), list(range(1, len(replies) + 1)))
        self.assertEqual(sorted(uses), sorted(replies))
        for n, u in uses.items():
            self.assertEqual({v for v, *_ in u}, {"old", "new"}, n)
        # Every template of every answered line is in the key once per version.
        answered = sum(1 for line in same.splitlines() if line.startswith("  A: "))
        self.assertEqual(sum(len(u) for u in uses.values()), 2 * 2 * answered)
        # As many numbers as the one-version bundle has distinct replies to a line.
        plain, _ = Numbered("0")
        self.assertEqual(len(replies), len({(p, r) for p, r, _ in plain.values()}))

    def test_a_changed_reply_is_shown_for_each_version(self):
        same = Run("lines", CORPUS)
        first_a = re.search(r"^  row (\d+).*\n  A: (.*)$", same, re.M)
        changed = same.replace(first_a.group(0),
                               first_a.group(0).replace("  A: ", "  A: Quite so. "), 1)
        replies, uses = self.Paired(changed)
        old_only = [n for n, u in uses.items() if {v for v, *_ in u} == {"old"}]
        new_only = [n for n, u in uses.items() if {v for v, *_ in u} == {"new"}]
        self.assertEqual(len(old_only), 1)
        self.assertEqual(len(new_only), 1)
        self.assertEqual(replies[old_only[0]][1], "Quite so. " + first_a.group(2))
        self.assertEqual(replies[new_only[0]][1], first_a.group(2))
        self.assertEqual(uses[old_only[0]], [("old", uses[old_only[0]][0][1], first_a.group(1), "A")])

    def test_order_shuffles_and_repeats(self):
        same = Run("lines", CORPUS)
        a, _ = self.Paired(same, "777")
        b, _ = self.Paired(same, "777")
        c, _ = self.Paired(same, "778")
        self.assertEqual(a, b)
        self.assertNotEqual(a, c)
        self.assertEqual(sorted(a.values()), sorted(c.values()))

    def test_lines_that_differ_from_the_file_are_refused(self):
        same = Run("lines", CORPUS)
        with open(self.Path("old.txt"), "w") as f:
            f.write(same.replace("> ", "> x", 1))
        result = subprocess.run([TOOL, "paired", CORPUS, "1", self.Path("old.txt"),
                                 self.Path("key")], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("differs", result.stderr)


if __name__ == "__main__":
    TOOL, CORPUS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
