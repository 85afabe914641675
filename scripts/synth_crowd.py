#!/usr/bin/python3
"""Synthesises the raw crowd sounds that scripts/gen_venue_sounds.sh finishes with sox: voices
speaking in syllables (a glottal pulse through two vowel formants that move from syllable to
syllable, with a little breath), hands clapping, and coughs. Pure Python, seeded, so every run
writes the same samples.

    synth_crowd.py <folder>

writes into <folder> (22050 Hz, mono, 16-bit, peak near full scale, dry):
    murmur.wav          14 s of a dozen people talking at once, a few metres away
    applause1..3.wav    a few people clapping politely .. the whole room clapping
    surprise1..2.wav    "ooh!" from the room, a small and a big one
    letdown.wav         a falling "aww" from the room
    cough1..3.wav       one person coughing: one, two and three coughs
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050

# Vowel formants (F1, F2) in Hz: a, e, i, o, u, and a neutral schwa.
VOWELS = {"a": (750, 1250), "e": (480, 1850), "i": (310, 2250), "o": (520, 900), "u": (360, 800), "@": (520, 1450)}


def write(path, samples, peak=0.89):
    """Writes `samples` (floats) scaled to `peak` of full scale."""
    top = max(1e-9, max(abs(s) for s in samples))
    k = peak * 32767.0 / top
    data = struct.pack("<%dh" % len(samples), *[int(round(s * k)) for s in samples])
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


class Resonator:
    """A two-pole resonance whose centre can move (the filter's state carries over)."""

    def __init__(self, hz, bw):
        self.y1 = self.y2 = 0.0
        self.set(hz, bw)

    def set(self, hz, bw):
        r = math.exp(-math.pi * bw / RATE)
        self.a1 = 2.0 * r * math.cos(2.0 * math.pi * hz / RATE)
        self.a2 = -r * r
        self.g = 1.0 - r


def glottal(phase):
    """The slope of a Rosenberg glottal pulse at `phase` (0..1): opening, closing, closed."""
    if phase < 0.4:
        return 0.5 * math.pi / 0.4 * math.sin(math.pi * phase / 0.4)
    if phase < 0.56:
        return -math.pi / 0.32 * math.sin(math.pi * (phase - 0.4) / 0.32)
    return 0.0


def voice(out, start, plan, pitch, rng, breath=0.06, glide=0.004):
    """Adds one voice to `out` from sample `start`. `plan` lists (seconds, vowel, loudness,
    pitch factor at its start, pitch factor at its end); loudness 0 is a pause. Formants and
    loudness glide between syllables (the loudness by `glide` of the way each sample), so the
    voice never clicks."""
    f1 = Resonator(500, 90)
    f2 = Resonator(1500, 120)
    f3 = Resonator(2600, 200)
    level = 0.0
    cur1, cur2 = VOWELS["@"]
    phase = 0.0
    i = start
    n = len(out)
    jitter = 0.0
    for seconds, vowel, loud, p0, p1 in plan:
        length = int(seconds * RATE)
        t1, t2 = VOWELS[vowel]
        for k in range(length):
            if i >= n:
                return
            if k % 32 == 0:
                # Every 1.5 ms: formants towards the syllable's vowel, the pitch along its contour.
                cur1 += (t1 - cur1) * 0.12
                cur2 += (t2 - cur2) * 0.12
                f1.set(cur1, 80 + cur1 * 0.08)
                f2.set(cur2, 100 + cur2 * 0.06)
                jitter += (rng.uniform(-1, 1) * 0.02 - jitter) * 0.3
                hz = pitch * (p0 + (p1 - p0) * k / max(1, length)) * (1.0 + jitter)
                step = hz / RATE
            level += (loud - level) * glide
            phase += step
            if phase >= 1.0:
                phase -= 1.0
            x = glottal(phase) + breath * rng.uniform(-1, 1)
            y1 = f1.g * x + f1.a1 * f1.y1 + f1.a2 * f1.y2
            f1.y2, f1.y1 = f1.y1, y1
            y2 = f2.g * x + f2.a1 * f2.y1 + f2.a2 * f2.y2
            f2.y2, f2.y1 = f2.y1, y2
            y3 = f3.g * x + f3.a1 * f3.y1 + f3.a2 * f3.y2
            f3.y2, f3.y1 = f3.y1, y3
            out[i] += level * (y1 + 0.6 * y2 + 0.25 * y3)
            i += 1


def talking(rng, seconds):
    """A speaker's plan for `seconds`: phrases of syllables with a falling line, pauses between."""
    plan = []
    total = 0.0
    while total < seconds:
        count = rng.randint(3, 12)
        line = rng.uniform(1.0, 1.12)
        for s in range(count):
            d = rng.uniform(0.1, 0.26)
            p0 = line * (1.0 - 0.12 * s / count) * rng.uniform(0.95, 1.05)
            plan.append((d, rng.choice("aeiou@@"), rng.uniform(0.5, 1.0), p0, p0 * rng.uniform(0.93, 1.03)))
            plan.append((rng.uniform(0.02, 0.07), "@", 0.05, p0, p0))
            total += d
        pause = rng.uniform(0.3, 1.6)
        plan.append((pause, "@", 0.0, 1.0, 1.0))
        total += pause
    return plan


def murmur(rng):
    seconds = 14.0
    out = [0.0] * int(seconds * RATE)
    for k in range(12):
        pitch = rng.uniform(95, 135) if k % 2 else rng.uniform(180, 240)
        distance = rng.uniform(0.35, 1.0)
        plan = talking(rng, seconds + 1)
        plan = [(d, v, loud * distance, p0, p1) for d, v, loud, p0, p1 in plan]
        voice(out, 0, [(rng.uniform(0, 1.0), "@", 0.0, 1.0, 1.0)] + plan, pitch, rng)
    return out


def exclamation(rng, voices, seconds, vowels, contour, spread):
    """Many voices saying one sound together: each starts within `spread` seconds, holds for about
    `seconds`, glides through `vowels` (one each part) with the pitch factors of `contour`."""
    out = [0.0] * int((seconds + spread + 0.6) * RATE)
    parts = len(vowels)
    for k in range(voices):
        pitch = rng.uniform(95, 135) if k % 2 else rng.uniform(175, 250)
        length = seconds * rng.uniform(0.8, 1.15)
        loud = rng.uniform(0.5, 1.0)
        plan = []
        for p in range(parts):
            a = contour[p] * rng.uniform(0.96, 1.04)
            b = contour[p + 1] * rng.uniform(0.96, 1.04)
            fade = 1.0 if p < parts - 1 else 0.7
            plan.append((length / parts, vowels[p], loud * fade, a, b))
        plan.append((0.5, vowels[-1], 0.0, contour[-1], contour[-1]))
        voice(out, int(rng.uniform(0, spread) * RATE), plan, pitch, rng, breath=0.12, glide=0.0005)
    return out


def applause(rng, clappers, seconds):
    """`clappers` people clapping, each at their own pace and hand sound, joining within the first
    half second and stopping one by one over the last part."""
    out = [0.0] * int((seconds + 0.3) * RATE)
    for _ in range(clappers):
        rate = rng.uniform(3.0, 5.5)
        t = rng.uniform(0.0, 0.5)
        stop = seconds * rng.uniform(0.6, 1.0)
        hand = Resonator(rng.uniform(900, 2600), rng.uniform(400, 1200))
        loud = rng.uniform(0.4, 1.0)
        while t < stop:
            start = int(t * RATE)
            decay = rng.uniform(0.004, 0.009)
            fade = min(1.0, (stop - t) / (0.3 * seconds) + 0.2)
            for j in range(int(decay * 6 * RATE)):
                if start + j >= len(out):
                    break
                x = rng.uniform(-1, 1) * math.exp(-j / (decay * RATE))
                y = hand.g * x + hand.a1 * hand.y1 + hand.a2 * hand.y2
                hand.y2, hand.y1 = hand.y1, y
                out[start + j] += loud * fade * (y + 0.3 * x)
            t += 1.0 / rate * rng.uniform(0.9, 1.1)
    return out


def cough(rng, count):
    """One person coughing `count` times: each a sharp burst of breath that dies away through a
    rough voice, the first the strongest."""
    out = [0.0] * int((0.05 + count * 0.45) * RATE)
    chest = Resonator(rng.uniform(420, 560), 300)
    throat = Resonator(rng.uniform(1400, 1900), 700)
    pitch = rng.uniform(110, 190)
    phase = 0.0
    start = int(0.01 * RATE)
    for c in range(count):
        length = int(rng.uniform(0.22, 0.3) * RATE) if c == 0 else int(rng.uniform(0.16, 0.24) * RATE)
        loud = 1.0 if c == 0 else rng.uniform(0.55, 0.85)
        for j in range(length):
            t = j / RATE
            left = 1.0 - j / length
            env = (1.0 - math.exp(-t / 0.003)) * (0.35 + 0.65 * math.exp(-t / 0.05)) * left * left
            phase += pitch * rng.uniform(0.8, 1.2) / RATE
            if phase >= 1.0:
                phase -= 1.0
            voiced = min(1.0, t / 0.04) * 0.35
            x = rng.uniform(-1, 1) + voiced * glottal(phase)
            a = chest.g * x + chest.a1 * chest.y1 + chest.a2 * chest.y2
            chest.y2, chest.y1 = chest.y1, a
            b = throat.g * x + throat.a1 * throat.y1 + throat.a2 * throat.y2
            throat.y2, throat.y1 = throat.y1, b
            if start + j < len(out):
                out[start + j] += loud * env * (a + b + 0.35 * x)
        start += length + int(rng.uniform(0.1, 0.18) * RATE)
    return out[:min(len(out), start)]


def main(folder):
    write(os.path.join(folder, "murmur.wav"), murmur(random.Random(1)))
    for level, (clappers, seconds) in enumerate([(7, 2.0), (16, 3.0), (32, 4.0)], start=1):
        write(os.path.join(folder, "applause%d.wav" % level), applause(random.Random(10 + level), clappers, seconds))
    write(os.path.join(folder, "surprise1.wav"),
          exclamation(random.Random(21), 8, 0.6, "uo", (1.0, 1.18, 0.95), 0.12))
    write(os.path.join(folder, "surprise2.wav"),
          exclamation(random.Random(22), 16, 0.9, "uoo", (1.05, 1.35, 1.2, 0.9), 0.1))
    write(os.path.join(folder, "letdown.wav"),
          exclamation(random.Random(31), 14, 1.3, "aoo", (1.15, 1.0, 0.85, 0.72), 0.18))
    for n, count in enumerate([1, 2, 3], start=1):
        write(os.path.join(folder, "cough%d.wav" % n), cough(random.Random(40 + n), count))


if __name__ == "__main__":
    main(sys.argv[1])
