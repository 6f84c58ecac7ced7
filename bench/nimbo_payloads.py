#!/usr/bin/env python3
"""Signed nimbo-server requests built as the game's client builds them, for the cluster bench and fault run.

  nimbo_payloads.py BASE_URL WORK_DIR [BODIES] [THREADS]

Registers one player at BASE_URL (its URL is also the one the requests are signed for) and writes into WORK_DIR:
  player          "<player id> <creation key>"
  get_url         the signed GET "games-settings" URL
  users_url       the signed GET "users"/<player id> URL (the player's own record)
  post_path       "/analytics_events?auth_player_id=..." (the path and query of every upload)
  bodies.N        BODIES signed analytics uploads, one JSON payload a line, spread over THREADS files (wrk)
"""
import base64
import hashlib
import hmac
import json
import sys
import urllib.parse
import urllib.request


def payload(base, key, player, endpoint, args, time, extra=None):
    request_data = json.dumps({"args": args, "time": time, "uri": base + endpoint}, separators=(", ", ":"))
    p = {"install_id": "bench-install", "game_id": "quibblet", "game_edition_id": "android",
         "game_edition_version": "1.1.5.1182", "auth_resource_variant": None, "utc_offset": 0,
         "request_data": request_data}
    if key:
        p["request_data_hash"] = base64.b64encode(
            hmac.new(key.encode(), request_data.encode(), hashlib.sha256).digest()).decode()
    if player:
        p["auth_player_id"] = player
    p.update(extra or {})
    return p


def register(base):
    reg = payload(base, None, None, "users", {"limit": 1000, "sort_by": "new"}, 1, {"locale": "en", "vendor_id": "BENCH"})
    req = urllib.request.Request(base + "users", json.dumps(reg).encode(), {"Content-Type": "application/json"},
                                 method="POST")
    inner = json.loads(json.loads(urllib.request.urlopen(req, timeout=10).read())["response"])
    return inner["resources"]["order"][0], inner["resources"]["creation_key"]


def get_url(base, key, player, endpoint, args):
    """A signed GET as the client sends it: the payload in the query string."""
    get = payload(base, key, player, endpoint, args, 2)
    query = "&".join(urllib.parse.quote(k, safe="") + "=" + urllib.parse.quote("null" if v is None else str(v), safe="")
                     for k, v in get.items())
    return base + endpoint + "?" + query


def settings_url(base, key, player):
    return get_url(base, key, player, "games-settings", {"limit": 1000, "sort_by": "new"})


def users_url(base, key, player):
    return get_url(base, key, player, "users/" + player, {"limit": 1000, "sort_by": "new", "player_ids": [player]})


def upload(base, key, player, n):
    """The n-th distinct analytics upload (5 events)."""
    events = [{"cumulative_session_time": 600 + n, "event_type": "level_complete",
               "parameters": {"level": n % 50, "money": 1000 + i}, "device_time_ms": 1700000000000 + n * 10 + i,
               "order": i} for i in range(5)]
    return payload(base, key, player, "analytics_events", {"limit": 1000, "events": events}, 1700000000000 + n)


def main():
    base, work = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    threads = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    player, key = register(base)
    open(work + "/player", "w").write(player + " " + key)
    open(work + "/get_url", "w").write(settings_url(base, key, player))
    open(work + "/users_url", "w").write(users_url(base, key, player))
    open(work + "/post_path", "w").write("/analytics_events?auth_player_id=" + player)
    outs = [open("%s/bodies.%d" % (work, t), "w") for t in range(threads)]
    for n in range(count):
        outs[n % threads].write(json.dumps(upload(base, key, player, n)) + "\n")
    for out in outs:
        out.close()


if __name__ == "__main__":
    main()
