# A generated synth tune with a beat: pulse-wave lead, bass and arpeggio over a minor progression, a
# soft pad, and synthesised kick, snare and hi-hat. Fixed seed, so every run is the same.
import numpy as np
from scipy.signal import lfilter

RATE = 44100
BPM = 128.0
BEAT = 60.0 / BPM
BAR = 4 * BEAT
BARS = 48
EIGHTH = BEAT / 2
SIXTEENTH = BEAT / 4

# Am, F, C, G: chord tones as MIDI notes.
CHORDS = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)]
ROOTS = [45, 41, 36, 43]

# Lead phrases over four bars: (start, length) in eighths, MIDI note.
PHRASE_A = [(0, 2, 69), (2, 2, 72), (4, 3, 76), (7, 1, 74), (8, 2, 72), (10, 2, 69), (12, 4, 72),
            (16, 2, 67), (18, 2, 72), (20, 2, 76), (22, 2, 79), (24, 3, 74), (27, 1, 76), (28, 4, 71)]
PHRASE_B = [(0, 2, 76), (2, 2, 81), (4, 2, 79), (6, 2, 76), (8, 3, 77), (11, 1, 76), (12, 4, 72),
            (16, 2, 76), (18, 2, 79), (20, 2, 84), (22, 2, 79), (24, 2, 74), (26, 2, 71), (28, 4, 69)]


def freq(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(n, attack, release):
    env = np.ones(n)
    a, r = min(n, int(attack * RATE)), min(n, int(release * RATE))
    if a:
        env[:a] = np.linspace(0, 1, a, endpoint=False)
    if r:
        env[n - r:] *= np.linspace(1, 0, r)
    return env


def pulse(f, n, duty, vibrato=0.0):
    t = np.arange(n) / RATE
    phase = f * t
    if vibrato:
        # About vibrato × 0.6 % of the pitch at 5.5 Hz, faded in after the note's first 0.15 s.
        depth = vibrato * 0.006 * f / 5.5
        phase = phase + depth * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.15) / 0.2, 0, 1)
    return np.where((phase % 1.0) < duty, 1.0, -1.0)


def lowpass(x, alpha):
    """One-pole low-pass: y[i] = y[i-1] + alpha (x[i] - y[i-1])."""
    return lfilter([alpha], [1.0, alpha - 1.0], x)


def add(track, start, sound):
    i = int(round(start * RATE))
    end = min(len(track), i + len(sound))
    if end > i:
        track[i:end] += sound[:end - i]


def kick():
    n = int(0.35 * RATE)
    t = np.arange(n) / RATE
    f = 45 + 110 * np.exp(-t * 30)
    return np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t * 9)


def snare(rng):
    n = int(0.22 * RATE)
    t = np.arange(n) / RATE
    noise = rng.uniform(-1, 1, n)
    noise = noise - np.concatenate([[0.0], noise[:-1]]) * 0.6
    return (noise * 0.7 + np.sin(2 * np.pi * 185 * t) * 0.5) * np.exp(-t * 18)


def hihat(rng, length=0.05):
    n = int(length * RATE)
    noise = rng.uniform(-1, 1, n)
    noise = np.diff(np.concatenate([[0.0], noise]))
    return noise * np.exp(-np.arange(n) / RATE * 60) * 0.5


def render():
    rng = np.random.RandomState(2026)
    total = int(BARS * BAR * RATE) + RATE
    drums, bass, arp, lead, pad = (np.zeros(total) for _ in range(5))
    kickSound, snareSound = kick(), snare(rng)
    hats = [hihat(rng) for _ in range(4)]
    for bar in range(BARS):
        chord, root = CHORDS[bar % 4], ROOTS[bar % 4]
        t0 = bar * BAR
        intro, breakdown, outro = bar < 8, 24 <= bar < 32, bar >= 44
        # Pad: detuned saws on the chord, always, softer in the main parts.
        n = int(BAR * RATE)
        tt = np.arange(n) / RATE
        chordSound = np.zeros(n)
        for note in chord:
            for detune in (-0.12, 0.12):
                f = freq(note + 12) * 2 ** (detune / 12)
                chordSound += 2 * ((f * tt) % 1.0) - 1
        add(pad, t0, chordSound * envelope(n, 0.3, 0.3) * (0.09 if (intro or breakdown) else 0.05))
        # Arpeggio: sixteenths over the chord tones, up two octaves.
        if bar >= 2:
            tones = [chord[0] + 12, chord[1] + 12, chord[2] + 12, chord[0] + 24]
            for s in range(16):
                note = tones[[0, 1, 2, 3, 2, 1, 2, 3][s % 8]]
                m = int(SIXTEENTH * RATE)
                add(arp, t0 + s * SIXTEENTH, pulse(freq(note), m, 0.25) * envelope(m, 0.003, 0.06) * 0.07)
        # Bass: octave-bouncing eighths.
        if 4 <= bar and not breakdown:
            for e in range(8):
                note = root + (12 if e % 2 else 0)
                m = int(EIGHTH * RATE * 0.9)
                add(bass, t0 + e * EIGHTH, pulse(freq(note), m, 0.5) * envelope(m, 0.004, 0.05) * 0.22)
        # Drums.
        if bar >= 4 and not (breakdown and bar < 30):
            for beat in range(4):
                add(drums, t0 + beat * BEAT, kickSound * 0.9)
                if beat % 2 == 1 and bar >= 8:
                    add(drums, t0 + beat * BEAT, snareSound * 0.45)
            for e in range(8):
                add(drums, t0 + e * EIGHTH + (EIGHTH / 2 if bar >= 8 else 0), hats[(bar + e) % 4] * 0.35)
        if bar in (23, 31, 43):
            for s in range(8, 16):
                add(drums, t0 + s * SIXTEENTH, snareSound * (0.2 + 0.04 * (s - 8)))
        # Lead: phrase A in the first main part, B in the breakdown, both after it.
        if not intro and not outro:
            phrase = PHRASE_B if breakdown or (bar // 4) % 2 == 1 and bar >= 32 else PHRASE_A
            if bar % 4 == 0:
                for start, length, note in phrase:
                    m = int(length * EIGHTH * RATE)
                    voice = pulse(freq(note), m, 0.5, vibrato=1.0) * 0.6 + pulse(freq(note) * 1.003, m, 0.25) * 0.4
                    add(lead, t0 + start * EIGHTH, voice * envelope(m, 0.01, 0.08) * 0.13)
    bass = lowpass(bass, 0.18)
    pad = lowpass(pad, 0.08)
    lead = lowpass(lead, 0.45)
    arp = lowpass(arp, 0.35)
    # Stereo: arpeggio and pad spread, the rest centred; a short echo on the lead.
    echo = np.zeros(total)
    d = int(3 * SIXTEENTH * RATE)
    echo[d:] = lead[:-d] * 0.35
    left = drums + bass + lead + echo * 0.3 + arp * 0.8 + pad * 1.1
    right = drums + bass + lead + echo + arp * 1.2 + pad * 0.9
    mix = np.stack([left, right], axis=-1)
    length = int(BARS * BAR * RATE)
    mix = mix[:length]
    fade = int(6 * BAR * RATE)
    mix[-fade:] *= np.linspace(1, 0, fade)[:, None] ** 1.5
    mix[:int(0.02 * RATE)] *= np.linspace(0, 1, int(0.02 * RATE))[:, None]
    mix = np.tanh(mix * 1.2)
    mix *= 0.8 / np.max(np.abs(mix))
    return (mix * 32767).astype(np.int16)
