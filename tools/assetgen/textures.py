# The textures, drawn with numpy from fixed seeds and written in the formats the demo's readers meet:
# JPEG, PNG, BMP (8-bit palettised and 24-bit), run-length TGA with alpha, and DXT1/DXT5 DDS with
# mip levels through ImageMagick.
import os
import subprocess

import numpy as np
from PIL import Image

CONVERT = "/usr/bin/convert"


def smoothNoise(rng, size, cells):
    """Value noise: a coarse random grid, tiled and bilinearly upsampled to size × size."""
    grid = rng.random_sample((cells + 1, cells + 1))
    grid[cells, :] = grid[0, :]
    grid[:, cells] = grid[:, 0]
    coords = np.arange(size) * cells / float(size)
    i = coords.astype(int)
    f = coords - i
    f = f * f * (3 - 2 * f)
    rows = grid[i, :] * (1 - f)[:, None] + grid[i + 1, :] * f[:, None]
    return rows[:, i] * (1 - f)[None, :] + rows[:, i + 1] * f[None, :]


def fractal(rng, size, octaves, base=4):
    total, weight, amp = np.zeros((size, size)), 0.0, 1.0
    for o in range(octaves):
        total += amp * smoothNoise(rng, size, base << o)
        weight += amp
        amp *= 0.55
    return total / weight


def toBytes(a):
    return np.clip(np.rint(a * 255.0), 0, 255).astype(np.uint8)


def nebula(size=512):
    rng = np.random.RandomState(1701)
    gas = fractal(rng, size, 6)
    gas = np.clip((gas - 0.25) * 2.2, 0, 1) ** 1.2
    tint = fractal(rng, size, 4)
    violet = np.array([0.55, 0.18, 0.75])
    teal = np.array([0.10, 0.55, 0.80])
    colour = violet[None, None, :] * (1 - tint[..., None]) + teal[None, None, :] * tint[..., None]
    img = 0.05 + gas[..., None] * colour * 1.8
    dust = fractal(rng, size, 5, base=8)
    img *= (0.6 + 0.55 * dust)[..., None]
    # Stars: mostly faint points, a few bright ones with a small halo.
    yy, xx = np.mgrid[0:size, 0:size]
    for k in range(900):
        x, y = rng.randint(0, size), rng.randint(0, size)
        b = rng.random_sample() ** 3
        img[y, x] += b * 0.9 + 0.1
    for k in range(40):
        x, y = rng.randint(8, size - 8), rng.randint(8, size - 8)
        d2 = (xx[y - 8:y + 8, x - 8:x + 8] - x) ** 2 + (yy[y - 8:y + 8, x - 8:x + 8] - y) ** 2
        glow = np.exp(-d2 / 3.0)[..., None] * np.array([0.9, 0.95, 1.0])
        img[y - 8:y + 8, x - 8:x + 8] += glow
    return Image.fromarray(toBytes(np.clip(img, 0, 1)), "RGB")


def starGlow(size=64):
    c = (size - 1) / 2.0
    yy, xx = np.mgrid[0:size, 0:size]
    dx, dy = (xx - c) / c, (yy - c) / c
    r2 = dx * dx + dy * dy
    core = np.exp(-r2 * 9.0)
    halo = np.exp(-r2 * 2.5) * 0.5
    spikes = (np.exp(-(dx * dx) * 300) + np.exp(-(dy * dy) * 300)) * np.clip(1 - np.sqrt(r2), 0, 1) * 0.6
    a = np.clip(core + halo + spikes, 0, 1)
    rgb = np.stack([0.75 + 0.25 * core, 0.85 + 0.15 * core, np.ones_like(core)], axis=-1) * a[..., None]
    return Image.fromarray(toBytes(np.concatenate([rgb, a[..., None]], axis=-1)), "RGBA")


def flame(size=32):
    c = (size - 1) / 2.0
    yy, xx = np.mgrid[0:size, 0:size]
    r = np.sqrt(((xx - c) / c) ** 2 + ((yy - c) / c) ** 2)
    heat = np.clip(1 - r, 0, 1)
    rgb = np.stack([np.ones_like(heat), 0.35 + 0.65 * heat ** 0.7, 0.1 + 0.9 * heat ** 2], axis=-1)
    a = np.clip(heat * 1.5, 0, 1)
    return Image.fromarray(toBytes(np.concatenate([rgb * (0.4 + 0.6 * heat[..., None]), a[..., None]], -1)),
                           "RGBA")


def verticalGradient(stops, width, height):
    """stops: (position 0..1 from the top, (r, g, b)); returns an image with those bands."""
    pos = np.array([s[0] for s in stops])
    ys = (np.arange(height) + 0.5) / height
    cols = np.stack([np.interp(ys, pos, [s[1][k] for s in stops]) for k in range(3)], axis=-1)
    return np.repeat(cols[:, None, :], width, axis=1)


def chrome(width=256, height=64):
    img = verticalGradient([(0.0, (0.55, 0.75, 1.0)), (0.45, (0.95, 0.98, 1.0)), (0.5, (0.35, 0.3, 0.45)),
                            (0.7, (0.75, 0.55, 0.9)), (1.0, (1.0, 0.9, 1.0))], width, height)
    rng = np.random.RandomState(7)
    streak = smoothNoise(rng, width, 16)[:height, :]
    img = img * (0.85 + 0.15 * streak[..., None])
    return Image.fromarray(toBytes(img), "RGB")


def gold(width=256, height=64):
    img = verticalGradient([(0.0, (1.0, 0.95, 0.6)), (0.4, (1.0, 0.75, 0.2)), (0.55, (0.6, 0.3, 0.05)),
                            (1.0, (1.0, 0.85, 0.35))], width, height)
    x = np.arange(width) / float(width)
    sheen = 0.85 + 0.15 * np.cos(x * 6 * np.pi)
    return Image.fromarray(toBytes(img * sheen[None, :, None]), "RGB")


def plasma(width=256, height=128):
    yy, xx = np.mgrid[0:height, 0:width] / 32.0
    v = (np.sin(xx * 1.3) + np.sin(yy * 1.7 + xx * 0.6) + np.sin(np.sqrt((xx - 4) ** 2 + (yy - 2) ** 2) * 2.1)
         + np.sin(xx * 0.4 - yy * 1.1)) / 4.0
    # A warm palette: orchid, pink, orange, yellow, near white, and back.
    stops = np.array([0.0, 0.25, 0.5, 0.75, 1.0])
    palette = np.array([(0.85, 0.3, 0.9), (1.0, 0.35, 0.55), (1.0, 0.6, 0.2), (1.0, 0.9, 0.35),
                        (1.0, 1.0, 0.9)])
    k = 0.5 + 0.5 * np.sin(np.pi * v * 1.5)
    rgb = np.stack([np.interp(k, stops, palette[:, c]) for c in range(3)], axis=-1)
    return Image.fromarray(toBytes(rgb), "RGB")


def backStripes(size=64):
    """A 16-colour palettised pattern of diagonal stripes."""
    yy, xx = np.mgrid[0:size, 0:size]
    index = ((xx + yy) // 4) % 16
    img = Image.fromarray(index.astype(np.uint8), "P")
    palette = []
    for i in range(16):
        k = 0.5 + 0.5 * np.cos(i / 16.0 * 2 * np.pi)
        palette += [int(40 + 60 * k), int(50 + 80 * k), int(110 + 120 * k)]
    img.putpalette(palette + [0] * (768 - len(palette)))
    return img


def hullPlates(size=256):
    rng = np.random.RandomState(99)
    base = 0.72 + 0.1 * fractal(rng, size, 4, base=8)
    img = np.repeat(base[..., None], 3, axis=-1) * np.array([0.95, 0.97, 1.0])
    # Panel seams on a 32-pixel grid with staggered rows, and a few darker panels.
    for y in range(0, size, 32):
        img[y:y + 2, :] *= 0.45
        offset = 16 if (y // 32) % 2 else 0
        for x in range(offset, size + offset, 64):
            img[y:y + 32, x % size:(x % size) + 2] *= 0.45
            if rng.random_sample() < 0.3:
                x0 = (x + 2) % size
                img[y + 2:y + 32, x0:x0 + 62] *= 0.82
    for k in range(60):
        x, y = rng.randint(2, size - 2), rng.randint(2, size - 2)
        img[y:y + 2, x:x + 2] *= 0.5
    alpha = np.ones((size, size, 1))
    return Image.fromarray(toBytes(np.concatenate([img, alpha], -1)), "RGBA")


def wingStripes(width=128, height=128):
    x = np.arange(width)[None, :] / float(width)
    y = np.arange(height)[:, None] / float(height)
    red = (np.abs(((x + y * 0.5) % 0.5) - 0.25) < 0.06)
    img = np.ones((height, width, 3)) * np.array([0.85, 0.87, 0.9])
    img[np.broadcast_to(red, (height, width))] = np.array([0.85, 0.15, 0.1])
    return Image.fromarray(toBytes(img), "RGB")


def writeDds(img, path, compression, tmp):
    src = os.path.join(tmp, os.path.basename(path) + ".png")
    img.save(src)
    levels = int(np.log2(max(img.size))) + 1
    subprocess.run([CONVERT, src, "-define", "dds:compression=" + compression, "-define",
                    "dds:mipmaps=%d" % (levels - 1), path], check=True)


def writeAll(out, tmp):
    nebula().save(os.path.join(out, "nebula.jpg"), quality=88, optimize=True)
    starGlow().save(os.path.join(out, "star.tga"), compression="tga_rle")
    flame().save(os.path.join(out, "flame.tga"), compression="tga_rle")
    writeDds(chrome(), os.path.join(out, "chrome.dds"), "dxt1", tmp)
    writeDds(hullPlates(), os.path.join(out, "hull.dds"), "dxt5", tmp)
    gold().save(os.path.join(out, "gold.bmp"))
    backStripes().save(os.path.join(out, "stripes.bmp"))
    plasma().save(os.path.join(out, "plasma.png"), optimize=True)
    wingStripes().save(os.path.join(out, "wing.png"), optimize=True)
