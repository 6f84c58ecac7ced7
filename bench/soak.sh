#!/usr/bin/env bash
# Soak: the headless game plays DROPS drops (default 3000) in one run; every 100 drops it samples the
# process's resident set (VmRSS) and the wall time those 100 drops took. Both should stay flat.
# Usage: bench/soak.sh [drops] [build dir]   Prints "drops rss_mb seconds_per_100" rows.
set -euo pipefail
cd "$(dirname "$0")/.."
drops="${1:-3000}"
build="${2:-build}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fifo="$data/out"
mkfifo "$fifo"
"$build/bonkaroo" --headless --offline --seed 11 --autoplay "$drops" --data-dir "$data/game" >"$fifo" 2>/dev/null &
pid=$!
echo "drops rss_mb seconds_per_100"
last=$(date +%s.%N)
while IFS= read -r line; do
  if [[ "$line" =~ ^drop\ ([0-9]+): ]]; then
    n="${BASH_REMATCH[1]}"
    if (( n % 100 == 0 )); then
      now=$(date +%s.%N)
      rss=$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status" 2>/dev/null || echo "?")
      printf '%5d %7s %8.2f\n' "$n" "$rss" "$(echo "$now - $last" | bc)"
      last=$now
    fi
  fi
done <"$fifo"
wait "$pid"
