"""The accounts of the doctor's choices (--explain, the page's panel), read
back: split into accounts, and the reply an account describes, joined from
the quoted pieces of its "Reply:" line ("Ann, " + "Yes, I" + " love you  " +
".") so that a test can hold it against the screen."""

import re


# A line of an account too long for 72 columns goes on in lines that begin
# at the labels' column.
CONTINUED = "\n" + " " * 12


def Split(text):
    """The accounts in text, each with its lines as written before they were
    broken to fit, the blank line that ends each left out:
    [["Start", "  Seed: ..."], ["Turn 1", ...], ...]."""
    accounts = []
    for block in text.split("\n\n"):
        if block.strip():
            accounts.append(block.strip("\n").replace(CONTINUED, " ").split("\n"))
    return accounts


def Field(account, label):
    """The text after label ("Reply", "Keyword", ...) in an account, or None."""
    for line in account:
        if line.startswith("  %s:" % label):
            return line[len(label) + 3:].lstrip(" ")
    return None


def Reply(account):
    """The reply the account describes, its pieces joined."""
    line = Field(account, "Reply")
    if line is None:
        return None
    pieces = []
    # A piece ends at the quote followed by " + ", " (" or the end of the line.
    for match in re.finditer(r'"(.*?)"(?= \+ | \(|$)', line):
        pieces.append(match.group(1))
    return "".join(pieces)
