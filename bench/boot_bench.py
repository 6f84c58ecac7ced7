#!/usr/bin/env python3
"""Boot figure of the game: wall time of `bonkaroo --headless --frames 1` from exec to exit.

Two starts are timed per round, each in its own data folder: the first start of an install (an empty
folder) and the second start on that same folder (the ordinary start). `--version` is timed too, as the
floor that loading the program alone costs. Each figure is min / median / max over the runs.

With --trace, one more fresh and second start run under strace and the dynamic loader's report, and the
fsyncs and shared libraries of each are printed.

With --registered, the start of a player registered with nimbo-server (started from the folder of the
binary) is timed too, online (the server running) and offline (--offline): each run starts on a fresh copy
of one registered data folder. That start opens the stored creation key, which loads the crypto module.

    bench/boot_bench.py [--runs 30] [--binary build/bonkaroo] [--trace] [--registered]

The machine's load average is printed with the figures: on a shared machine compare runs from one sitting.
"""
import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, env=None):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return (time.perf_counter() - start) * 1000.0


def figure(name, values):
    return f"{name:14s} min {min(values):7.2f}  median {statistics.median(values):7.2f}  max {max(values):7.2f} ms"


def trace(binary, folder):
    """(fsync count, shared libraries initialised) of one start in `folder`."""
    fsyncs = None
    if shutil.which("strace"):
        out = folder + ".strace"
        subprocess.run(["strace", "-f", "-c", "-o", out, binary, "--headless", "--frames", "1", "--data-dir", folder],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fsyncs = 0
        with open(out) as summary:
            for line in summary:
                fields = line.split()
                if fields and fields[-1] in ("fsync", "fdatasync"):
                    fsyncs += int(fields[3])
        os.unlink(out)
    return fsyncs


def libraries(binary, folder):
    env = dict(os.environ, LD_DEBUG="files")
    run = subprocess.run([binary, "--headless", "--frames", "1", "--data-dir", folder], check=True,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
    return sum(1 for line in run.stderr.splitlines() if "calling init:" in line)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def registered_figures(binary, root, runs, env):
    """(online, offline) start times of a registered player, or None when the player did not register."""
    server = os.path.join(os.path.dirname(binary), "nimbo-server")
    if not os.access(server, os.X_OK):
        sys.exit(f"boot_bench: no nimbo-server at {server} (build first)")
    port = free_port()
    url = f"http://127.0.0.1:{port}"
    nimbo = subprocess.Popen([server, "--port", str(port), "--db", os.path.join(root, "nimbo.db")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.05)
        player = os.path.join(root, "registered")
        for _ in range(5):
            subprocess.run([binary, "--headless", "--frames", "6000", "--server-url", url, "--data-dir", player],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            with open(os.path.join(player, "prefs.dat"), "rb") as prefs:
                if re.search(rb"authPlayerId[0-9a-f]{24}", prefs.read()):
                    break
        else:
            return None
        figures = {"online": [], "offline": []}
        for i in range(runs):
            for mode, extra in (("online", ["--server-url", url]), ("offline", ["--offline"])):
                folder = os.path.join(root, f"{mode}{i}")
                shutil.copytree(player, folder)
                figures[mode].append(timed([binary, "--headless", "--frames", "1", *extra, "--data-dir", folder], env))
        return figures["online"], figures["offline"]
    finally:
        nimbo.terminate()
        nimbo.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "bonkaroo"))
    parser.add_argument("--trace", action="store_true", help="also count fsyncs and shared libraries")
    parser.add_argument("--registered", action="store_true", help="also time a registered player's start")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"boot_bench: no program at {binary} (build first)")

    root = tempfile.mkdtemp(prefix="bonk-boot-")
    try:
        # The environment a player's start sees: no display, the log off.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "BONKAROO_LOG")}
        fresh, second, version = [], [], []
        for i in range(args.runs):
            folder = os.path.join(root, f"run{i}")
            command = [binary, "--headless", "--frames", "1", "--data-dir", folder]
            fresh.append(timed(command, env))
            second.append(timed(command, env))
            version.append(timed([binary, "--version"], env))
        print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores, {args.runs} runs each")
        print(figure("fresh start", fresh))
        print(figure("second start", second))
        print(figure("--version", version))
        if args.registered:
            registered = registered_figures(binary, root, args.runs, env)
            if registered is None:
                sys.exit("boot_bench: the player did not register with nimbo-server")
            print(figure("registered", registered[0]))
            print(figure("reg. offline", registered[1]))
        if args.trace:
            folder = os.path.join(root, "traced")
            fresh_fsyncs = trace(binary, folder)
            second_fsyncs = trace(binary, folder)
            if fresh_fsyncs is not None:
                print(f"fsyncs: fresh start {fresh_fsyncs}, second start {second_fsyncs}")
            print(f"shared libraries initialised: {libraries(binary, folder)}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
