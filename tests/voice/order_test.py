"""A shuffled grading bundle and its key: the same replies as in corpus order,
each still paired with where it came from, in another order, and the same
order number gives the same bundle.

Usage: python3 order_test.py VOICE_REVIEW CORPUS
"""

import re
import subprocess
import sys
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


if __name__ == "__main__":
    TOOL, CORPUS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
