#!/usr/bin/env python3
"""Bakes the cache the app ships (assets/Configs/nimbo_cache_serialized.bytes) from a real run.

Starts nimbo-server with the shipped settings on a free port, lets the headless game register and fetch
its records, then takes the cache file the game wrote ("nimbo_cache.dat.gz1") and keeps only what every
player may start with: the catalogue records and their stored answers. Left out: the records of that one
test player (player, bank, inventory, mutation mark, consent), queued requests and creation keys, and the
settings document, which the app already ships as its built-in settings record (shipping it here too
would make a fresh install read it as a stored backend answer). The result uses the cache file's own framing
and encoding (server/CacheSerializer.h).

usage: scripts/make_shipped_cache.py [BUILD_DIR]   (default: build)
"""
import gzip
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "Configs", "nimbo_cache_serialized.bytes")
PLAYER_TYPES = {"player", "base_inventory", "bank", "mutation_history_data", "gdpr_consent_record", "game"}


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("the cache record is cut off")
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def text(self):
        return self.take(self.u32())

    def texts(self):
        return [self.text() for _ in range(self.u32())]


def put_text(out, b):
    out += struct.pack("<I", len(b)) + b


def bake(record):
    r = Reader(record)
    if r.take(4) != b"NCR1":
        raise ValueError("not a cache record")
    objects = [(r.text(), r.text(), r.text()) for _ in range(r.u32())]
    answers = []
    for _ in range(r.u32()):
        key, created, has_key, ckey = r.text(), r.i64(), r.take(1), r.text()
        answers.append((key, created, has_key, ckey, r.texts(), r.texts(), r.texts()))
    saved = r.u32()  # queued requests: dropped
    kept_ids = {oid for oid, otype, _ in objects if otype.decode() not in PLAYER_TYPES}
    out = bytearray(b"NCR1")
    kept = [o for o in objects if o[0] in kept_ids]
    out += struct.pack("<I", len(kept))
    for oid, otype, js in kept:
        put_text(out, oid); put_text(out, otype); put_text(out, js)
    kept_answers = [a for a in answers if all(i in kept_ids for i in a[5] + a[6])]
    out += struct.pack("<I", len(kept_answers))
    for key, created, has_key, ckey, order, hits, helpers in kept_answers:
        put_text(out, key)
        out += struct.pack("<q", created) + b"\0"  # no creation key: it belongs to the test player
        put_text(out, b"")
        for lst in (order, hits, helpers):
            out += struct.pack("<I", len(lst))
            for s in lst:
                put_text(out, s)
    out += struct.pack("<I", 0)
    print(f"kept {len(kept)} of {len(objects)} records, {len(kept_answers)} of {len(answers)} answers, "
          f"dropped {saved} queued requests", file=sys.stderr)
    return bytes(out)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    with tempfile.TemporaryDirectory() as tmp:
        server = subprocess.Popen([os.path.join(build, "nimbo-server"), "--port", "0", "--db", tmp + "/nimbo.db",
                                   "--content", tmp + "/content"], stdout=subprocess.PIPE, text=True)
        try:
            line = server.stdout.readline().strip()
            port = line.rsplit(":", 1)[1]
            data = tmp + "/game"
            os.makedirs(data)
            subprocess.run([os.path.join(build, "bonkaroo"), "--headless", "--frames", "20000", "--data-dir", data,
                            "--server-url", f"http://127.0.0.1:{port}/"], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            server.terminate()
            server.wait()
        framed = open(os.path.join(data, "nimbo_cache.dat.gz1"), "rb").read()
        n = struct.unpack("<I", framed[:4])[0]
        record = gzip.decompress(framed[4:])[:n]
        baked = bake(record)
        with open(OUT, "wb") as f:
            f.write(struct.pack("<I", len(baked)) + gzip.compress(baked, mtime=0))
    print("wrote " + os.path.relpath(OUT, ROOT), file=sys.stderr)


if __name__ == "__main__":
    main()
