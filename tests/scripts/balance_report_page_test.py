#!/usr/bin/python3
"""The balance report end to end: two settings documents that differ only in the first object's health,
a short report over both, the page opened in headless Chromium, and a screenshot checked coarsely — every
plot drawn (ink in its cell, both documents' colours), and the figures differ where the change acts.

    balance_report_page_test.py BONKAROO_BINARY

Exit 0 pass, 1 fail, 77 skipped (no Chromium).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import matplotlib.image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import balance_report  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def screenshot(page, png, width, height, folder):
    profile = tempfile.mkdtemp(prefix="chromium-", dir=folder)
    command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}", "--hide-scrollbars",
               f"--window-size={width},{height}", f"--screenshot={png}", "file://" + page]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)


def main(binary):
    if not os.access(CHROMIUM, os.X_OK):
        print("skipped: no chromium at", CHROMIUM)
        return 77
    folder = tempfile.mkdtemp(prefix="bonk-balance-test-")
    try:
        with open(os.path.join(ROOT, "assets", "Configs", "GameSettings.json"), encoding="utf-8") as f:
            shipped = json.load(f)
        tougher = json.loads(json.dumps(shipped))
        first = min(tougher["smashableSettings"]["smashables"], key=lambda e: e["order"])
        first["health"] *= 3
        a, b = os.path.join(folder, "shipped.json"), os.path.join(folder, "tough_first.json")
        for path, document in ((a, shipped), (b, tougher)):
            with open(path, "w", encoding="utf-8") as f:
                json.dump(document, f)
        out = os.path.join(folder, "report")
        code = balance_report.main(["--drops", "30", "--runs", "2", "--settings", a, "--settings", b,
                                    "--out", out, "--binary", binary])
        check(code == 0, f"the report exited {code}")
        page = os.path.join(out, "index.html")
        check(os.path.isfile(page), "no index.html")
        if failures:
            return 1

        # The figures: the first object takes more drops and minutes; the table marks those rows as changed.
        with open(os.path.join(out, "data.json"), encoding="utf-8") as f:
            data = json.load(f)
        base, tough = data["shipped.json"], data["tough_first.json"]
        check(tough["per object"]["0"]["drops"] > base["per object"]["0"]["drops"], "object 0 needs more drops")
        check(tough["per object"]["0"]["minutes"] > base["per object"]["0"]["minutes"], "object 0 needs more minutes")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        check("<tr class='changed'><td>object 0: drops</td>" in text, "the table marks object 0's drops as changed")
        for name, _ in balance_report.PLOTS:
            check(f"src='{name}.svg'" in text and os.path.getsize(os.path.join(out, name + ".svg")) > 2000,
                  f"plot {name} written and on the page")

        # The page in a browser: each plot's cell has ink, and both documents' colours.
        rows = (len(balance_report.PLOTS) + balance_report.COLUMNS - 1) // balance_report.COLUMNS
        width = balance_report.COLUMNS * balance_report.PLOT_WIDTH
        height = balance_report.HEADER_HEIGHT + rows * balance_report.PLOT_HEIGHT
        png = os.path.join(folder, "page.png")
        screenshot(page, png, width, height, folder)
        picture = matplotlib.image.imread(png)[:, :, :3] * 255.0
        check(picture.shape[0] >= height and picture.shape[1] >= width, f"screenshot size {picture.shape}")
        colours = [tuple(int(balance_report.COLOURS[i][k:k + 2], 16) for k in (1, 3, 5)) for i in range(2)]
        for n, (name, _) in enumerate(balance_report.PLOTS):
            row, column = divmod(n, balance_report.COLUMNS)
            y0 = balance_report.HEADER_HEIGHT + row * balance_report.PLOT_HEIGHT
            x0 = column * balance_report.PLOT_WIDTH
            cell = picture[y0:y0 + balance_report.PLOT_HEIGHT, x0:x0 + balance_report.PLOT_WIDTH]
            ink = (cell.sum(axis=2) < 600).mean()
            check(ink > 0.02, f"{name}: only {ink:.3f} of the cell is drawn")
            for colour in colours:
                near = (abs(cell - colour).max(axis=2) < 40).sum()
                check(near > 30, f"{name}: {near} pixels of colour {colour}")
        return 1 if failures else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
