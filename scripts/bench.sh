#!/usr/bin/env bash
# Builds and runs the benchmark suites, then prints how our code compares with its peers.
#
# Usage: scripts/bench.sh [filter-regex]
#   BONK_BENCH_BUILD_DIR=<dir>  use an existing build directory instead of the release preset's
#   BONK_BENCH_SKIP_BUILD=1     run what is already built there
#   BONK_BENCH_REPS=<n>         repetitions per benchmark (default 5); the best run of each is compared,
#                               which keeps the ratios steady on a busy machine
#
# Benchmarks are named "<group>/<library>" (e.g. "decode/settings/ours"); for every group the table shows
# ours' throughput divided by each peer's: above 1 means ours is faster. Add a suite with one line below.
set -euo pipefail
cd "$(dirname "$0")/.."

SUITES=(
  json_bench   # JSON codec vs RapidJSON and nlohmann/json
)

filter="${1:-.}"
reps="${BONK_BENCH_REPS:-5}"
if [[ -n "${BONK_BENCH_BUILD_DIR:-}" ]]; then
  build="$BONK_BENCH_BUILD_DIR"
  [[ -n "${BONK_BENCH_SKIP_BUILD:-}" ]] || cmake --build "$build" --target "${SUITES[@]}"
else
  build=build
  cmake --preset release >/dev/null
  cmake --build --preset release --target "${SUITES[@]}"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for suite in "${SUITES[@]}"; do
  echo "== $suite"
  "$build/bench/$suite" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=false --benchmark_format=console \
    --benchmark_out="$out/$suite.json" --benchmark_out_format=json | grep -v -E '_(mean|median|stddev|cv) '
done

python3 - "$out"/*.json <<'PY'
import json, sys
from collections import defaultdict

best = {}  # benchmark name -> best (lowest) real time per iteration
for path in sys.argv[1:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        best[name] = min(best.get(name, float("inf")), b["real_time"])

groups = defaultdict(dict)
for name, t in best.items():
    group, _, lib = name.rpartition("/")
    groups[group][lib] = t

rows = []
for group in sorted(groups):
    libs = groups[group]
    if "ours" not in libs:
        continue
    for peer in sorted(l for l in libs if l != "ours"):
        rows.append((group, peer, libs[peer] / libs["ours"]))
if rows:
    width = max(len(g) for g, _, _ in rows)
    print()
    print(f"{'benchmark':<{width}}  {'peer':<10}  ours/peer throughput")
    for group, peer, ratio in rows:
        print(f"{group:<{width}}  {peer:<10}  {ratio:6.2f}x")
PY
