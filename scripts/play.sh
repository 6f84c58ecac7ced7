#!/usr/bin/env bash
# Plays Bonkaroo: installs what is missing, builds, starts a local nimbo-server in the background (its own
# data folder, stopped when the game exits), then runs the game: in a window when a display is present,
# else the headless bot plays 20 drops and prints a summary.
# Extra arguments go to bonkaroo (see `build/bonkaroo --help`).
# BONKAROO_SERVER=0 skips the local server (the game then plays offline from its shipped settings).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target bonkaroo nimbo-server

server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

game_args=()
if [ "${BONKAROO_SERVER:-1}" != "0" ]; then
  server_dir="${XDG_DATA_HOME:-$HOME/.local/share}/bonkaroo-play-server"
  mkdir -p "$server_dir"
  # Sample promotions (two short videos and an image) unless the folder already has its own list.
  scripts/make_promo_content.sh "$server_dir/content" >/dev/null
  # Port 0: the server picks a free port and prints "listening on ADDR:PORT" as its first line.
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  build/nimbo-server --port 0 --db "$server_dir/nimbo.db" --content "$server_dir/content" >"$fifo" 2>"$server_dir/server.log" &
  server_pid=$!
  if read -r -t 10 first_line <"$fifo"; then
    address="${first_line#listening on }"
    game_args+=(--server-url "http://$address")
  else
    echo "play: nimbo-server did not start (see $server_dir/server.log); playing offline" >&2
    kill "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
  rm -f "$fifo"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No screen to look at: the bot plays 20 drops through the UI and prints what happened.
  build/bonkaroo --headless --autoplay 20 "${game_args[@]}" "$@"
else
  build/bonkaroo "${game_args[@]}" "$@"
fi
