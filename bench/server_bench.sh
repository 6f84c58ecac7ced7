#!/usr/bin/env bash
# nimbo-server under load, next to nginx serving the same bytes as a static file.
#   bench/server_bench.sh [BUILD_DIR]        (default: build; NIMBO_SERVER=path overrides the binary)
# Environment: DURATION (seconds, default 30), CONNECTIONS (the GET comparisons' connection counts, default
#              "64 1000"; the other runs use the first), WRK_THREADS (default 8),
#              BODIES (distinct signed analytics uploads to prepare, default 300000),
#              ROUNDS (GET comparisons, nginx then nimbo, default 1; on a shared machine use 3 and read the
#              median ratio, since the two runs of a round see the same background load).
# Runs on loopback only: GET "games-settings" (signed, as the client sends it) against nimbo-server and the
# same answer bytes from nginx, at each connection count; then signed GET "users" (the player's own record) and
# signed POST "analytics_events" uploads (bench/server_bench_analytics.lua).
# Prints a table: requests/s, p50, p99, errors, and the GET ratio nimbo / nginx per connection count.
# Any nimbo-server build works (NIMBO_SERVER=old/binary gives the "before" figures): no new flag is passed.
set -euo pipefail

ROUNDS="${ROUNDS:-1}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SERVER="${NIMBO_SERVER:-$BUILD/nimbo-server}"
DURATION="${DURATION:-30}"
CONNECTIONS="${CONNECTIONS:-64 1000}"
FIRST_CONNECTIONS="${CONNECTIONS%% *}"
WRK_THREADS="${WRK_THREADS:-8}"
BODIES="${BODIES:-300000}"

for tool in wrk nginx python3 curl; do
  command -v "$tool" >/dev/null || { echo "server_bench: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$SERVER" ] || { echo "server_bench: no nimbo-server at $SERVER (build it first)" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/nimbo-bench-XXXXXX")"
SERVER_PID=""
NGINX_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The settings document: the shipped one when it exists, else a sample of a realistic size.
SETTINGS="$ROOT/assets/Configs/GameSettings.json"
if [ ! -f "$SETTINGS" ]; then
  SETTINGS="$WORK/settings.json"
  python3 - "$SETTINGS" <<'PY'
import json, sys
doc = {"gameID": "quibblet", "abGroup": "default",
       "gameplaySettings": {"dayNightTime": 120000, "dayCycleStart": 0.25,
         "heightUpgradeSettings": {"cost": {"baseValue": 10.0, "multiplier": 1.15}, "benefit": {"baseValue": 1.0, "multiplier": 1.05},
                                   "levelSettings": {"isCapped": False, "levelCap": 0}, "order": 0, "numberOfPlatformsPerLevel": 2},
         "powerUpgradeSettings": {"cost": {"baseValue": 12.0, "multiplier": 1.17}, "benefit": {"baseValue": 1.0, "multiplier": 1.1},
                                  "standardDamage": 10.0, "damageMultiplier": 1.2, "upgradesBeforeDroppableSwap": 5, "order": 1},
         "finisherSettings": {"finisherEnabled": True, "finisherCooldown": 30000}},
       "smashableSettings": {"smashables": [{"smashableClientID": "smashable_%02d" % i, "order": i, "health": 100 * (i + 1) ** 2} for i in range(30)],
                             "loopLastX": 5, "loopLastXHealth": 1000000},
       "droppableSettings": {"maxDropVelocity": 50.0, "dropSpeedMultiplier": 1.1,
                             "droppables": [{"droppableClientID": "droppable_%02d" % i, "order": i} for i in range(12)]},
       "adSettings": {"interstitialGlobalCoolDown": 60000, "interstitialLocationSettings": [{"location": "loc_%d" % i, "canShow": True, "cooldown": 30000} for i in range(6)]},
       "gdpr": {"enabled": True, "allowNoConsent": True}}
open(sys.argv[1], "w").write(json.dumps(doc, indent=2))
PY
fi

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# ---- nimbo-server
"$SERVER" --port 0 --db "$WORK/nimbo.db" --settings "$SETTINGS" --content "$WORK/content" \
  >"$WORK/server.out" 2>"$WORK/server.err" &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^listening on ' "$WORK/server.out" 2>/dev/null && break; sleep 0.05; done
PORT="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$WORK/server.out")"
[ -n "$PORT" ] || { echo "server_bench: nimbo-server did not start:" >&2; cat "$WORK/server.err" >&2; exit 1; }
BASE="http://127.0.0.1:$PORT/"

# Registration, the signed GET URL and the signed uploads, built as the game's client builds them.
python3 - "$BASE" "$WORK" "$BODIES" "$WRK_THREADS" <<'PY'
import base64, hashlib, hmac, json, sys, urllib.parse, urllib.request
base, work, count, threads = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

def payload(key, player, endpoint, args, time, extra=None):
    request_data = json.dumps({"args": args, "time": time, "uri": base + endpoint}, separators=(", ", ":"))
    p = {"install_id": "bench-install", "game_id": "quibblet", "game_edition_id": "android",
         "game_edition_version": "1.1.5.1182", "auth_resource_variant": None, "utc_offset": 0,
         "request_data": request_data}
    if key:
        p["request_data_hash"] = base64.b64encode(hmac.new(key.encode(), request_data.encode(), hashlib.sha256).digest()).decode()
    if player:
        p["auth_player_id"] = player
    p.update(extra or {})
    return p

reg = payload(None, None, "users", {"limit": 1000, "sort_by": "new"}, 1, {"locale": "en", "vendor_id": "BENCH"})
req = urllib.request.Request(base + "users", json.dumps(reg).encode(), {"Content-Type": "application/json"}, method="POST")
inner = json.loads(json.loads(urllib.request.urlopen(req).read())["response"])
player, key = inner["resources"]["order"][0], inner["resources"]["creation_key"]

get = payload(key, player, "games-settings", {"limit": 1000, "sort_by": "new"}, 2)
query = "&".join(urllib.parse.quote(k, safe="") + "=" + urllib.parse.quote("null" if v is None else str(v), safe="")
                 for k, v in get.items())
open(work + "/get_url", "w").write(base + "games-settings?" + query)
users = payload(key, player, "users/" + player, {"limit": 1000, "sort_by": "new", "player_ids": [player]}, 3)
query = "&".join(urllib.parse.quote(k, safe="") + "=" + urllib.parse.quote("null" if v is None else str(v), safe="")
                 for k, v in users.items())
open(work + "/users_url", "w").write(base + "users/" + player + "?" + query)
open(work + "/post_path", "w").write("/analytics_events?auth_player_id=" + player)

# One file per wrk thread, so each thread reads only its own share.
outs = [open("%s/bodies.%d" % (work, t), "w") for t in range(threads)]
for n in range(count):
    events = [{"cumulative_session_time": 600 + n, "event_type": "level_complete",
               "parameters": {"level": n % 50, "money": 1000 + i}, "device_time_ms": 1700000000000 + n * 10 + i,
               "order": i} for i in range(5)]
    outs[n % threads].write(json.dumps(payload(key, player, "analytics_events", {"limit": 1000, "events": events},
                                               1700000000000 + n)) + "\n")
for out in outs:
    out.close()
PY
GET_URL="$(cat "$WORK/get_url")"
USERS_URL="$(cat "$WORK/users_url")"
curl -sf "$GET_URL" -o "$WORK/settings_answer.json" || { echo "server_bench: the signed GET failed" >&2; exit 1; }
curl -sf "$USERS_URL" -o /dev/null || { echo "server_bench: the signed GET users failed" >&2; exit 1; }

# ---- nginx, serving the same answer bytes as a static file
NGINX_PORT="$(free_port)"
mkdir -p "$WORK/nginx/root" "$WORK/nginx/tmp"
cp "$WORK/settings_answer.json" "$WORK/nginx/root/games-settings"
# As root, nginx would drop to "nobody", which cannot read the private work folder.
NGINX_USER=""
[ "$(id -u)" -eq 0 ] && NGINX_USER="user root root;"
cat >"$WORK/nginx/nginx.conf" <<NGINX
$NGINX_USER
worker_processes auto;
daemon off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $WORK/nginx/tmp;
  proxy_temp_path $WORK/nginx/tmp;
  fastcgi_temp_path $WORK/nginx/tmp;
  uwsgi_temp_path $WORK/nginx/tmp;
  scgi_temp_path $WORK/nginx/tmp;
  default_type application/json;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    root $WORK/nginx/root;
    location / { try_files \$uri =404; }
  }
}
NGINX
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" 2>>"$WORK/nginx/error.log" &
NGINX_PID=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$NGINX_PORT/games-settings" -o /dev/null && break; sleep 0.05; done
cmp -s "$WORK/settings_answer.json" <(curl -sf "http://127.0.0.1:$NGINX_PORT/games-settings") \
  || { echo "server_bench: nginx does not serve the same bytes" >&2; exit 1; }

# ---- runs
# Prints "requests/s p50 p99 errors" from wrk --latency output.
summary() {
  awk '
    /Requests\/sec:/ { rps = $2 }
    /^ +50%/ { p50 = $2 }
    /^ +99%/ { p99 = $2 }
    /Non-2xx or 3xx responses:/ { errors += $5 }
    /Socket errors:/ { gsub(",", ""); errors += $4 + $6 + $8 + $10 }
    END { printf "%s %s %s %d\n", rps, p50, p99, errors }'
}
run() {  # name, connections, wrk arguments...
  local name="$1" connections="$2"; shift 2
  wrk -t"$WRK_THREADS" -c"$connections" -d"${DURATION}s" --timeout 10s --latency "$@" >"$WORK/$name.wrk" 2>&1
  summary <"$WORK/$name.wrk"
}

echo "nimbo-server bench: ${DURATION}s per run, connections $CONNECTIONS, $WRK_THREADS wrk threads, $(nproc) cores, answer $(wc -c <"$WORK/settings_answer.json") bytes, load average $(cut -d' ' -f1-3 /proc/loadavg)"
ROWS=()
RATIOS=()
row() { ROWS+=("$(printf '| %-44s | %12s | %9s | %9s | %6s |' "$@")"); }
for connections in $CONNECTIONS; do
  for round in $(seq "$ROUNDS"); do
    suffix=" c$connections"; [ "$ROUNDS" -gt 1 ] && suffix="$suffix #$round"
    read -r NG_RPS NG_P50 NG_P99 NG_ERR <<<"$(run "nginx_get_${connections}_$round" "$connections" "http://127.0.0.1:$NGINX_PORT/games-settings")"
    read -r NI_RPS NI_P50 NI_P99 NI_ERR <<<"$(run "nimbo_get_${connections}_$round" "$connections" "$GET_URL")"
    row "nginx static GET (same bytes)$suffix" "$NG_RPS" "$NG_P50" "$NG_P99" "$NG_ERR"
    row "nimbo GET games-settings (signed)$suffix" "$NI_RPS" "$NI_P50" "$NI_P99" "$NI_ERR"
    RATIOS+=("c$connections:$(python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$NI_RPS" "$NG_RPS")")
  done
done
read -r US_RPS US_P50 US_P99 US_ERR <<<"$(run nimbo_users "$FIRST_CONNECTIONS" "$USERS_URL")"
row "nimbo GET users/id (signed) c$FIRST_CONNECTIONS" "$US_RPS" "$US_P50" "$US_P99" "$US_ERR"
count_batches() {
  python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from analytics_batches").fetchone()[0])' "$WORK/nimbo.db"
}
BATCHES_BEFORE="$(count_batches)"
read -r PO_RPS PO_P50 PO_P99 PO_ERR <<<"$(NIMBO_BENCH_BODIES="$WORK/bodies." \
  NIMBO_BENCH_PATH="$(cat "$WORK/post_path")" run nimbo_post "$FIRST_CONNECTIONS" -s "$ROOT/bench/server_bench_analytics.lua" "${BASE%/}")"
row "nimbo POST analytics_events (signed) c$FIRST_CONNECTIONS" "$PO_RPS" "$PO_P50" "$PO_P99" "$PO_ERR"
STORED=$(( $(count_batches) - BATCHES_BEFORE ))
SENT="$(awk '/requests in/ { print $1 }' "$WORK/nimbo_post.wrk")"

printf '\n| %-44s | %12s | %9s | %9s | %6s |\n' "run" "requests/s" "p50" "p99" "errors"
printf '|%s|%s|%s|%s|%s|\n' "----------------------------------------------" "--------------" "-----------" "-----------" "--------"
printf '%s\n' "${ROWS[@]}"
echo
echo "GET ratio nimbo / nginx (per connection count): ${RATIOS[*]}"
echo "analytics: $SENT uploads sent, $STORED stored (5 events each); the rest were resends of already stored uploads"
