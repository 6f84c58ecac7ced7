#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on this machine, for the tests and scripts/cluster.sh.
#
#   scripts/pgtmp.sh start DIR [PORT]   initdb into DIR/data and start it; prints the connection URL (also
#                                       written to DIR/url). PORT 0 or absent: a free port.
#   scripts/pgtmp.sh stop DIR           stops it (fast shutdown) and removes DIR/data.
#
# The cluster listens on no TCP address at all: only on a Unix socket in DIR/sock with mode 0700, so only
# this user (and root) can connect, with no password. Run as root, the cluster belongs to the unprivileged
# "postgres" user (PostgreSQL refuses to run as root). Exit status 77 when PostgreSQL is not installed.
set -euo pipefail

find_bin() {
  local name="$1" dir
  if command -v "$name" >/dev/null 2>&1 && [ "$name" != postgres ]; then command -v "$name"; return; fi
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$dir/$name" ]; then echo "$dir/$name"; return; fi
  done
  return 1
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

as_owner() {
  if [ "$(id -u)" -ne 0 ]; then "$@"; return; fi
  local runuser; runuser="$(command -v runuser || echo /usr/sbin/runuser)"
  "$runuser" -u postgres -- "$@"
}

cmd="${1:-}"; dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2; }

case "$cmd" in
start)
  initdb="$(find_bin initdb)" || { echo "pgtmp: PostgreSQL is not installed (no initdb)" >&2; exit 77; }
  pgctl="$(dirname "$initdb")/pg_ctl"
  port="${3:-0}"
  [ "$port" = 0 ] && port="$(free_port)"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  rm -rf "$dir/data" "$dir/sock"
  mkdir -p "$dir/data" "$dir/sock"
  chmod 0700 "$dir/data" "$dir/sock"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "pgtmp: run as root but there is no postgres user" >&2; exit 77; }
    chown postgres: "$dir/data" "$dir/sock"
    chmod o+x "$dir"
  fi
  as_owner "$initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # Tuned for a throwaway cluster: no TCP, the socket only; fsync stays on (the fault runs rely on it).
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
port = $port
unix_socket_directories = '$dir/sock'
unix_socket_permissions = 0700
max_connections = 200
shared_buffers = 128MB
CONF
  touch "$dir/server.log"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/server.log"
  as_owner "$pgctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  url="postgresql:///postgres?host=$dir/sock&port=$port&user=postgres"
  echo "$url" >"$dir/url"
  echo "$url"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    pgctl="$(dirname "$(find_bin initdb)")/pg_ctl"
    as_owner "$pgctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 || true
    rm -rf "$dir/data" "$dir/sock" "$dir/url"
  fi
  ;;
*)
  echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
