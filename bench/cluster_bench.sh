#!/usr/bin/env bash
# nimbo-server behind nginx: one server on SQLite, one and three servers on one PostgreSQL, in the same run.
#   bench/cluster_bench.sh [BUILD_DIR]           (default: build)
# Environment: DURATION (seconds per measurement, default 10), CONNECTIONS (default 64), WRK_THREADS
#              (default 4), BODIES (distinct signed analytics uploads per setup, default 100000),
#              SETUPS (default "sqlite:1 postgres:1 postgres:3"; NIMBO_SERVER=path runs another binary).
# Each setup is started by scripts/cluster.sh; wrk sends the signed GET "games-settings" and then signed POST
# "analytics_events" uploads (bench/server_bench_analytics.lua) through nginx. Prints requests/s, p99 and
# non-2xx answers for each.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "${1:-}" = "--measure" ]; then
  # Inside scripts/cluster.sh: $2 is the setup's label.
  label="$2"
  work="$NIMBO_CLUSTER_DIR/bench"
  mkdir -p "$work"
  python3 "$ROOT/bench/nimbo_payloads.py" "$NIMBO_URL" "$work" "$BODIES" "$WRK_THREADS"
  measure() {  # name, then wrk arguments
    local name="$1"; shift
    local out rps p99 errors
    out="$(wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "${DURATION}s" --latency "$@" 2>&1)"
    rps="$(awk '/^Requests\/sec/ {print $2}' <<<"$out")"
    p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
    errors="$(awk '/Non-2xx/ {print $NF}' <<<"$out")"
    printf '%-22s %-16s %12s %10s %8s\n' "$label" "$name" "$rps" "$p99" "${errors:-0}"
  }
  measure "GET settings" "$(cat "$work/get_url")"
  measure "GET users" "$(cat "$work/users_url")"
  NIMBO_BENCH_BODIES="$work/bodies." NIMBO_BENCH_PATH="$(cat "$work/post_path")" \
    measure "POST analytics" -s "$ROOT/bench/server_bench_analytics.lua" "$NIMBO_URL"
  exit 0
fi

BUILD="${1:-$ROOT/build}"
export DURATION="${DURATION:-10}" CONNECTIONS="${CONNECTIONS:-64}" WRK_THREADS="${WRK_THREADS:-4}"
export BODIES="${BODIES:-100000}"
command -v wrk >/dev/null || { echo "cluster_bench: wrk is missing (scripts/setup.sh installs it)" >&2; exit 1; }
echo "nginx in front, $CONNECTIONS connections, ${DURATION}s each, $(nproc) cores"
printf '%-22s %-16s %12s %10s %8s\n' "setup" "request" "req/s" "p99" "non-2xx"
for setup in ${SETUPS:-sqlite:1 postgres:1 postgres:3}; do
  storage="${setup%%:*}" servers="${setup##*:}"
  "$ROOT/scripts/cluster.sh" --build "$BUILD" --storage "$storage" --servers "$servers" -- \
    "$0" --measure "$storage, $servers server(s)"
done
