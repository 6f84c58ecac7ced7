#!/usr/bin/env bash
# The SQLite write-ahead log under sustained writes: one nimbo-server on a SQLite file, signed analytics
# uploads from wrk for DURATION seconds, the -wal file's size sampled every 0.2 s.
#   bench/wal_bound.sh [BUILD_DIR]     Environment: DURATION (default 60), CONNECTIONS (64), WRK_THREADS (4),
#                                      BODIES (distinct uploads, default 400000)
# Prints the largest WAL seen, the database size and the write rate; exit status 1 when the WAL ever passed
# its bound (the 64 MiB checkpoint threshold plus one group commit, taken as 96 MiB).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "--measure" ]; then
  work="$NIMBO_CLUSTER_DIR/bench"
  mkdir -p "$work"
  python3 "$ROOT/bench/nimbo_payloads.py" "$NIMBO_URL" "$work" "$BODIES" "$WRK_THREADS"
  wal="$NIMBO_DB-wal"
  # Straight to the server, not through nginx: the point is the storage.
  server_url="${NIMBO_SERVER_URLS%% *}"
  NIMBO_BENCH_BODIES="$work/bodies." NIMBO_BENCH_PATH="$(cat "$work/post_path")" \
    wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "${DURATION}s" -s "$ROOT/bench/server_bench_analytics.lua" \
    "$server_url" >"$work/wrk.out" 2>&1 &
  wrk_pid=$!
  max=0
  while kill -0 "$wrk_pid" 2>/dev/null; do
    size="$(stat -c %s "$wal" 2>/dev/null || echo 0)"
    [ "$size" -gt "$max" ] && max="$size"
    sleep 0.2
  done
  wait "$wrk_pid"
  rps="$(awk '/^Requests\/sec/ {print $2}' "$work/wrk.out")"
  echo "analytics uploads: $rps req/s for ${DURATION}s ($CONNECTIONS connections)"
  echo "largest WAL: $((max / 1024)) KiB; database file: $(( $(stat -c %s "$NIMBO_DB") / 1024 )) KiB;" \
       "WAL now: $(( $(stat -c %s "$wal" 2>/dev/null || echo 0) / 1024 )) KiB"
  [ "$max" -le $((96 << 20)) ] || { echo "the WAL passed its bound" >&2; exit 1; }
  exit 0
fi
export DURATION="${DURATION:-60}" CONNECTIONS="${CONNECTIONS:-64}" WRK_THREADS="${WRK_THREADS:-4}"
export BODIES="${BODIES:-400000}"
exec "$ROOT/scripts/cluster.sh" --build "${1:-$ROOT/build}" --storage sqlite --servers 1 -- "$0" --measure
