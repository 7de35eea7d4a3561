#!/usr/bin/env bash
# Builds vorna and its benchmarks in Release (build/bench), runs them all and
# prints one table: each figure, its goal, what was measured and the ratio
# the goal is judged by. Times are medians of runs interleaved with their
# baseline, so the ratios hold on a busy machine even when the times do not.
#   scripts/bench.sh            the full run (about a minute: 20 s of it idle)
#   IDLE_SECONDS=2 scripts/bench.sh   a quicker look
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
scripts/deps.sh bench

build=build/bench
scripts/build-release.sh "$build" -DVORNA_BENCH=ON

vorna="$build/vorna"
bin="$build/bench"
idle="${IDLE_SECONDS:-10}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

echo "engine (Google Benchmark, 5 repetitions)..." >&2
"$bin/vorna_engine_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$out/engine.json" 2>/dev/null
echo "terminal bytes..." >&2
"$bin/vorna_bytes_bench" >"$out/figures"
echo "start-up, 30 runs of each..." >&2
"$bin/vorna_drive" startup 30 "$vorna" "$bin/vorna_hello" "$bin/vorna_hello_iostream" \
  >>"$out/figures"
echo "echo latency, 2000 keys each..." >&2
"$bin/vorna_drive" echo 2000 "$vorna" >>"$out/figures"
echo "idle CPU, ${idle} s on the title screen and ${idle} s in the line editor..." >&2
"$bin/vorna_drive" idle "$idle" "$vorna" >>"$out/figures"
echo "peak memory, 1000 turns, 5 runs each..." >&2
"$bin/vorna_drive" rss 1000 5 "$vorna" "$bin/vorna_hello_iostream" bench/corpus.txt \
  >>"$out/figures"

python3 - "$out/engine.json" "$out/figures" "$idle" <<'EOF'
import json, sys

engine = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        engine[b["run_name"]] = b
f = {}
for line in open(sys.argv[2]):
    k, v = line.split()
    f[k] = float(v)
idle = float(sys.argv[3])

def per_s(name):
    return engine[name]["items_per_second"]

# Clock ticks from /proc/<pid>/stat, and the scheduler's own count in
# /proc/<pid>/schedstat, which sees far below a tick.
def idle_text(name):
    text = f"{f[f'idle_{name}_ticks']:.0f} ticks in {idle:.0f} s"
    us = f.get(f"idle_{name}_cpu_us")
    if us is not None:
        text += f"; {us / 1000:.1f} ms on the CPU = {us / 1e4 / idle:.3f}%"
    return text

def met(ok):
    return "met" if ok else "NOT MET"

turns, reply = per_s("BM_Turn"), per_s("BM_Reply")
explained = per_s("BM_TurnExplained")
scan, straight = per_s("BM_Scan"), per_s("BM_StraightforwardScan")
allocs = engine["BM_Turn"]["allocs"]
rows = [
    ("engine throughput (one core)", "at least 1,000,000 turns/s",
     f"{turns:,.0f} turns/s", f"{turns / 1e6:.2f} of goal, {met(turns >= 1e6)}"),
    ("  of which the reply (scan and composition)", "-", f"{reply:,.0f} replies/s",
     f"{reply / 1e6:.2f} of the turn goal"),
    ("  with each turn's account written (--explain)", "-", f"{explained:,.0f} turns/s",
     f"{turns / explained:.2f}x the time of a turn without"),
    ("keyword scan alone", "same row and position as the straightforward scan (tested)",
     f"{scan:,.0f} lines/s", f"{scan / straight:.0f}x the straightforward scan"),
    ("straightforward scan (baseline)", "-", f"{straight:,.0f} lines/s", "1x"),
    ("bytes for one typed character", "at most 8 on average (ideal 1)",
     f"{f['typed_avg']:.3f} on average over {f['typed_chars']:.0f}, at most {f['typed_max']:.0f}",
     f"{f['typed_avg'] / 8:.3f} of bound, {met(f['typed_avg'] <= 8)}"),
    ("bytes for a reply line", "at most its length + 12",
     f"length + {f['reply_overhead_median']:.0f} (median of {f['reply_lines']:.0f}), "
     f"length + {f['reply_overhead_max']:.0f} at most",
     f"{f['reply_overhead_max'] / 12:.2f} of the allowance, {met(f['reply_overhead_max'] <= 12)}"),
    ("a scroll at the bottom row", "the terminal's own scroll, never a redraw",
     f"{f['scroll_1_bytes']:.0f} bytes for one line, {f['scroll_3_bytes']:.0f} for three; "
     f"{'a redraw' if f['scroll_redraws'] else 'line feeds only'}",
     met(not f['scroll_redraws'])),
    ("a scripted 30-turn consultation", "at most 1.3 x the characters that appear",
     f"{f['consultation_bytes']:.0f} bytes for {f['consultation_chars']:.0f} characters",
     f"{f['consultation_ratio']:.3f}, {met(f['consultation_ratio'] <= 1.3)}"),
    ("start-up to title drawn (pty)", "within 1.5 x a C hello world",
     f"{f['startup_us']:.0f} us vs {f['startup_hello_us']:.0f} us "
     f"(a C++ iostream hello world: {f['startup_hello_cxx_us']:.0f} us, "
     f"{f['startup_hello_cxx_ratio']:.2f}x)",
     f"{f['startup_ratio']:.2f}, {met(f['startup_ratio'] <= 1.5)}"),
    ("echo latency (pty)", "within 1.5 x raw cat",
     f"{f['echo_us']:.1f} us vs {f['echo_cat_us']:.1f} us",
     f"{f['echo_ratio']:.2f}, {met(f['echo_ratio'] <= 1.5)}"),
    ("CPU waiting on the title screen", "under 1% of one core",
     idle_text("title"), met(f['idle_title_percent'] < 1)),
    ("CPU waiting in the line editor", "0",
     idle_text("editor"), met(f['idle_editor_ticks'] == 0)),
    ("peak resident size, 1000 turns (plain)", "within 1 MiB of a minimal iostream program",
     f"{f['rss_kib']:.0f} KiB vs {f['rss_hello_kib']:.0f} KiB",
     f"{f['rss_diff_kib']:+.0f} KiB, {met(f['rss_diff_kib'] <= 1024)}"),
    ("heap allocations per turn", "none", f"{allocs:g} per turn", met(allocs == 0)),
]
print("| figure | goal | measured | ratio |")
print("|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
EOF
