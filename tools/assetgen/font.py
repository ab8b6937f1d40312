# An embedded block font: each glyph is a union of convex pieces (bars, slanted bands and ring
# sectors for the rounded corners) in a box of width w and height h, with stroke thickness t.
import math


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def ring(cx, cy, inner, outer, a0, a1, steps=4):
    pieces = []
    for i in range(steps):
        b0 = math.radians(a0 + (a1 - a0) * i / steps)
        b1 = math.radians(a0 + (a1 - a0) * (i + 1) / steps)
        pieces.append([(cx + inner * math.cos(b0), cy + inner * math.sin(b0)),
                       (cx + outer * math.cos(b0), cy + outer * math.sin(b0)),
                       (cx + outer * math.cos(b1), cy + outer * math.sin(b1)),
                       (cx + inner * math.cos(b1), cy + inner * math.sin(b1))])
    return pieces


def glyph(ch, w, h, t):
    """Returns (pieces, advance) for one character."""
    r = min(w, h) * 0.4
    ri = r - t
    if ch == " ":
        return [], w * 0.6
    if ch == "I":
        return [rect(0, 0, t, h)], t
    if ch == "Z":
        d = t * 1.35
        return [rect(0, h - t, w, h), rect(0, 0, w, t),
                [(w - d, h - t), (w, h - t), (d, t), (0, t)]], w
    if ch == "E":
        return [rect(0, 0, t, h), rect(0, h - t, w, h), rect(0, (h - t) / 2, w * 0.8, (h + t) / 2),
                rect(0, 0, w, t)], w
    if ch == "N":
        # A narrow box with thick stems leaves the diagonal no room: it shrinks to a sliver and the
        # stems' inner sides show through the gap, so such an N widens as the M does.
        w = max(w, t * 2.85)
        d = t * 1.5
        return [rect(0, 0, t, h), rect(w - t, 0, w, h), [(t, h), (t, h - d), (w - t, 0), (w - t, d)]], w
    if ch == "T":
        return [rect(0, h - t, w, h), rect((w - t) / 2, 0, (w + t) / 2, h - t)], w
    if ch == "U":
        return ([rect(0, r, t, h), rect(w - t, r, w, h), rect(r, 0, w - r, t)] +
                ring(r, r, ri, r, 180, 270) + ring(w - r, r, ri, r, 270, 360)), w
    if ch in "PR":
        y0 = h * 0.42
        rb = min(r, (h - y0) / 2)
        pieces = [rect(0, 0, t, h), rect(0, h - t, w - rb, h), rect(0, y0, w - rb, y0 + t),
                  rect(w - t, y0 + rb, w, h - rb)]
        pieces += ring(w - rb, h - rb, rb - t, rb, 0, 90) + ring(w - rb, y0 + rb, rb - t, rb, 270, 360)
        if ch == "R":
            d = t * 1.3
            x0 = w * 0.42
            pieces.append([(x0, y0), (x0 + d, y0), (w, 0), (w - d, 0)])
        return pieces, w
    if ch == "S":
        m0, m1 = (h - t) / 2, (h + t) / 2
        rs = min(r, (h + t) / 4)
        pieces = [rect(rs, h - t, w, h), rect(rs, m0, w - rs, m1), rect(0, 0, w - rs, t)]
        pieces += ring(rs, h - rs, rs - t, rs, 90, 180) + ring(rs, m0 + rs, rs - t, rs, 180, 270)
        pieces += ring(w - rs, m1 - rs, rs - t, rs, 0, 90) + ring(w - rs, rs, rs - t, rs, 270, 360)
        if h - rs > m0 + rs:
            pieces.append(rect(0, m0 + rs, t, h - rs))
        if m1 - rs > rs:
            pieces.append(rect(w - t, rs, w, m1 - rs))
        return pieces, w
    if ch == "M":
        w = w * 1.3
        d = t * 1.6
        mid = w / 2
        return [rect(0, 0, t, h), rect(w - t, 0, w, h),
                [(t, h), (t, h - d), (mid, h * 0.2), (mid, h * 0.2 + d)],
                [(mid, h * 0.2), (w - t, h - d), (w - t, h), (mid, h * 0.2 + d)]], w
    if ch == "D":
        return ([rect(0, 0, t, h), rect(0, h - t, w - r, h), rect(0, 0, w - r, t), rect(w - t, r, w, h - r)] +
                ring(w - r, h - r, ri, r, 0, 90) + ring(w - r, r, ri, r, 270, 360)), w
    if ch == "O":
        return ([rect(0, r, t, h - r), rect(w - t, r, w, h - r), rect(r, 0, w - r, t), rect(r, h - t, w - r, h)] +
                ring(r, r, ri, r, 180, 270) + ring(w - r, r, ri, r, 270, 360) +
                ring(w - r, h - r, ri, r, 0, 90) + ring(r, h - r, ri, r, 90, 180)), w
    raise ValueError("no glyph for %r" % ch)


def layout(text, w, h, t, spacing):
    """Convex pieces of a line of text, centred on the origin, and its width."""
    pieces, x = [], 0.0
    for i, ch in enumerate(text):
        glyphPieces, advance = glyph(ch, w, h, t)
        pieces += [[(px + x, py) for px, py in p] for p in glyphPieces]
        x += advance + (spacing if i + 1 < len(text) else 0)
    return [[(px - x / 2, py - h / 2) for px, py in p] for p in pieces], x
