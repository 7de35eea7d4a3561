#!/usr/bin/env bash
# The review tool for the doctor's texts: what each reply looks like with real
# patient lines, so a changed text can be checked in seconds.
#
#   scripts/voice.sh [FILE]            for each line of FILE (default: the corpus,
#                                      tests/voice/corpus.txt): the row that
#                                      answers and the reply of each template
#   scripts/voice.sh --rests [ROW]     each insertion template of our rows (or of
#                                      row ROW) with a fixed set of rests: a noun
#                                      phrase, an infinitive, "it", "me", a gerund,
#                                      a negative, a plan, an adjective, nothing,
#                                      and the ends of the keyword's word
#   scripts/voice.sh --bundle [--order N] [FILE]
#                                      a grader's bundle: instructions, then the
#                                      numbered replies, patient line and reply
#                                      only (no rows, no texts); with --order,
#                                      numbered in an order shuffled from N
#   scripts/voice.sh --key [--order N] [FILE]
#                                      where each numbered reply of the bundle
#                                      (made with the same --order) came from:
#                                      ours, telling or stock; row; template
#   scripts/voice.sh --tally KEY GRADES
#                                      the figures from a grader's answers (lines
#                                      "number N|A|W reason"): natural and apt,
#                                      acceptable, wince, for our texts apart
#
# Lines of FILE that are empty or begin with "#" are skipped. It builds the
# tool (tests/voice/voice_review.cpp) in build/voice when needed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corpus="$here/tests/voice/corpus.txt"

usage() {
  sed -n '5,25p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

tally() {
  local key="$1" grades="$2"
  awk '
    FNR == NR { if ($1 !~ /^#/) { source[$1] = $2; row[$1] = $3; form[$1] = $4 } next }
    $1 ~ /^[0-9]+$/ && ($2 == "N" || $2 == "A" || $2 == "W") {
      if (!($1 in source)) { print "grade for unknown number " $1 > "/dev/stderr"; next }
      if ($1 in seen) next
      seen[$1] = 1
      s = source[$1]; n[s]++; g[s, $2]++; all++; allg[$2]++
      if (s == "ours" && $2 != "N") {
        reason = $0; sub(/^[0-9]+[ \t]+[NAW][ \t]*/, "", reason)
        notes = notes sprintf("  %4d  row %2d %s  %s  %s\n", $1, row[$1], form[$1], $2, reason)
      }
    }
    END {
      missing = 0
      for (k in source) if (!(k in seen)) missing++
      split("ours telling stock", order, " ")
      printf "%-8s %6s %16s %12s %8s\n", "source", "graded", "natural and apt", "acceptable", "wince"
      for (i = 1; i <= 3; i++) {
        s = order[i]
        if (!n[s]) continue
        printf "%-8s %6d %9d %5.1f%% %6d %4.1f%% %3d %3.1f%%\n", s, n[s], g[s, "N"], 100 * g[s, "N"] / n[s],
               g[s, "A"], 100 * g[s, "A"] / n[s], g[s, "W"], 100 * g[s, "W"] / n[s]
      }
      if (all)
        printf "%-8s %6d %9d %5.1f%% %6d %4.1f%% %3d %3.1f%%\n", "all", all, allg["N"], 100 * allg["N"] / all,
               allg["A"], 100 * allg["A"] / all, allg["W"], 100 * allg["W"] / all
      if (missing) printf "(%d numbers of the key have no grade)\n", missing
      if (notes != "") printf "\nour replies not graded natural and apt:\n%s", notes
    }
  ' "$key" "$grades"
}

what=lines
case "${1:-}" in
  --rests) what=rests; shift ;;
  --bundle) what=bundle; shift ;;
  --key) what=key; shift ;;
  --tally) [ $# -eq 3 ] || usage; tally "$2" "$3"; exit 0 ;;
  --help | -h) usage ;;
  --) shift ;;
  --*) usage ;;
esac
order=0
if [ "$what" = bundle ] || [ "$what" = key ]; then
  if [ "${1:-}" = --order ]; then
    [[ ${2:-} =~ ^[0-9]+$ ]] || usage
    order="$2"
    shift 2
  fi
fi
[ $# -le 1 ] || usage

# Builds quietly, but shows the build's output when it fails.
build="$here/build/voice"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { [ -f "$build/build.ninja" ] ||
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON; } \
  >"$log" 2>&1 || ! ninja -C "$build" voice_review >>"$log" 2>&1; then
  cat "$log" >&2
  echo "voice.sh: could not build the review tool (scripts/deps.sh installs what it needs)" >&2
  exit 1
fi
tool="$build/tests/voice_review"

case "$what" in
  rests) exec "$tool" rests "$@" ;;
  key) exec "$tool" key "${1:-$corpus}" "$order" ;;
  lines) exec "$tool" lines "${1:-$corpus}" ;;
  bundle)
    cat <<'EOF'
# Grading bundle: a consulting-room doctor's replies

Below are numbered exchanges from a text-mode conversation program in which
a patient talks to "Dr Vorna", an old-school British family doctor: the patient
types a line, the doctor answers with one line. The same patient line may
appear more than once with different replies; grade each numbered reply on
its own, as the next line of that conversation.

For each number give one grade:
  N  natural and apt: a careful reader would accept it as a sensible reply
     from a dry, kind, old-fashioned doctor to exactly that line;
  A  acceptable: it will do, but it is stilted, vague, slightly off the point,
     or its grammar is a little wrong;
  W  wince: wrong, jarring or unkind for that line (it misreads the line,
     makes light of something serious, or is broken English).
For every grade but N add a short reason.

Answer one line per number, in this form:
  12 N
  13 A asks what the patient has just said
  14 W jokes about a death

EOF
    "$tool" bundle "${1:-$corpus}" "$order"
    ;;
esac
