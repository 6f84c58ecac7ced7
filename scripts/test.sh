#!/usr/bin/env bash
# The test command: installs what is missing, configures, builds with every core, runs every test.
# Usage: scripts/test.sh [preset]   (release by default; debug and asan work too)
# Exit status is the tests'.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# Under a sanitizer every process runs several times slower, which can push a test that starts the game or
# a server past one of its waits; such a test gets one more run there (a sanitizer report fails both).
retry=()
if [ "$preset" != "release" ]; then retry=(--repeat until-pass:2); fi
ctest --preset "$preset" --output-on-failure -j "$(nproc)" "${retry[@]}"
