#!/usr/bin/env bash
# Makes the accounts shown in the documents again from the program as built
# (docs/HOW-IT-ANSWERS.md's examples, and the one in README.md and in the
# manual), so that every account they show is one the program writes now.
#
#   scripts/how-it-answers.sh [path/to/vorna]           rewrites them in place
#   scripts/how-it-answers.sh --check [path/to/vorna]   says whether they are true (status 1
#                                                       and the difference if not)
#
# Without a path it builds and uses the program that ./run starts. Each
# example is marked by a comment, and what follows it up to the end mark is
# made anew:
#
#   <!-- example seed=13 lines="i feel tired|do you love me?" start -->
#   ...made by this script...
#   <!-- end of example -->
#
# (in the manual, .\" example ... and .\" end of example). seed is given to
# --seed, lines (split at "|") are typed after the name Ann, each followed by
# Enter. Each line's exchange as the screen shows it comes first, then its
# account; "start" shows the account of the start first, and account=N shows
# turn N's account alone.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
vorna="${1:-}"
if [ -z "$vorna" ]; then
  "$here/scripts/build-release.sh" "$here/build/release" vorna
  vorna="$here/build/release/vorna"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cd "$here"
python3 - "$vorna" "$work" "$check" docs/HOW-IT-ANSWERS.md README.md docs/vorna.6 <<'EOF'
import difflib, os, re, shlex, subprocess, sys

sys.dont_write_bytecode = True
sys.path.insert(0, "tests")
from harness import accounts  # noqa: E402

vorna, work, check, pages = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4:]


def Roff(lines):
    """Lines of text as the manual's example block shows them: not indented
    further, so that 72 columns fit the 80 of a terminal's man."""
    out = [".PP", ".EX"]
    for line in lines:
        out.append(line.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq"))
    return out + [".EE"]


def Example(marked, where, roff):
    """The lines that stand for an example, from the words of its mark
    (those after "example")."""
    words = shlex.split(marked)
    options = dict(w.split("=", 1) for w in words if "=" in w)
    lines = options["lines"].split("|")
    explained = os.path.join(work, "why.txt")
    if os.path.exists(explained):
        os.unlink(explained)
    typed = "\nAnn\n" + "".join(line + "\n" for line in lines)
    done = subprocess.run([vorna, "--seed", options["seed"], "--explain", explained],
                          input=typed.encode(), capture_output=True, check=False,
                          env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TERM": "dumb"})
    if done.returncode not in (1, 2):
        sys.exit("%s: vorna ended with status %d: %s" % (where, done.returncode, done.stderr))
    shown = done.stdout.decode().split("\n")
    with open(explained, encoding="utf-8") as f:
        text = f.read()
    # Each account as written, and as read back (its broken lines joined).
    told = [block.strip("\n") for block in text.split("\n\n") if block.strip()]
    read = accounts.Split(text)
    if "account" in options:
        account = told[int(options["account"])].split("\n")
        return Roff(account) if roff else ["```text"] + account + ["```"]
    out = []
    if "start" in words:
        out += ["```text", told[0], "```", ""]
    at = shown.index("Now then Ann, would you care to discuss what is bothering you?")
    for n, line in enumerate(lines):
        at = shown.index(line, at + 1)
        reply = shown[at + 2]
        account = told[n + 1]
        described = accounts.Reply(read[n + 1])
        if described is not None and described.rstrip() != reply.rstrip():
            sys.exit("%s: the account's reply %r is not the screen's %r" % (where, described, reply))
        out += ["On the screen:", "", "```text", line, "", reply, "```", "",
                "Its account:", "", "```text", account, "```", ""]
    return "\n".join(out[:-1]).split("\n")


failed = False
for page in pages:
    roff = page.endswith(".6")
    mark = re.compile(r'^\.\\" example (.*)$' if roff else r"^<!-- example (.*) -->$")
    end_mark = '.\\" end of example' if roff else "<!-- end of example -->"
    with open(page, encoding="utf-8") as f:
        old = f.read().split("\n")
    new = []
    i = 0
    while i < len(old):
        new.append(old[i])
        m = mark.match(old[i])
        i += 1
        if not m:
            continue
        end = old.index(end_mark, i)
        new += Example(m.group(1), "%s:%d" % (page, i), roff) + [end_mark]
        i = end + 1
    if new == old:
        if check:
            print("%s: every account it shows is what the program writes now" % page)
    elif check:
        sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in old],
                                                   [l + "\n" for l in new], page, "made now"))
        print("FAIL: %s shows accounts other than the program's "
              "(scripts/how-it-answers.sh makes them again)" % page, file=sys.stderr)
        failed = True
    else:
        with open(page, "w", encoding="utf-8") as f:
            f.write("\n".join(new))
        print("%s: its accounts made again" % page, file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
