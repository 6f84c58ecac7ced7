#!/usr/bin/env python3
"""Writes the small seed corpus of every fuzz target into fuzz/corpus/<target>/ (committed). Run again after
a reader's format changes; the fuzzer's own finds go to build-fuzz/corpus/ instead."""
import base64, gzip, json, os, struct, subprocess, sys, tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = os.path.join(root, "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def read(path):
    with open(os.path.join(root, path), "rb") as f:
        return f.read()


settings = read("assets/Configs/GameSettings.json")
settings_doc = json.loads(settings)

# Plain JSON texts.
for i, text in enumerate(['{"a": [1, 2.5, -0, true, null, "\\u00e9"]}', '[[], {}, "x", 1e30]', '"\\ud83d\\ude00"']):
    put("json_decode", f"seed{i}.json", text)
put("json_decode", "settings.json", settings)

# The settings document, as shipped and as the backend might vary it.
put("settings_document", "shipped.json", settings)
put("settings_played", "shipped.json", settings)
for name, patch in [("huge_damage", ("powerUpgradeSettings", "damageMultiplier", 1.5e30)),
                    ("huge_cost", ("powerUpgradeSettings", "cost", {"baseValue": 10, "multiplier": 1.0e30})),
                    ("huge_height", ("heightUpgradeSettings", "benefit", {"baseValue": 1.0e9, "multiplier": 1}))]:
    doc = json.loads(settings)
    gameplay = doc.get("gameplaySettings", doc)
    gameplay.setdefault(patch[0], {})[patch[1]] = patch[2]
    put("settings_played", name + ".json", json.dumps(doc))

# The preferences file: header, entries "<kind> <key length> <value length>\n<key><value>\n", trailer.
def prefs(entries):
    body = b"BONKAROO-PREFS 1\n"
    for kind, key, value in sorted(entries, key=lambda e: e[1]):
        body += f"{kind} {len(key)} {len(value)}\n".encode() + key.encode() + value.encode() + b"\n"
    h = 0xcbf29ce484222325
    for c in body:
        h = ((h ^ c) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return body + f"END {len(entries)} {h:016x}\n".encode()

put("preferences_file", "empty.dat", prefs([]))
put("preferences_file", "mixed.dat", prefs([("s", "name", "Bonk"), ("i", "level", "12"), ("f", "volume", "0.75"),
                                            ("s", "multi", "line\nbreak")]))

# A save bucket: first byte odd = only the "data" member follows (Base64 of gzip of JSON).
table = json.dumps({"money": 1200, "levels": {"power": 3, "height": 1}, "name": "x"}).encode()
data = base64.b64encode(gzip.compress(table, mtime=0)).decode()
put("save_bucket", "whole.txt", b"\0" + json.dumps({"version": "1", "compressed": True, "data": data}).encode())
put("save_bucket", "data_only.txt", b"\1" + data.encode())
put("save_bucket", "plain.txt", b"\0" + json.dumps({"version": "1", "compressed": False, "data": table.decode()}).encode())

# A language file.
put("language_file", "en.json", json.dumps({"version": 1, "locale": "en", "text": {
    "menu": {"play": "Play", "shop": "Shop"}, "money": "${0}", "tips": ["one", "two"]}}))
put("language_file", "de.json", json.dumps({"version": 2, "locale": "de", "text": {"menu": {"play": "Spielen"}}}))

# A backend answer's resource table.
hit = {"object_id": "p1", "object_type": "player", "updated_on": "2026-01-01T00:00:00Z", "bank": {"coins": 5}}
put("record_store", "player.json", json.dumps({"hits": {"p1": hit}, "order": ["p1"]}))
settings_hit = dict(settings_doc, object_id="s1", object_type="game")
put("record_store", "settings.json", json.dumps({"hits": {"s1": settings_hit}, "order": ["s1"],
                                                  "helper_objects": {}}))
put("record_store", "bare.json", json.dumps({"hits": {"b": {"object_type": "bank", "object_id": "b"}}, "order": ["b"],
                                              "creation_key": "k"}))

# The cache file: "NCR1", records (id, type, JSON), answers, local requests; framed as length + gzip.
def text(s):
    s = s.encode()
    return struct.pack("<I", len(s)) + s

record = b"NCR1" + struct.pack("<I", 1) + text("p1") + text("player") + text(json.dumps(hit))
record += struct.pack("<I", 1) + text("GET players") + struct.pack("<q", 1766620800) + b"\1" + text("k")
record += struct.pack("<I", 1) + text("p1") + struct.pack("<I", 1) + text("p1") + struct.pack("<I", 0)
record += struct.pack("<I", 1) + text("r1") + text("POST") + text("players") + text("p1") + text("") + text("h")
record += struct.pack("<q", 3600) + text('{"name": "x"}')
put("cache_file", "record.bin", record)
put("cache_file", "framed.bin", struct.pack("<I", len(record)) + gzip.compress(record, mtime=0))

# An analytics page: a JSON array of events.
put("analytics_page", "page.json", json.dumps([
    {"event_type": "drop", "parameters": {"height": 3, "money": 120}, "time": 1766620800},
    {"event_type": "upgrade", "parameters": {"kind": "power"}}]))

# nimbo-server requests: a selector byte (route in the low four bits, 0x10 signed, 0x20 arguments inside a
# well-formed payload), then "<args>\n<extra payload members>" or a raw "METHOD /path\n<body or query>".
routes = ["POST /users", "GET /users/{me}", "PUT /users/{me}", "GET /games-settings", "GET /cross-promotion",
          "PUT /gdpr/consent", "POST /analytics_events", "GET /products", "GET /currencies", "GET /inventory-items",
          "GET /bank", "GET /inventory", "POST /partial-online-data", "GET /users/someone-else"]
args = {
    0: '{}\n"locale": "en_GB", "vendor_id": "v", "client_ab_groups": {"a": "b"}',
    1: '{"player_ids": ["{me}"]}',
    2: '{"locale": "de_DE", "advertising_id": "ad", "facebook_business_token": "t"}',
    3: '{"ab_group": "default"}\nauth_resource_variant=x',
    4: '{}',
    5: '{"consent_list": [{"consent_id": "analytics", "status": "consented", "device_time": 1766620800000}]}',
    6: '{"events": [{"event_type": "drop", "parameters": {"height": 3}, "time": 1766620800000}]}',
    7: '{}', 8: '{}', 9: '{}', 10: '{}', 11: '{}',
    12: '{"queue": [{"mutation_index": 1, "object_type": "bank", "parameters": {"type": "transaction", '
        '"currency_code": "coin", "amount": 5, "description": "drop"}}]}',
    13: '{}',
}
for i, a in args.items():
    put("server_request", f"route{i:02d}.txt", bytes([0x30 | i]) + a.encode())
put("server_request", "unsigned.txt", bytes([0x21]) + b'{}')
put("server_request", "raw_post.txt", bytes([0x0F]) + b'POST /users\n{"game_id": "quibblet", "install_id": "i", '
    b'"game_edition_id": "e", "game_edition_version": "1", "request_data": "{}"}')
put("server_request", "raw_get.txt", bytes([0x0F]) + b'GET /games-settings\ngame_id=quibblet&request_data={}')
put("server_request", "admin_faults.txt", bytes([0x0E]) + b'POST /admin/faults\n{"endpoint": "bank", "count": 2, "status": 503}')
put("server_request", "admin_export.txt", bytes([0x0E]) + b'GET /admin/players/{me}\n')
put("server_request", "admin_consent.txt", bytes([0x0E]) + b'POST /admin/consent\n{"player_id": "{me}", '
    b'"consent_list": [{"consent_id": "ads", "status": "refused", "device_time": 1}]}')
put("server_request", "admin_events.txt", bytes([0x0E]) + b'GET /admin/analytics_events\nplayer_id={me}&limit=5')
put("server_request", "ops.txt", bytes([0x0F]) + b'GET /readyz\n')

# Web pictures: a tiny PNG and JPEG (ffmpeg), and a GIF header that must be refused.
with tempfile.TemporaryDirectory() as tmp:
    for ext in ("png", "jpg"):
        path = os.path.join(tmp, "tiny." + ext)
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=8x6:rate=1", "-frames:v", "1",
                        path], check=True)
        with open(path, "rb") as f:
            put("web_image", "tiny." + ext, f.read())
put("web_image", "gif.gif", b"GIF89a\x01\x00\x01\x00\x00\x00\x00;")
