#!/usr/bin/env bash
# Plays Bonkaroo: installs what is missing, builds, then runs the game.
# Extra arguments go to bonkaroo (see `build/bonkaroo --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target bonkaroo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No screen to look at: the bot plays 20 drops through the UI and prints what happened.
  exec build/bonkaroo --headless --autoplay 20 "$@"
else
  # The window comes with the renderer; until then the game runs headless here too.
  exec build/bonkaroo --headless --frames 600 "$@"
fi
