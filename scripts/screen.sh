#!/usr/bin/env bash
# Prints a picture of vorna's screen from a real run: the program in a private
# tmux server at 80x25, a short consultation typed into it key by key, and the
# pane as it then stands, framed. The picture in README.md is this output.
#
#   scripts/screen.sh [path/to/vorna]
#
# Without a path it builds and uses the program that ./run starts.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What the patient says, one line per turn; the name comes first.
lines=(
  "Ann"
  "I feel tired all the time"
  "My mother says I work too hard"
  "I dream about computers"
  "You are not listening to me"
  "Well, nobody listens to me."
)

vorna="${1:-}"
if [ -z "$vorna" ]; then
  "$here/scripts/build-release.sh" "$here/build/release" vorna
  vorna="$here/build/release/vorna"
fi
vorna="$(cd "$(dirname "$vorna")" && pwd)/$(basename "$vorna")"
if ! command -v tmux >/dev/null; then
  echo "screen.sh needs tmux (scripts/deps.sh installs it)" >&2
  exit 1
fi

dir="$(mktemp -d)"
tm() { tmux -S "$dir/socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

cursor() { tm display-message -p -t t '#{cursor_x} #{cursor_y}'; }

# Polls until the cursor stands where it is wanted ("x y"; "0 *": column 0 of
# any row); gives up after 20 seconds.
wait_cursor() {
  local want="$1" i now
  for ((i = 0; i < 1000; i++)); do
    now="$(cursor)"
    # shellcheck disable=SC2053  # want may hold a pattern
    [[ $now == $want ]] && return 0
    sleep 0.02
  done
  echo "screen.sh: the cursor never reached ($want); it is at ($now)" >&2
  tm capture-pane -p -t t >&2
  exit 1
}

# The screen's rows from the top, trailing blanks and empty rows left out.
trim() { sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# One consultation in the terminal; leaves the pane's rows in $dir/pane.
#
# The pane waits on a fifo before it starts vorna, so that the key which leaves
# the title screen is typed, and echoed by the terminal, before the program
# first looks: the seed is then 1 and the doctor's replies are those of plain
# mode on the same lines.
consult() {
  rm -f "$dir/go"
  mkfifo "$dir/go"
  tm start-server \; set-option -g status off \; set-option -g history-limit 0 \; \
    new-session -d -s t -x 80 -y 25 -c "$dir" "read -r _ < '$dir/go'; exec '$vorna'"
  tm send-keys -t t -l x
  wait_cursor "1 0"
  echo >"$dir/go"

  wait_cursor "36 2" # after the name prompt
  local line row col
  for line in "${lines[@]}"; do
    read -r col row <<<"$(cursor)"
    tm send-keys -t t -l "$line"
    wait_cursor "$((col + ${#line})) $row"
    tm send-keys -t t Enter
    wait_cursor "0 *" # the reply is written and the cursor waits below it
  done
  tm capture-pane -p -t t >"$dir/pane"
  tm kill-server
}

# The same consultation in plain mode, from the greeting on, without the halt
# report that the end of the input brings (with exit status 1).
plain() {
  { printf '\n'; printf '%s\n' "${lines[@]}"; } | "$vorna" >"$dir/transcript" || true
  awk '/^Welcome\./ { on = 1 } /^===> / { exit } on' "$dir/transcript" | trim | tail -n 25
}

# A machine under heavy load can take longer than one poll's tick to draw the
# title screen, and the seed then comes out other than 1: run both again.
for ((attempt = 1; ; attempt++)); do
  plain >"$dir/plain"
  consult
  head -n 25 "$dir/pane" | trim >"$dir/seen"
  cmp -s "$dir/seen" "$dir/plain" && break
  if ((attempt == 10)); then
    echo "screen.sh: the terminal and plain mode never gave the same replies:" >&2
    diff "$dir/plain" "$dir/seen" >&2 || true
    exit 1
  fi
done

awk '
  { row[NR] = $0 }
  END {
    rule = "+"; for (i = 0; i < 80; i++) rule = rule "-"; rule = rule "+"
    print rule
    for (r = 1; r <= 25; r++) printf "|%-80s|\n", row[r]
    print rule
  }' "$dir/seen"
