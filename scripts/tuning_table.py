#!/usr/bin/env python3
"""Tabulates the progression a settings document gives a new player (docs/tuning.md explains it).

    scripts/tuning_table.py [assets/Configs/GameSettings.json] [--objects N]

For each object of the progression it prints its health, the drops it takes at starting strength
(height 1, power 1, no upgrades), and what a player who buys the cheapest height or power upgrade as soon
as it is affordable needs: drops, money earned on that object, and the levels reached. The curves are the
game's (single-precision, truncated to whole money):
    cost(L)      = cost.baseValue + cost.multiplier * L^2
    damage(h, p) = damageMultiplier * (h * p) + standardDamage     (also the money of a drop)
    offline(L)   = benefit.baseValue + benefit.multiplier * L^2    (money per whole minute away)
Reward-video doubling, finisher drops and chest levels are left out; they only make the game faster.
"""
import argparse
import json
import math
import os
import struct
import sys


def f32(x):
    """Rounds to single precision, as the game computes its curves."""
    return struct.unpack("f", struct.pack("f", x))[0]


def curve(block, level, squared):
    base, mult = f32(block.get("baseValue", 0.0)), f32(block.get("multiplier", 0.0))
    step = level * level if squared else level
    return f32(base + f32(mult * step))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("document", nargs="?", default=os.path.join(here, "..", "assets", "Configs", "GameSettings.json"))
    parser.add_argument("--objects", type=int, default=10, help="rows to print (default 10)")
    args = parser.parse_args()

    with open(args.document, encoding="utf-8") as f:
        doc = json.load(f)
    gameplay = doc["gameplaySettings"]
    height, power, offline = (gameplay[k] for k in ("heightUpgradeSettings", "powerUpgradeSettings",
                                                    "offlineEarningsUpgradeSettings"))
    sd, dm = f32(power.get("standardDamage", 0.0)), f32(power.get("damageMultiplier", 0.0))
    smashables = sorted(doc["smashableSettings"]["smashables"], key=lambda s: s.get("order", 0))

    def cost(upgrade, level):
        return int(curve(upgrade["cost"], level, True))

    def damage(h, p):
        return f32(f32(dm * (h * p)) + sd)

    print("| # | object | health | drops at start | drops | money earned | height | power |")
    print("|---|---|---|---|---|---|---|---|")
    h = p = 1
    money = 0
    for i, s in enumerate(smashables[: args.objects]):
        health = s["health"]
        start_drops = math.ceil(health / max(1, int(damage(1, 1))))
        left, drops, earned = health, 0, 0
        while left > 0:
            hit = int(damage(h, p))
            left -= hit
            money += hit
            earned += hit
            drops += 1
            while True:
                options = [(cost(height, h), "h"), (cost(power, p), "p")]
                price, kind = min(options)
                if money < price:
                    break
                money -= price
                if kind == "h":
                    h += 1
                else:
                    p += 1
        print(f"| {i + 1} | {s['smashableClientID']} | {health} | {start_drops} | {drops} | {earned} | {h} | {p} |")

    print()
    print("| level | height cost | power cost | offline cost | crane sections | offline money/min |")
    print("|---|---|---|---|---|---|")
    for level in range(1, 11):
        print(f"| {level} | {cost(height, level)} | {cost(power, level)} | {cost(offline, level)} | "
              f"{curve(height['benefit'], level, False):g} | {int(curve(offline['benefit'], level, True))} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
