#!/usr/bin/env bash
# Several nimbo-server processes behind nginx on one shared database, on loopback, for trying the cluster out
# and for the benches and fault runs. Everything lives in a temporary folder and is stopped on exit.
#
#   scripts/cluster.sh [--servers N] [--storage postgres|sqlite] [--port P] [--build DIR] [-- COMMAND...]
#
#   --servers N   nimbo-server processes (default 3)
#   --storage     postgres (default): a throwaway PostgreSQL cluster (scripts/pgtmp.sh) shared by all servers;
#                 sqlite: one server on a SQLite file (--servers must be 1)
#   --port P      nginx's port (default: a free one)
#   COMMAND       run with the cluster up, then stop everything (its exit status is the script's); it sees
#                 NIMBO_URL (nginx, ends in "/"), NIMBO_ADMIN_TOKEN, NIMBO_SERVER_PIDS, NIMBO_SERVER_URLS,
#                 NIMBO_DB and NIMBO_CLUSTER_DIR. Without one, the script prints the URL and waits for Ctrl-C.
#
# nginx spreads requests over the servers and sends an idempotent request (GET, PUT) that failed to connect
# or got 502/503 on to the next server; a POST is never sent twice. The servers share the database and the
# server secret (so any server verifies any player's signature); the admin token is new for each run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SERVERS=3
STORAGE=postgres
PORT=0
BUILD="$ROOT/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --servers) SERVERS="$2"; shift 2 ;;
    --storage) STORAGE="$2"; shift 2 ;;
    --port) PORT="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "cluster: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
SERVER="${NIMBO_SERVER:-$BUILD/nimbo-server}"
[ -x "$SERVER" ] || { echo "cluster: no nimbo-server at $SERVER (build it first)" >&2; exit 1; }
command -v nginx >/dev/null || { echo "cluster: nginx is missing (scripts/setup.sh installs it)" >&2; exit 1; }
case "$STORAGE" in
  postgres) ;;
  sqlite) [ "$SERVERS" = 1 ] || { echo "cluster: several servers share a database on postgres only" >&2; exit 2; } ;;
  *) echo "cluster: --storage is postgres or sqlite" >&2; exit 2 ;;
esac

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

DIR="$(mktemp -d "${TMPDIR:-/tmp}/nimbo-cluster-XXXXXX")"
chmod 0755 "$DIR"
PIDS=()
NGINX_STARTED=""
SLEEP_PID=""
cleanup() {
  trap - EXIT INT TERM
  [ -n "$SLEEP_PID" ] && kill "$SLEEP_PID" 2>/dev/null || true
  [ -n "$NGINX_STARTED" ] && nginx -p "$DIR/nginx" -c nginx.conf -s quit 2>/dev/null || true
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ "$STORAGE" = postgres ] && "$ROOT/scripts/pgtmp.sh" stop "$DIR/pg" || true
  rm -rf "$DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ "$STORAGE" = postgres ]; then
  PG_URL="$("$ROOT/scripts/pgtmp.sh" start "$DIR/pg")"
  # A database of its own beside the maintenance one.
  python3 - "$PG_URL" <<'PY' || { echo "cluster: cannot create the database" >&2; exit 1; }
import subprocess, sys, glob
psql = next(iter(sorted(glob.glob("/usr/lib/postgresql/*/bin/psql"), reverse=True)), "psql")
subprocess.run([psql, "-q", "-v", "ON_ERROR_STOP=1", sys.argv[1], "-c", "CREATE DATABASE nimbo"], check=True)
PY
  DB="${PG_URL/\/\/\/postgres\?/\/\/\/nimbo?}"
else
  DB="$DIR/nimbo.db"
fi
TOKEN="$(python3 -c 'import secrets; print(secrets.token_hex(16))')"

SERVER_URLS=()
UPSTREAMS=""
for n in $(seq "$SERVERS"); do
  port="$(free_port)"
  secret=()
  [ "$STORAGE" = postgres ] && secret=(--secret "$DIR/server.key")  # SQLite: the default, beside the file
  # nginx names the client in X-Forwarded-For (per-address registration limits, the request log).
  "$SERVER" --port "$port" --db "$DB" "${secret[@]}" --content "$DIR/content" \
    --admin-token "$TOKEN" --trusted-proxy 127.0.0.1 >"$DIR/server-$n.out" 2>"$DIR/server-$n.log" &
  PIDS+=($!)
  for _ in $(seq 200); do grep -q '^listening on ' "$DIR/server-$n.out" 2>/dev/null && break; sleep 0.05; done
  grep -q '^listening on ' "$DIR/server-$n.out" ||
    { echo "cluster: server $n did not start:" >&2; cat "$DIR/server-$n.log" >&2; exit 1; }
  SERVER_URLS+=("http://127.0.0.1:$port/")
  UPSTREAMS+="    server 127.0.0.1:$port max_fails=1 fail_timeout=2s;"$'\n'
done

[ "$PORT" = 0 ] && PORT="$(free_port)"
mkdir -p "$DIR/nginx/logs" "$DIR/nginx/tmp"
# As root, nginx's workers would drop to "nobody", which cannot read the private work folder.
NGINX_USER=""
[ "$(id -u)" -eq 0 ] && NGINX_USER="user root root;"
cat >"$DIR/nginx/nginx.conf" <<NGINX
$NGINX_USER
worker_processes auto;
pid $DIR/nginx/nginx.pid;
error_log $DIR/nginx/logs/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $DIR/nginx/tmp/body;
  proxy_temp_path $DIR/nginx/tmp/proxy;
  fastcgi_temp_path $DIR/nginx/tmp/fastcgi;
  uwsgi_temp_path $DIR/nginx/tmp/uwsgi;
  scgi_temp_path $DIR/nginx/tmp/scgi;
  upstream nimbo {
$UPSTREAMS    keepalive 128;
  }
  server {
    listen 127.0.0.1:$PORT;
    client_max_body_size 2m;
    location / {
      proxy_pass http://nimbo;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
      proxy_set_header X-Forwarded-For \$remote_addr;
      proxy_connect_timeout 1s;
      proxy_next_upstream error timeout http_502 http_503;
      proxy_next_upstream_tries 3;
    }
  }
}
NGINX
nginx -p "$DIR/nginx" -c nginx.conf || { cat "$DIR/nginx/logs/error.log" >&2; exit 1; }
NGINX_STARTED=1

export NIMBO_URL="http://127.0.0.1:$PORT/" NIMBO_ADMIN_TOKEN="$TOKEN" NIMBO_DB="$DB" NIMBO_CLUSTER_DIR="$DIR"
export NIMBO_SERVER_PIDS="${PIDS[*]}" NIMBO_SERVER_URLS="${SERVER_URLS[*]}"
if [ $# -gt 0 ]; then
  set +e
  "$@"
  status=$?
  set -e
  exit "$status"
fi
echo "cluster: $SERVERS nimbo-server(s) on $STORAGE behind nginx at $NIMBO_URL"
echo "cluster: admin token $TOKEN (loopback only); logs in $DIR; Ctrl-C stops everything"
# Waiting on a background sleep lets a TERM be handled at once; the cleanup ends the sleep too.
sleep infinity &
SLEEP_PID=$!
wait "$SLEEP_PID"
