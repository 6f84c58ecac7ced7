#!/usr/bin/env python3
"""Makes every sound of the game from scratch: synthesised here with the standard library (WAV), then
encoded to Ogg Vorbis with ffmpeg (mono, 22050 Hz, low quality: the clips are short and small).

    python3 scripts/make_sounds.py            # writes assets/Audio/*.ogg

The output is committed; run this again only after changing a sound below. A fixed seed makes the noise
the same on every run (ffmpeg's encoder may still differ by version, which is why the files are kept).
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Audio")


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(freq, seconds, amp=1.0, shape="sine", freq_end=None, vibrato=0.0):
    """A tone whose frequency glides from freq to freq_end; shape sine, square or saw."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if freq_end is None else freq + (freq_end - freq) * (i / max(1, n - 1))
        f *= 1.0 + vibrato * math.sin(2 * math.pi * 6.0 * t)
        phase += 2 * math.pi * f / RATE
        s = math.sin(phase)
        if shape == "square":
            s = 0.6 if s >= 0 else -0.6
        elif shape == "saw":
            s = ((phase / math.pi) % 2.0) - 1.0
        out.append(amp * s)
    return out


def noise(seconds, amp=1.0, seed=1):
    rng = random.Random(seed)
    return [amp * (rng.random() * 2 - 1) for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    out = []
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [s - l for s, l in zip(samples, low)]


def decay(samples, seconds_to_silence, attack=0.002):
    """Exponential decay to -60 dB over seconds_to_silence, with a short linear attack."""
    k = math.log(1000.0) / max(1e-3, seconds_to_silence)
    out = []
    for i, s in enumerate(samples):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        out.append(s * env * math.exp(-k * t))
    return out


def fade(samples, fade_in=0.01, fade_out=0.05):
    n = len(samples)
    out = list(samples)
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(fi, n)):
        out[i] *= i / fi
    for i in range(min(fo, n)):
        out[n - 1 - i] *= i / fo
    return out


def mix(*tracks, at=None):
    """Sums tracks; `at` gives each track's start in seconds."""
    at = at or [0.0] * len(tracks)
    length = max(int(a * RATE) + len(t) for t, a in zip(tracks, at))
    out = [0.0] * length
    for t, a in zip(tracks, at):
        o = int(a * RATE)
        for i, s in enumerate(t):
            out[o + i] += s
    return out


def normalise(samples, peak=0.85):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def modes(partials, seconds, seed=0):
    """A struck object: inharmonic partials (freq, amp, decay seconds)."""
    rng = random.Random(seed)
    tracks = [decay(tone(f * (1 + rng.uniform(-0.01, 0.01)), seconds, a), d) for f, a, d in partials]
    return mix(*tracks)


# ---- the sounds ----

def whistle():
    # A slide whistle falling from high to low, with vibrato: plays while the figure drops.
    body = tone(1900, 2.6, 0.7, freq_end=520, vibrato=0.012)
    breath = lowpass(highpass(noise(2.6, 0.08, seed=3), 900), 4000)
    return fade(mix(body, breath), 0.03, 0.25)


def thud(variant):
    low = decay(tone(70 + 12 * variant, 0.45, 1.0, freq_end=45), 0.35)
    knock = decay(lowpass(noise(0.2, 0.6, seed=10 + variant), 900), 0.12)
    return mix(low, knock)


def wood_hit(variant):
    body = modes([(210 + 30 * variant, 1.0, 0.18), (560 + 40 * variant, 0.5, 0.1), (1250, 0.25, 0.05)], 0.35, variant)
    click = decay(highpass(noise(0.03, 0.7, seed=20 + variant), 2000), 0.02)
    return mix(body, click)


def metal_hit(variant):
    base = 320 + 60 * variant
    return modes([(base, 1.0, 1.2), (base * 2.76, 0.6, 0.9), (base * 5.4, 0.4, 0.6), (base * 8.93, 0.2, 0.4)], 1.3, variant)


def water_hit(variant):
    splash = decay(lowpass(noise(0.6, 0.8, seed=30 + variant), 2500), 0.45, attack=0.01)
    bubbles = [decay(tone(500 + 150 * k + 40 * variant, 0.12, 0.4, freq_end=1100 + 200 * k), 0.1) for k in range(4)]
    return mix(splash, *bubbles, at=[0.0] + [0.05 + 0.09 * k for k in range(4)])


def stone_hit(variant):
    low = decay(tone(95 + 15 * variant, 0.4, 1.0, freq_end=60), 0.3)
    crunch = decay(lowpass(noise(0.35, 0.7, seed=40 + variant), 1800), 0.25)
    return mix(low, crunch)


def glass_hit(variant):
    base = 1800 + 250 * variant
    return modes([(base, 0.8, 0.5), (base * 2.32, 0.5, 0.35), (base * 4.1, 0.3, 0.2)], 0.6, variant)


def shatter(seed, base):
    """Many small breaks after one crash: the smashed sounds."""
    rng = random.Random(seed)
    crash = decay(highpass(noise(0.9, 1.0, seed=seed), base * 0.5), 0.7)
    bits = []
    at = []
    for k in range(18):
        f = base * rng.uniform(0.8, 3.0)
        bits.append(decay(tone(f, 0.15, rng.uniform(0.2, 0.5)), 0.08))
        at.append(0.02 + rng.random() * 0.7)
    return mix(crash, *bits, at=[0.0] + at)


def smashed(category):
    boom = thud(2)
    if category == "Glass":
        return mix(shatter(50, 2200), decay(tone(160, 0.3, 0.4), 0.2))
    if category == "Metal":
        return mix(metal_hit(2), boom, shatter(51, 900))
    if category == "Water":
        return mix(water_hit(2), water_hit(0), at=[0.0, 0.15])
    if category == "Wood":
        return mix(boom, wood_hit(0), wood_hit(1), shatter(52, 500), at=[0, 0, 0.08, 0.02])
    if category == "Stone":
        return mix(boom, stone_hit(0), stone_hit(1), shatter(53, 350), at=[0, 0, 0.1, 0.03])
    return mix(boom, shatter(54, 700))


def coin():
    return mix(decay(tone(1319, 0.08, 0.6, "square"), 0.08), decay(tone(1760, 0.4, 0.6, "square"), 0.35), at=[0, 0.07])


def notes(sequence, shape="square", amp=0.5, gap=0.0):
    out = []
    for freq, length in sequence:
        out += decay(tone(freq, length, amp, shape), length * 1.5, attack=0.005) if freq else silence(length)
        out += silence(gap)
    return out


def fanfare():
    melody = notes([(523, 0.14), (659, 0.14), (784, 0.14), (1047, 0.5)], "square", 0.5)
    harmony = notes([(392, 0.42), (523, 0.5)], "saw", 0.25)
    return fade(mix(melody, harmony, at=[0, 0]), 0.005, 0.1)


def upgrade():
    return fade(tone(440, 0.35, 0.6, "square", freq_end=1320), 0.005, 0.08)


def droppable_upgraded():
    return mix(upgrade(), notes([(1047, 0.1), (1319, 0.1), (1568, 0.3)], "sine", 0.5), at=[0, 0.3])


def sand_hit():
    return mix(decay(lowpass(noise(0.5, 0.9, seed=60), 1200), 0.4, attack=0.005), decay(tone(60, 0.3, 0.6), 0.2))


def click(freq, seed):
    return mix(decay(tone(freq, 0.06, 0.7), 0.04, attack=0.0005), decay(highpass(noise(0.01, 0.4, seed=seed), 3000), 0.008))


def talk():
    syllables = [decay(tone(f, 0.09, 0.5, "saw", freq_end=f * 1.2), 0.09) for f in (300, 380, 260, 340)]
    return lowpass(mix(*syllables, at=[0, 0.11, 0.22, 0.33]), 2500)


def new_record():
    return notes([(784, 0.1), (988, 0.1), (1175, 0.1), (1568, 0.4)], "sine", 0.6)


def clapper():
    return mix(decay(highpass(noise(0.12, 1.0, seed=70), 800), 0.06, attack=0.0005), decay(tone(900, 0.05, 0.4), 0.04))


def music(chords, bpm, seed):
    """An 8-bar loop: bass on the beat, a soft arpeggio above it; the loop point is seamless."""
    beat = 60.0 / bpm
    rng = random.Random(seed)
    bass, arp = [], []
    for root in chords:  # one chord per bar, 4 beats
        for b in range(4):
            bass += decay(tone(root / 2, beat, 0.5, "sine"), beat * 0.9, attack=0.005)
            for k in range(2):
                f = root * [1, 1.25, 1.5, 2][rng.randrange(4)]
                arp += decay(tone(f, beat / 2, 0.18, "square"), beat * 0.4, attack=0.003)
    return lowpass(mix(bass, arp), 3500)


SOUNDS = {
    "Whistle": whistle,
    "SandHit": sand_hit,
    "Coin": coin,
    "Fanfare": fanfare,
    "Upgrade": upgrade,
    "DroppableUpgraded": droppable_upgraded,
    "ClickPositive": lambda: click(1200, 80),
    "ClickNegative": lambda: click(700, 81),
    "Click": lambda: click(1600, 82),
    "Talk": talk,
    "NewRecord": new_record,
    "Clapper": clapper,
    "MusicMain": lambda: music([262, 349, 392, 330, 262, 349, 392, 392], 120, 90),
    "MusicMenu": lambda: music([220, 175, 262, 196, 220, 175, 262, 196], 96, 91),
}
for _v in range(2):
    for _name, _fn in (("Generic", thud), ("Wood", wood_hit), ("Metal", metal_hit), ("Water", water_hit),
                       ("Stone", stone_hit), ("Glass", glass_hit)):
        SOUNDS[f"{_name}Hit{_v + 1}"] = (lambda fn=_fn, v=_v: fn(v))
for _name in ("Generic", "Wood", "Metal", "Water", "Stone", "Glass"):
    SOUNDS[f"{_name}Smashed"] = (lambda n=_name: smashed(n))


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in sorted(SOUNDS.items()):
            samples = normalise(make(), 0.6 if name.startswith("Music") else 0.85)
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, samples)
            ogg = os.path.join(OUT, name + ".ogg")
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", "0",
                            "-ac", "1", "-ar", str(RATE), "-map_metadata", "-1", "-fflags", "+bitexact", ogg],
                           check=True)
            print(f"{name}.ogg  {len(samples) / RATE:.2f} s  {os.path.getsize(ogg)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
