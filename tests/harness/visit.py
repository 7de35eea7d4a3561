"""A visitor's consultation through a client, in tmux: the commands that
contrib/README.md gives for each client, and one visit driven as a person
drives it. For the tests of the clients (tests/serve/test_clients.py,
tests/serve/test_ssh.py).
"""

import os
import re

from harness import serve
from harness.screens import PROMPT, Intro
from harness.tmuxsession import Tmux, quote, recorded

README = os.path.join(serve.CONTRIB, "README.md")


def readme_commands(section, pattern):
    """The indented command lines of a section of contrib/README.md, their
    comments (after "  # ") left out, that match pattern (a regex)."""
    with open(README) as f:
        text = f.read()
    start = text.index("\n## " + section + "\n")
    end = text.find("\n## ", start + 1)
    body = text[start:end if end >= 0 else len(text)]
    lines = [line.split("  # ")[0].strip() for line in body.split("\n") if line.startswith("    ")]
    return [line for line in lines if re.search(pattern, line)]


def readme_command(section, client, pattern):
    """The one command of the section whose first program is client."""
    found = [c for c in readme_commands(section, pattern)
             if re.search(r"(^|; )%s " % re.escape(client), c)]
    if len(found) != 1:
        raise AssertionError("%s: expected one %s command in %s, found %r"
                             % (README, client, section, found))
    return found[0]


def visit(test, command, leave=None):
    """command (a shell command line) in a tmux pane, driven as a visitor
    would: the title screen, a key, a name with a Backspace in it, a line
    with a Backspace in it, its reply, and Ctrl-C, whose warning must show;
    every typed line shows once; the client leaves (after the key leave,
    if it needs one) and the terminal's settings are as they were. Returns
    the Tmux, its screen as the client left it."""
    t = Tmux(quote("sh", "-c", recorded(command)))
    test.addCleanup(t.close)
    t.wait_for("Hit any key to go.")
    test.assertFalse(any("Welcome" in line for line in t.lines()), "the title did not wait")
    t.keys("x")
    t.wait_for(PROMPT)
    t.type("Anb")
    t.keys("BSpace")
    t.type("n")
    t.keys("Enter")
    t.wait_for(Intro("Ann"))
    t.type("i am sadd")
    t.keys("BSpace", "Enter")
    # The reply, on the row after an empty one.
    lines = t.wait_for(lambda lines: "i am sad" in lines and
                       lines.index("i am sad") + 2 < len(lines) and
                       lines[lines.index("i am sad") + 2] != "", what="the reply")
    row = lines.index("i am sad")
    test.assertEqual(lines[row + 1], "")
    # Each typed line shows once: the terminal's own echo would show it twice.
    test.assertEqual(lines.count("i am sad"), 1, "\n".join(lines))
    test.assertIn(PROMPT + "  Ann", lines)
    test.assertNotIn("Ann", lines, "the name shows twice:\n" + "\n".join(lines))
    test.assertFalse([line for line in lines if "sadd" in line or "Anb" in line],
                     "a Backspace did not erase:\n" + "\n".join(lines))
    t.keys("C-c")
    lines = t.wait_for("===>  warning")
    test.assertEqual(lines[lines.index("===>  warning") - 1], "", "\n".join(lines))
    if leave is not None:
        t.keys(leave)
    t.written("status", "the client did not leave")
    test.assertEqual(t.written("after", "no settings after"), t.written("before", "no settings"))
    return t
