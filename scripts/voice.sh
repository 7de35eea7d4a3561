#!/usr/bin/env bash
# The review tool for the doctor's texts: what each reply looks like with real
# patient lines, so a changed text can be checked in seconds, and the bundles
# a blind reader grades.
#
#   scripts/voice.sh [FILE]            for each line of FILE (default: the corpus,
#                                      tests/voice/corpus.txt): the row that
#                                      answers and the reply of each template
#   scripts/voice.sh --rests [ROW]     each insertion template of our rows (or of
#                                      row ROW) with the rests a patient could
#                                      type after its keyword: by the kind of
#                                      keyword, a complement, an object, a verb,
#                                      a clause or a noun; past tenses, lifted
#                                      clauses, lost starts of the line, a
#                                      degree, a generic "your", the ends of the
#                                      keyword's own word, and nothing at all
#   scripts/voice.sh --paired OLD --order N --key-file KEY [FILE]
#                                      a blind paired bundle: the replies of the
#                                      texts of commit OLD and of the working
#                                      tree to the lines of FILE, each distinct
#                                      reply once, shuffled from N and numbered,
#                                      with the reader's instructions; the key
#                                      (which version, source, row, template)
#                                      goes to KEY. OLD is built in build/voice-old
#   scripts/voice.sh --tally KEY GRADES
#                                      the figures from a reader's answers (lines
#                                      "number N|A|W reason"): natural and apt,
#                                      acceptable, wince, by source (ours,
#                                      telling, stock) and, for a paired key, by
#                                      version; then our replies not graded N
#   scripts/voice.sh --bundle [--order N] [FILE]
#   scripts/voice.sh --key [--order N] [FILE]
#                                      a one-version bundle and its key, as the
#                                      first three rounds were graded
#
# Lines of FILE that are empty or begin with "#" are skipped. It builds the
# tool (tests/voice/voice_review.cpp) in build/voice when needed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corpus="$here/tests/voice/corpus.txt"

# The usage is the comment above, from its first command line to its end.
usage() {
  sed -n '/^#   scripts\/voice.sh/,/^[^#]/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

tally() {
  local key="$1" grades="$2"
  awk '
    # A key line is "number source row template", or for a paired bundle
    # "number version source row template", one line for each version and
    # template that gives the reply.
    FNR == NR {
      if ($1 !~ /^[0-9]+$/) next
      if ($2 == "old" || $2 == "new") { v = $2; s = $3; r = $4; f = $5 } else { v = "-"; s = $2; r = $3; f = $4 }
      uses[$1]++; use[$1, uses[$1]] = v " " s " " r " " f; versions[v] = 1
      gives[$1, v] = 1
      next
    }
    $1 ~ /^[0-9]+$/ && ($2 == "N" || $2 == "A" || $2 == "W") {
      if (!($1 in uses)) { print "grade for unknown number " $1 > "/dev/stderr"; next }
      if ($1 in seen) next
      seen[$1] = 1; numbers++
      reason = $0; sub(/^[0-9]+[ \t]+[NAW][ \t]*/, "", reason)
      both = (($1, "old") in gives) && (($1, "new") in gives)
      for (i = 1; i <= uses[$1]; i++) {
        split(use[$1, i], u, " ")
        n[u[1], u[2]]++; g[u[1], u[2], $2]++
        if (u[2] == "ours" && $2 != "N" && !((u[1], $1) in noted)) {
          noted[u[1], $1] = 1
          notes[u[1]] = notes[u[1]] sprintf("  %4d  row %2d %s  %s  %s%s\n", $1, u[3], u[4], $2, reason,
                                            both ? "  (both versions)" : "")
        }
      }
    }
    function show(v, s) {
      if (!n[v, s]) return
      printf "%-8s %-8s %7d %9d %5.1f%% %6d %5.1f%% %4d %5.1f%%\n", v, s, n[v, s],
             g[v, s, "N"], 100 * g[v, s, "N"] / n[v, s], g[v, s, "A"], 100 * g[v, s, "A"] / n[v, s],
             g[v, s, "W"], 100 * g[v, s, "W"] / n[v, s]
    }
    END {
      missing = 0
      for (k in uses) if (!(k in seen)) missing++
      split("ours telling stock", order, " ")
      nv = (("old" in versions) || ("new" in versions)) ? split("old new", vs, " ") : split("-", vs, " ")
      printf "%d numbers graded\n", numbers
      printf "%-8s %-8s %7s %16s %13s %11s\n", "version", "source", "replies", "natural and apt",
             "acceptable", "wince"
      for (j = 1; j <= nv; j++)
        for (i = 1; i <= 3; i++) show(vs[j], order[i])
      if (missing) printf "(%d numbers of the key have no grade)\n", missing
      for (j = nv; j >= 1; j--)
        if (notes[vs[j]] != "")
          printf "\nour replies not graded natural and apt%s:\n%s", vs[j] == "-" ? "" : " (" vs[j] ")",
                 notes[vs[j]]
    }
  ' "$key" "$grades"
}

# Builds the review tool of the source tree $1 in the folder $2 (configured
# there the first time), quietly, with the output in the file $3: shown, and
# the status 1, when it fails. $4 says whose tool it is, for that message.
build_tool() {
  if ! { { [ -f "$2/build.ninja" ] ||
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON; } &&
    ninja -C "$2" voice_review; } >"$3" 2>&1; then
    cat "$3" >&2
    echo "voice.sh: could not build the review tool$4" >&2
    exit 1
  fi
}

# The review tool of commit $1 (a full hash), built from that commit's tree
# in build/voice-old/COMMIT; its path on standard output.
old_tool() {
  local dir="$here/build/voice-old/$1"
  if [ ! -f "$dir/built" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$here" archive "$1" | tar -x -C "$dir/src"
    build_tool "$dir/src" "$dir/build" "$dir/build.log" " of $1"
    touch "$dir/built"
  fi
  echo "$dir/build/tests/voice_review"
}

# What the reader of a bundle is told: how to grade, and nothing of where
# the replies came from.
# $1: "paired" for a bundle of several versions' replies, "one" for one.
instructions() {
  cat <<'EOF'
# Grading bundle: a consulting-room doctor's replies

Below are numbered exchanges from a text-mode conversation program in which
a patient talks to "Dr Vorna", an old-school British family doctor: the patient
types a line, the doctor answers with one line (patient line -> doctor's
reply).
EOF
  if [ "$1" = paired ]; then
    cat <<'EOF'
Replies come from several versions, shuffled, so the same patient line
appears more than once with different replies.
EOF
  else
    echo "The same patient line may appear more than once with different replies."
  fi
  cat <<'EOF'
Grade each numbered reply on its own, as the next line of that conversation.

For each number give one grade:
  N  natural and apt: a careful reader would accept it as a sensible reply
     from a dry, kind, old-fashioned doctor to exactly that line;
  A  acceptable: it will do, but it is stilted, vague, slightly off the point,
     or its grammar is a little wrong;
  W  wince: wrong, jarring or unkind for that line (it misreads the line,
     makes light of something serious, or is broken English).
For every A and every W add a short reason.

Answer one line per number, in this form:
  12 N
  13 A asks what the patient has just said
  14 W jokes about a death

EOF
}

what=lines
case "${1:-}" in
  --rests) what=rests; shift ;;
  --bundle) what=bundle; shift ;;
  --key) what=key; shift ;;
  --paired) [ $# -ge 2 ] || usage; what=paired; old="$2"; shift 2 ;;
  --tally) [ $# -eq 3 ] || usage; tally "$2" "$3"; exit 0 ;;
  --help | -h) usage ;;
  --) shift ;;
  --*) usage ;;
esac
order=0
keyfile=
while [ "$what" != lines ] && [ "$what" != rests ] && [ $# -gt 0 ]; do
  case "$1" in
    --order) [[ ${2:-} =~ ^[0-9]+$ ]] || usage; order="$2"; shift 2 ;;
    --key-file) [ "$what" = paired ] && [ -n "${2:-}" ] || usage; keyfile="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -le 1 ] || usage
if [ "$what" = paired ]; then
  # Unshuffled, a version's replies would stand next to the other's.
  [ "$order" != 0 ] && [ -n "$keyfile" ] || usage
  if ! commit="$(git -C "$here" rev-parse --verify --quiet "$old^{commit}")"; then
    echo "voice.sh: $old names no commit" >&2
    exit 2
  fi
  old="$commit"
fi

build="$here/build/voice"
log="$(mktemp)"
old_lines="$(mktemp)"
key_tmp="$(mktemp)"
trap 'rm -f "$log" "$old_lines" "$key_tmp"' EXIT
build_tool "$here" "$build" "$log" " (scripts/deps.sh installs what it needs)"
tool="$build/tests/voice_review"

case "$what" in
  rests) exec "$tool" rests "$@" ;;
  key) exec "$tool" key "${1:-$corpus}" "$order" ;;
  lines) exec "$tool" lines "${1:-$corpus}" ;;
  bundle)
    instructions one
    "$tool" bundle "${1:-$corpus}" "$order"
    ;;
  paired)
    file="${1:-$corpus}"
    old_tool="$(old_tool "$old")"
    "$old_tool" lines "$file" >"$old_lines"
    instructions paired
    "$tool" paired "$file" "$order" "$old_lines" "$key_tmp"
    new="$(git -C "$here" rev-parse HEAD)"
    if [ -n "$(git -C "$here" status --porcelain -- conversation)" ]; then
      new="$new, with the working tree's changes to conversation/"
    fi
    {
      echo "# old $old"
      echo "# new $new"
      echo "# lines $(basename "$file"), sha256 $(sha256sum <"$file" | cut -d' ' -f1)"
      cat "$key_tmp"
    } >"$keyfile"
    ;;
esac
