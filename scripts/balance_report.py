#!/usr/bin/python3
"""Balance report: how a settings document plays, drawn for a designer.

Runs the autoplay bot K times (seeds 1..K) for N drops on each settings document, in parallel processes:

    bonkaroo --headless --autoplay N --seed S --data-dir TMP --drop-log TMP/drops.jsonl [--settings FILE]

and writes DIR/index.html with SVG plots (DIR/*.svg) and the figures as DIR/data.json: money and object index over drops and over play time,
drops and minutes spent on each object, upgrade levels bought, reward offers and interstitials seen. With two
documents every plot overlays both (the first in blue, the second in orange) and a table lists the
differences. Without --settings the shipped document is used.

    scripts/balance_report.py --drops 300 --runs 4 --out /tmp/report
    scripts/balance_report.py --drops 300 --runs 4 --settings a.json --settings b.json --out /tmp/ab

The page is laid out in a fixed grid (PLOT_WIDTH x PLOT_HEIGHT pixels per plot, two per row, below a
HEADER_HEIGHT header) so a browser check can find each plot by position. Exit code 0 when the page was
written, 1 when a run failed, 2 for bad arguments.
"""
import argparse
import concurrent.futures
import html
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLOT_WIDTH = 600
PLOT_HEIGHT = 400
COLUMNS = 2
HEADER_HEIGHT = 80
DPI = 100
COLOURS = ["#1f5fbf", "#e8700c"]

# (file name, title) of every plot, in page order.
PLOTS = [
    ("money_by_drop", "Money over drops"),
    ("object_by_drop", "Object index over drops"),
    ("money_by_time", "Money over play time"),
    ("object_by_time", "Object index over play time"),
    ("drops_per_object", "Drops needed per object"),
    ("minutes_per_object", "Minutes needed per object"),
    ("upgrades_by_drop", "Upgrade levels bought"),
    ("ads_by_drop", "Reward offers and interstitials seen"),
]


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--drops", type=int, required=True, help="drops per run (>= 1)")
    parser.add_argument("--runs", type=int, required=True, help="seeded runs per document (>= 1)")
    parser.add_argument("--settings", action="append", default=[], help="settings document (at most two)")
    parser.add_argument("--out", required=True, help="folder for index.html and the plots")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bonkaroo"), help="the bonkaroo binary")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="parallel runs")
    args = parser.parse_args(argv)
    if args.drops < 1 or args.runs < 1 or args.jobs < 1:
        parser.error("--drops, --runs and --jobs must be at least 1")
    if len(args.settings) > 2:
        parser.error("at most two --settings documents")
    for path in args.settings:
        if not os.path.isfile(path):
            parser.error(f"no settings document {path}")
    if not os.access(args.binary, os.X_OK):
        parser.error(f"no game binary at {args.binary} (build it, or pass --binary)")
    return args


def run_bot(binary, drops, seed, settings):
    """One bot run in its own data folder; answers the list of drop records."""
    folder = tempfile.mkdtemp(prefix="bonk-balance-")
    try:
        log = os.path.join(folder, "drops.jsonl")
        command = [binary, "--headless", "--autoplay", str(drops), "--seed", str(seed),
                   "--data-dir", os.path.join(folder, "data"), "--drop-log", log]
        if settings:
            command += ["--settings", settings]
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} exited {done.returncode}: {done.stderr.strip()[-400:]}")
        with open(log, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines if line.strip()]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def per_object(drops):
    """Per object index reached: (index, drops spent, minutes spent) for objects finished in this run."""
    result = []
    start_drop, start_time, current = 0, 0.0, 0
    for record in drops:
        if record["destroyed"]:
            result.append((record["index"], record["drop"] - start_drop, (record["simulatedSeconds"] - start_time) / 60.0))
            start_drop, start_time = record["drop"], record["simulatedSeconds"]
            current = record["index"] + 1
    return result, current


def summarise(runs):
    """Figures of one document over its runs (means)."""
    def mean(values):
        return sum(values) / len(values) if values else 0.0

    finals = [run[-1] for run in runs if run]
    per_index = {}
    for run in runs:
        for index, drops, minutes in per_object(run)[0]:
            per_index.setdefault(index, []).append((drops, minutes))
    return {
        "final money": mean([r["money"] for r in finals]),
        "objects destroyed": mean([sum(1 for r in run if r["destroyed"]) for run in runs]),
        "object index reached": mean([per_object(run)[1] for run in runs]),
        "play time (min)": mean([r["simulatedSeconds"] / 60.0 for r in finals]),
        "height level": mean([r["height"] for r in finals]),
        "power level": mean([r["power"] for r in finals]),
        "offline level": mean([r["offline"] for r in finals]),
        "upgrades bought": mean([r["upgradesBought"] for r in finals]),
        "reward offers": mean([r["rewardOffers"] for r in finals]),
        "interstitials seen": mean([r["interstitialsSeen"] for r in finals]),
        "reward videos seen": mean([r["rewardVideosSeen"] for r in finals]),
        "per object": {i: (mean([d for d, _ in v]), mean([m for _, m in v])) for i, v in sorted(per_index.items())},
    }


def mean_series(runs, key):
    """Mean of `key` at each drop over the runs that reached it."""
    length = max(len(run) for run in runs)
    out = []
    for i in range(length):
        values = [run[i][key] for run in runs if i < len(run)]
        out.append(sum(values) / len(values))
    return out


def new_axes(title, xlabel, ylabel):
    fig, ax = plt.subplots(figsize=(PLOT_WIDTH / DPI, PLOT_HEIGHT / DPI), dpi=DPI)
    ax.set_title(title)
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.grid(True, alpha=0.3)
    return fig, ax


def draw_plots(documents, out):
    """documents: list of (label, runs, summary). Writes every plot of PLOTS into `out`."""
    titles = dict(PLOTS)
    figures = {}

    def by_drop(name, key, ylabel):
        fig, ax = new_axes(titles[name], "drop", ylabel)
        for colour, (label, runs, _) in zip(COLOURS, documents):
            for run in runs:
                ax.plot([r["drop"] for r in run], [r[key] for r in run], color=colour, alpha=0.25, linewidth=0.8)
            series = mean_series(runs, key)
            ax.plot(range(1, len(series) + 1), series, color=colour, linewidth=2, label=f"{label} (mean)")
        ax.legend(loc="upper left")
        figures[name] = fig

    def by_time(name, key, ylabel):
        fig, ax = new_axes(titles[name], "play time (min)", ylabel)
        for colour, (label, runs, _) in zip(COLOURS, documents):
            for n, run in enumerate(runs):
                ax.plot([r["simulatedSeconds"] / 60.0 for r in run], [r[key] for r in run], color=colour,
                        linewidth=1.2, alpha=0.8, label=label if n == 0 else None)
        ax.legend(loc="upper left")
        figures[name] = fig

    def per_object_bars(name, column, ylabel):
        fig, ax = new_axes(titles[name], "object index", ylabel)
        width = 0.8 / len(documents)
        for k, (colour, (label, _, summary)) in enumerate(zip(COLOURS, documents)):
            items = summary["per object"]
            xs = [i + (k - (len(documents) - 1) / 2) * width for i in items]
            ax.bar(xs, [v[column] for v in items.values()], width=width, color=colour, label=label)
        ax.legend(loc="upper left")
        figures[name] = fig

    by_drop("money_by_drop", "money", "money ($)")
    by_drop("object_by_drop", "index", "object index")
    by_time("money_by_time", "money", "money ($)")
    by_time("object_by_time", "index", "object index")
    per_object_bars("drops_per_object", 0, "drops")
    per_object_bars("minutes_per_object", 1, "minutes")

    def several_by_drop(name, ylabel, keys):
        fig, ax = new_axes(titles[name], "drop", ylabel)
        for colour, (label, runs, _) in zip(COLOURS, documents):
            for key, style in zip(keys, ("-", "--", ":")):
                series = mean_series(runs, key)
                ax.plot(range(1, len(series) + 1), series, style, color=colour, linewidth=2, label=f"{label} {key}")
        ax.legend(loc="upper left", fontsize="small")
        figures[name] = fig

    several_by_drop("upgrades_by_drop", "level", ("height", "power", "offline"))
    several_by_drop("ads_by_drop", "count (mean of runs)", ("rewardOffers", "interstitialsSeen", "rewardVideosSeen"))

    for name, fig in figures.items():
        # A fixed canvas size: no tight bounding box, so every plot has the same pixel size on the page.
        fig.subplots_adjust(left=0.14, right=0.97, top=0.9, bottom=0.13)
        fig.savefig(os.path.join(out, name + ".svg"), format="svg")
        plt.close(fig)


def differences_table(documents):
    if len(documents) < 2:
        (label, _, summary), = documents
        rows = [f"<tr><td>{html.escape(k)}</td><td>{v:,.2f}</td></tr>" for k, v in summary.items() if k != "per object"]
        return f"<table><tr><th>figure</th><th>{html.escape(label)}</th></tr>{''.join(rows)}</table>"
    (label_a, _, a), (label_b, _, b) = documents
    keys = [k for k in a if k != "per object"]
    rows = []
    for key in keys:
        rows.append((key, a[key], b[key]))
    for index in sorted(set(a["per object"]) | set(b["per object"])):
        for column, name in ((0, "drops"), (1, "minutes")):
            va = a["per object"].get(index, (None, None))[column]
            vb = b["per object"].get(index, (None, None))[column]
            rows.append((f"object {index}: {name}", va, vb))
    cells = []
    for key, va, vb in rows:
        def fmt(v):
            return "—" if v is None else f"{v:,.2f}"
        diff = "—" if va is None or vb is None else f"{vb - va:+,.2f}"
        pct = "—" if va in (None, 0) or vb is None else f"{(vb - va) / va * 100:+.1f}%"
        changed = " class='changed'" if diff not in ("—", "+0.00", "-0.00") else ""
        cells.append(f"<tr{changed}><td>{html.escape(key)}</td><td>{fmt(va)}</td><td>{fmt(vb)}</td>"
                     f"<td>{diff}</td><td>{pct}</td></tr>")
    return (f"<table><tr><th>figure (mean of runs)</th><th>{html.escape(label_a)}</th><th>{html.escape(label_b)}</th>"
            f"<th>difference</th><th>change</th></tr>{''.join(cells)}</table>")


def write_page(documents, args, seconds, out):
    labels = ", ".join(html.escape(label) for label, _, _ in documents)
    grid = "".join(
        f"<figure id='{name}'><img src='{name}.svg' width='{PLOT_WIDTH}' height='{PLOT_HEIGHT}' alt='{html.escape(title)}'>"
        f"</figure>" for name, title in PLOTS)
    page = f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Bonkaroo balance report</title>
<style>
body {{ margin: 0; font-family: sans-serif; background: #fff; }}
header {{ height: {HEADER_HEIGHT}px; box-sizing: border-box; padding: 10px 16px; overflow: hidden; }}
header h1 {{ margin: 0 0 6px 0; font-size: 22px; }}
main {{ display: grid; grid-template-columns: repeat({COLUMNS}, {PLOT_WIDTH}px); gap: 0; }}
figure {{ margin: 0; width: {PLOT_WIDTH}px; height: {PLOT_HEIGHT}px; }}
table {{ border-collapse: collapse; margin: 16px; }}
td, th {{ border: 1px solid #ccc; padding: 3px 8px; text-align: right; }}
td:first-child, th:first-child {{ text-align: left; }}
tr.changed td {{ background: #fff3d6; }}
</style></head>
<body>
<header><h1>Balance report: {labels}</h1>
<div>{args.runs} bot runs × {args.drops} drops per document (seeds 1–{args.runs}); runs took {seconds:.1f} s.</div></header>
<main>{grid}</main>
<h2 style="margin-left:16px">{"Differences" if len(documents) == 2 else "Figures"}</h2>
{differences_table(documents)}
</body></html>
"""
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)


def main(argv):
    args = parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    documents = args.settings or [None]
    labels = [os.path.basename(d) if d else "shipped" for d in documents]
    if len(labels) == 2 and labels[0] == labels[1]:
        labels = documents
    started = time.monotonic()
    jobs = [(d, seed) for d in range(len(documents)) for seed in range(1, args.runs + 1)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_bot, args.binary, args.drops, seed, documents[d]): (d, seed) for d, seed in jobs}
        try:
            for future in concurrent.futures.as_completed(futures):
                results[futures[future]] = future.result()
        except RuntimeError as error:
            print(f"balance_report: {error}", file=sys.stderr)
            return 1
    seconds = time.monotonic() - started
    collected = []
    for d, label in enumerate(labels):
        runs = [results[(d, seed)] for seed in range(1, args.runs + 1)]
        if any(not run for run in runs):
            print(f"balance_report: a run of {label} recorded no drops", file=sys.stderr)
            return 1
        collected.append((label, runs, summarise(runs)))
    with open(os.path.join(args.out, "data.json"), "w", encoding="utf-8") as f:
        json.dump({label: {**{k: v for k, v in summary.items() if k != "per object"},
                           "per object": {str(i): {"drops": d, "minutes": m} for i, (d, m) in summary["per object"].items()}}
                   for label, _, summary in collected}, f, indent=1)
    draw_plots(collected, args.out)
    write_page(collected, args, seconds, args.out)
    print(f"balance_report: {os.path.join(args.out, 'index.html')} ({len(jobs)} runs in {seconds:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
