#!/usr/bin/env python3
"""kill -9 of one server during a signed write load through nginx (run inside scripts/cluster.sh).

  scripts/cluster.sh -- python3 bench/cluster_fault.py [SECONDS] [THREADS]

Each thread sends, over and over through nginx: a distinct signed analytics upload (POST), a signed PUT of the
player's country with a rising request time, and the signed settings GET. A third of the way in, one server is
killed with SIGKILL. Afterwards the database is asked for every upload and for the country's write time:
every write that was answered as a success must be there. Prints the counts; exit status 1 when a write that
was answered as a success is missing.
"""
import glob
import http.client
import json
import os
import signal
import subprocess
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(__file__))
import nimbo_payloads as np  # noqa: E402

SECONDS = float(sys.argv[1]) if len(sys.argv) > 1 else 9
THREADS = int(sys.argv[2]) if len(sys.argv) > 2 else 16
BASE = os.environ["NIMBO_URL"]
HOST = urllib.parse.urlparse(BASE)

player, key = np.register(BASE)
settings = urllib.parse.urlparse(np.settings_url(BASE, key, player))
settings_path = settings.path + "?" + settings.query
lock = threading.Lock()
counts = {"post_ok": 0, "post_failed": 0, "put_ok": 0, "put_failed": 0, "get_ok": 0, "get_failed": 0}
acked_uploads = set()   # request hashes of uploads answered 201
acked_put_times = []    # request times of PUTs answered 203
stop = threading.Event()


def success(body):
    try:
        inner = json.loads(json.loads(body)["response"])
        return inner["status"]["code"]
    except Exception:  # an error envelope, or no JSON at all
        return 0


def worker(index):
    conn = http.client.HTTPConnection(HOST.hostname, HOST.port, timeout=10)
    n = index
    while not stop.is_set():
        upload = np.upload(BASE, key, player, n)
        put_time = 1760000000000 + n
        put = np.payload(BASE, key, player, "users/" + player, {"country": "C%d" % n}, put_time)
        for name, method, path, body in (
                ("post", "POST", "/analytics_events?auth_player_id=" + player, json.dumps(upload)),
                ("put", "PUT", "/users/" + player + "?auth_player_id=" + player, json.dumps(put)),
                ("get", "GET", settings_path, None)):
            try:
                conn.request(method, path, body, {"Content-Type": "application/json"} if body else {})
                response = conn.getresponse()
                data = response.read()
                ok = response.status == 200 and success(data) in (200, 201, 203)
            except Exception:
                ok = False
                conn.close()
                conn = http.client.HTTPConnection(HOST.hostname, HOST.port, timeout=10)
            with lock:
                counts[name + ("_ok" if ok else "_failed")] += 1
                if ok and name == "post":
                    acked_uploads.add(upload["request_data_hash"])
                if ok and name == "put":
                    acked_put_times.append(put_time)
        n += THREADS


threads = [threading.Thread(target=worker, args=(i,)) for i in range(THREADS)]
for t in threads:
    t.start()
time.sleep(SECONDS / 3)
victim = int(os.environ["NIMBO_SERVER_PIDS"].split()[1 if len(os.environ["NIMBO_SERVER_PIDS"].split()) > 1 else 0])
os.kill(victim, signal.SIGKILL)
killed_at = dict(counts)
time.sleep(SECONDS * 2 / 3)
stop.set()
for t in threads:
    t.join()

psql = next(iter(sorted(glob.glob("/usr/lib/postgresql/*/bin/psql"), reverse=True)), "psql")
def query(sql):
    return subprocess.run([psql, "-At", os.environ["NIMBO_DB"], "-c", sql], check=True, capture_output=True,
                          text=True).stdout.split()

stored = set(query("SELECT request_hash FROM analytics_batches WHERE player_id = '%s'" % player))
country_time = int(query("SELECT country_time FROM players WHERE object_id = '%s'" % player)[0])
missing = acked_uploads - stored
print("killed server pid %d after %d requests" % (victim, sum(killed_at.values())))
for name in ("post", "put", "get"):
    print("%-4s answered as success %6d   failed %4d" % (name.upper(), counts[name + "_ok"], counts[name + "_failed"]))
print("uploads answered 201: %d, in the database: %d of them (%d stored in all), missing: %d"
      % (len(acked_uploads), len(acked_uploads & stored), len(stored), len(missing)))
newest_acked = max(acked_put_times) if acked_put_times else 0
print("newest PUT answered 203: time %d; the record's country time: %d (%s)"
      % (newest_acked, country_time, "kept" if country_time >= newest_acked else "LOST"))
sys.exit(1 if missing or country_time < newest_acked else 0)
