#!/usr/bin/env bash
# Makes the examples of docs/HOW-IT-ANSWERS.md again from the program as
# built, so that every account on that page is one the program writes now.
#
#   scripts/how-it-answers.sh [path/to/vorna]           rewrites the examples in place
#   scripts/how-it-answers.sh --check [path/to/vorna]   says whether they are true (status 1
#                                                       and the difference if not)
#
# Without a path it builds and uses the program that ./run starts. Each
# example is marked in the page by a comment, and what follows it up to the
# end mark is made anew:
#
#   <!-- example seed=13 lines="i feel tired|do you love me?" start -->
#   ...made by this script...
#   <!-- end of example -->
#
# seed is given to --seed, lines (split at "|") are typed after the name Ann,
# each followed by Enter; "start" shows the account of the start too. Each
# line's exchange as the screen shows it comes first, then its account.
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
page="$here/docs/HOW-IT-ANSWERS.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$vorna" "$page" "$work" "$check" <<'EOF'
import difflib, os, re, shlex, subprocess, sys

vorna, page, work, check = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
MARK = re.compile(r"^<!-- example (.*) -->$")
END = "<!-- end of example -->"


def Accounts(text):
    return [block.strip("\n") for block in text.split("\n\n") if block.strip()]


def Reply(account):
    """The reply an account describes, its quoted pieces joined (a line too
    long for 79 columns goes on at the labels' column)."""
    for line in account.replace("\n" + " " * 12, " ").split("\n"):
        if line.startswith("  Reply:"):
            return "".join(re.findall(r'"(.*?)"(?= \+ | \(|$)', line))
    return None


def Example(spec, where):
    words = shlex.split(spec)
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
        told = Accounts(f.read())
    out = []
    if "start" in words:
        out += ["```text", told[0], "```", ""]
    at = shown.index("Now then Ann, would you care to discuss what is bothering you?")
    for n, line in enumerate(lines):
        at = shown.index(line, at + 1)
        reply = shown[at + 2]
        account = told[n + 1]
        described = Reply(account)
        if described is not None and described.rstrip() != reply.rstrip():
            sys.exit("%s: the account's reply %r is not the screen's %r" % (where, described, reply))
        out += ["On the screen:", "", "```text", line, "", reply, "```", "",
                "Its account:", "", "```text", account, "```", ""]
    return "\n".join(out[:-1]).split("\n")


with open(page, encoding="utf-8") as f:
    old = f.read().split("\n")
new = []
i = 0
while i < len(old):
    new.append(old[i])
    m = MARK.match(old[i])
    i += 1
    if not m:
        continue
    end = old.index(END, i)
    new += Example(m.group(1), "%s:%d" % (os.path.basename(page), i)) + [END]
    i = end + 1

if new == old:
    if check:
        print("docs/HOW-IT-ANSWERS.md: every example is what the program writes now")
    sys.exit(0)
if check:
    sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in old], [l + "\n" for l in new],
                                               "docs/HOW-IT-ANSWERS.md", "made now"))
    print("FAIL: docs/HOW-IT-ANSWERS.md's examples differ from the program's accounts "
          "(scripts/how-it-answers.sh makes them again)", file=sys.stderr)
    sys.exit(1)
with open(page, "w", encoding="utf-8") as f:
    f.write("\n".join(new))
print("docs/HOW-IT-ANSWERS.md: the examples made again", file=sys.stderr)
EOF
