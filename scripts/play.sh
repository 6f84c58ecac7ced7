#!/usr/bin/env bash
# Plays Bonkaroo: installs what is missing, builds, then runs the game.
# Extra arguments go to bonkaroo (see `build/bonkaroo --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target bonkaroo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bonkaroo --headless --frames 600 "$@"
else
  # The window comes with the renderer; until then the game runs headless here too.
  exec build/bonkaroo --headless --frames 600 "$@"
fi
