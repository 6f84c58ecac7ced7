#!/usr/bin/env bash
# The long kill loop: the real game's autoplay SIGKILLed at random instants and restarted in one data
# folder, KILLS times (default 1000), with the checks of ReliabilityTest (no quarantined file, progress
# never backwards, cache file and analytics pages readable). About 10 minutes for 1000 kills.
# Usage: scripts/killloop.sh [kills] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"
build="${2:-build}"
BONK_KILLS="$kills" "$build/tests/test_e2e" --gtest_filter='ReliabilityTest.KilledAtRandomInstants*'
