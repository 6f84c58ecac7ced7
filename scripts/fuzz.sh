#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for the given minutes (default 10) with several
# workers (fork mode), starting from its committed seed corpus (fuzz/corpus/<target>/, written by
# fuzz/make_seeds.py) and dictionary (fuzz/dict/). FUZZ_PARALLEL targets run at a time (default: all side by
# side), FUZZ_WORKERS workers each (default 2); FUZZ_JOBS bounds the build (default: every core). Prints per target the executions, the coverage (edges and
# features) and the findings; findings are kept in build-fuzz/findings/<target>/ (crash-*, oom-*,
# timeout-*) and become regression cases in the ordinary suites. New corpus entries go to
# build-fuzz/corpus/<target>/ (the committed seeds stay small).
# Usage: scripts/fuzz.sh [minutes] [target ...]    Exit status 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-10}"
shift || true
workers="${FUZZ_WORKERS:-2}"
parallel="${FUZZ_PARALLEL:-0}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-$(nproc)}" >/dev/null
out=build-fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$out"/fuzz/fuzz_*; do targets+=("$(basename "$bin" | sed 's/^fuzz_//')"); done
fi
dict_of() {
  case "$1" in
    web_image) echo fuzz/dict/image.dict ;;
    server_request) echo fuzz/dict/server.dict ;;
    preferences_file) echo "" ;;
    *) echo fuzz/dict/json.dict ;;
  esac
}
seconds=$((minutes * 60))
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/findings/$t"
  dict="$(dict_of "$t")"
  args=(-fork="$workers" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536
        -artifact_prefix="$out/findings/$t/" -print_final_stats=1 -ignore_crashes=1)
  [ -n "$dict" ] && args+=(-dict="$dict")
  mkdir -p "fuzz/corpus/$t"
  # Only so many at once: wait for one run to end before starting the next.
  while [ "$parallel" -gt 0 ] && [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "$(date -u +%H:%M:%S) fuzzing $t for $minutes min" >&2
  "$out/fuzz/fuzz_$t" "${args[@]}" "$out/corpus/$t" "fuzz/corpus/$t" >"$out/findings/$t.log" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done
status=0
printf '%-20s %12s %8s %8s %8s  %s\n' target executions cov ft corpus findings
for t in "${targets[@]}"; do
  log="$out/findings/$t.log"
  # Fork mode prints "#<execs>: cov: N ft: N corp: N exec/s: N oom/timeout/crash: a/b/c time: Ns".
  last="$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)"
  execs="$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$last")"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")"
  corp="$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")"
  found="$(find "$out/findings/$t" -type f | wc -l)"
  [ "$found" -gt 0 ] && status=1
  printf '%-20s %12s %8s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
done
exit $status
