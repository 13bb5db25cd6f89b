#!/usr/bin/env python3
"""Generates SiteDrive's textures, on-screen control images and sounds.

Run from anywhere:

    python3 tools/gen_assets.py            # writes into <repo>/assets
    python3 tools/gen_assets.py --out DIR  # writes into DIR/{textures,ui,sounds}

Only the Python 3 standard library is used (zlib/struct for PNG, wave for WAV).
Every asset draws from its own fixed random seed and nothing depends on the clock,
so running the script twice gives byte-identical files; the outputs are committed
and only need regenerating after a change here.

  assets/textures/*.png  128x128 or 256x256, tileable unless noted (marker, arrow)
  assets/ui/*.png        RGBA on-screen controls, clean shapes on transparency
  assets/sounds/*.wav    mono, 16-bit, 22050 Hz; loops (engine_hum, hydraulic,
                         music) are built periodic so they repeat without a click

Texture rows run top to bottom as in every PNG: "up" in a texture (the arrow, the
road's dashes) means towards the first row.
"""

import argparse
import math
import os
import random
import struct
import wave
import zlib

# ---------------------------------------------------------------------------
# PNG output


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(ft, row, prev, bpp):
    n = len(row)
    if ft == 0:
        return bytes(row)
    out = bytearray(n)
    if ft == 1:
        for i in range(n):
            out[i] = (row[i] - (row[i - bpp] if i >= bpp else 0)) & 255
    elif ft == 2:
        for i in range(n):
            out[i] = (row[i] - prev[i]) & 255
    elif ft == 3:
        for i in range(n):
            left = row[i - bpp] if i >= bpp else 0
            out[i] = (row[i] - ((left + prev[i]) >> 1)) & 255
    else:
        for i in range(n):
            left = row[i - bpp] if i >= bpp else 0
            upleft = prev[i - bpp] if i >= bpp else 0
            out[i] = (row[i] - _paeth(left, prev[i], upleft)) & 255
    return bytes(out)


def png_bytes(width, height, channels, pixels):
    """pixels: flat sequence of 0..255 ints, row-major, `channels` per pixel."""
    stride = width * channels
    raw = bytearray()
    prev = bytes(stride)
    for y in range(height):
        row = bytes(pixels[y * stride:(y + 1) * stride])
        # The usual heuristic: the filter whose output has the smallest sum of
        # signed magnitudes compresses best.
        best, best_score = None, None
        for ft in range(5):
            f = _filter_row(ft, row, prev, channels)
            score = sum(b if b < 128 else 256 - b for b in f)
            if best_score is None or score < best_score:
                best, best_score = (ft, f), score
        raw.append(best[0])
        raw += best[1]
        prev = row

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    color_type = {3: 2, 4: 6}[channels]
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Image:
    """Float image, 0..255 per channel, straight (not premultiplied) alpha."""

    def __init__(self, size, channels, fill=None):
        self.w = self.h = size
        self.c = channels
        fill = fill or (0,) * channels
        self.px = [list(fill) for _ in range(size * size)]

    def over(self, i, color, a):
        """Composites `color` with coverage `a` over pixel i."""
        if a <= 0:
            return
        p = self.px[i]
        if self.c == 3:
            for k in range(3):
                p[k] = p[k] * (1 - a) + color[k] * a
            return
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        for k in range(3):
            p[k] = (color[k] * a + p[k] * da * (1 - a)) / oa
        p[3] = oa * 255.0

    def save(self, path):
        flat = []
        for p in self.px:
            for v in p:
                flat.append(0 if v < 0 else 255 if v > 255 else int(v + 0.5))
        with open(path, "wb") as f:
            f.write(png_bytes(self.w, self.h, self.c, flat))


# ---------------------------------------------------------------------------
# Tileable noise


def value_noise(rng, size, px, py=None):
    """Smooth noise in 0..1 with px x py lattice cells across the image; wraps."""
    py = py or px
    lat = [rng.random() for _ in range(px * py)]
    xs = []
    for x in range(size):
        fx = x * px / size
        ix = int(fx)
        t = fx - ix
        xs.append((ix % px, (ix + 1) % px, t * t * (3 - 2 * t)))
    out = [0.0] * (size * size)
    for y in range(size):
        fy = y * py / size
        iy = int(fy)
        ty = fy - iy
        ty = ty * ty * (3 - 2 * ty)
        r0 = (iy % py) * px
        r1 = ((iy + 1) % py) * px
        base = y * size
        for x, (x0, x1, tx) in enumerate(xs):
            a = lat[r0 + x0]
            b = lat[r0 + x1]
            c = lat[r1 + x0]
            d = lat[r1 + x1]
            top = a + (b - a) * tx
            out[base + x] = top + (c + (d - c) * tx - top) * ty
    return out


def normalize(values):
    lo, hi = min(values), max(values)
    span = (hi - lo) or 1.0
    return [(v - lo) / span for v in values]


def fbm(rng, size, base, octaves, gain=0.5, aspect=1):
    """Sum of octaves of value noise, normalised to 0..1; `aspect` stretches along x."""
    total = [0.0] * (size * size)
    amp = 1.0
    period = base
    for _ in range(octaves):
        px = min(size, max(1, period // aspect))
        py = min(size, period)
        n = value_noise(rng, size, px, py)
        for i in range(len(total)):
            total[i] += n[i] * amp
        amp *= gain
        period *= 2
    return normalize(total)


def worley(rng, size, cells):
    """Cellular noise on a cells x cells jittered grid; wraps.

    Returns (f1, f2, cell id) per pixel, distances in pixels."""
    cs = size / cells
    jitter = [(0.15 + 0.7 * rng.random(), 0.15 + 0.7 * rng.random()) for _ in range(cells * cells)]
    f1s, f2s, ids = [], [], []
    for y in range(size):
        cy = int(y / cs)
        for x in range(size):
            cx = int(x / cs)
            f1 = f2 = 1e9
            best = 0
            for dj in (-1, 0, 1):
                j = cy + dj
                jw = j % cells
                for di in (-1, 0, 1):
                    i = cx + di
                    iw = i % cells
                    jx, jy = jitter[jw * cells + iw]
                    dx = (i + jx) * cs - (x + 0.5)
                    dy = (j + jy) * cs - (y + 0.5)
                    d = math.sqrt(dx * dx + dy * dy)
                    if d < f1:
                        f2, f1, best = f1, d, jw * cells + iw
                    elif d < f2:
                        f2 = d
            f1s.append(f1)
            f2s.append(f2)
            ids.append(best)
    return f1s, f2s, ids


def mix(a, b, t):
    return [a[k] + (b[k] - a[k]) * t for k in range(len(a))]


def scale(c, s):
    return [v * s for v in c]


def smoothstep(e0, e1, x):
    t = (x - e0) / (e1 - e0)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


def coverage(d):
    """Anti-aliased coverage of a pixel whose centre is at signed distance d."""
    return 0.0 if d >= 0.5 else 1.0 if d <= -0.5 else 0.5 - d


# ---------------------------------------------------------------------------
# Textures


def speckle(img, rng, count, colors, max_r=1.5):
    """Small round pebbles/grains, wrapped across the edges."""
    s = img.w
    for _ in range(count):
        cx, cy = rng.random() * s, rng.random() * s
        r = 0.6 + rng.random() * (max_r - 0.6)
        col = colors[rng.randrange(len(colors))]
        strength = 0.4 + 0.5 * rng.random()
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r
                a = coverage(d) * strength
                if a > 0:
                    img.over((y % s) * s + (x % s), col, a)


def tex_ground(rng):
    s = 128
    img = Image(s, 3)
    low = fbm(rng, s, 4, 5)
    fine = value_noise(rng, s, 64)
    dark, light = (118, 95, 68), (181, 154, 114)
    for i, p in enumerate(img.px):
        c = mix(dark, light, low[i])
        p[:] = scale(c, 0.92 + 0.14 * fine[i])
    speckle(img, rng, 260, [(92, 74, 55), (200, 178, 140), (140, 120, 95)])
    return img


def tex_grass(rng):
    s = 128
    img = Image(s, 3)
    patches = fbm(rng, s, 4, 4)
    blades = fbm(rng, s, 32, 2, aspect=4)   # streaks stretched vertically
    fine = value_noise(rng, s, 128)
    dry = fbm(rng, s, 2, 3)
    deep, lush, straw = (46, 84, 30), (98, 146, 52), (150, 150, 70)
    for i, p in enumerate(img.px):
        c = mix(deep, lush, 0.35 * patches[i] + 0.65 * blades[i])
        c = mix(c, straw, 0.35 * smoothstep(0.62, 0.9, dry[i]))
        p[:] = scale(c, 0.88 + 0.2 * fine[i])
    return img


def tex_gravel(rng):
    s = 128
    img = Image(s, 3)
    f1, f2, ids = worley(rng, s, 11)
    fine = value_noise(rng, s, 128)
    palette = [(128, 124, 118), (150, 144, 134), (104, 100, 96), (164, 156, 142),
               (118, 108, 96), (140, 136, 130)]
    tones = [palette[rng.randrange(len(palette))] for _ in range(11 * 11)]
    shade = [0.85 + 0.3 * rng.random() for _ in range(11 * 11)]
    gap = (58, 52, 46)
    for i, p in enumerate(img.px):
        edge = f2[i] - f1[i]  # small near the border between two stones
        stone = scale(tones[ids[i]], shade[ids[i]] * (1.08 - 0.012 * f1[i]))
        c = mix(gap, stone, smoothstep(0.8, 2.6, edge))
        p[:] = scale(c, 0.9 + 0.18 * fine[i])
    return img


def tex_sand(rng):
    s = 128
    img = Image(s, 3)
    low = fbm(rng, s, 4, 4)
    warp = fbm(rng, s, 2, 2)
    fine = value_noise(rng, s, 128)
    dark, light = (192, 166, 116), (226, 204, 154)
    for i, p in enumerate(img.px):
        y = i // s
        ripple = math.sin(2 * math.pi * (y * 5 / s + 0.8 * warp[i]))
        c = mix(dark, light, 0.6 * low[i] + 0.4 * (0.5 + 0.5 * ripple))
        p[:] = scale(c, 0.94 + 0.1 * fine[i])
    speckle(img, rng, 90, [(160, 140, 100), (240, 226, 190)], 1.0)
    return img


def tex_soil(rng):
    s = 128
    img = Image(s, 3)
    f1, f2, ids = worley(rng, s, 9)
    low = fbm(rng, s, 4, 4)
    fine = value_noise(rng, s, 64)
    tone = [0.8 + 0.35 * rng.random() for _ in range(81)]
    dark, light = (52, 37, 26), (100, 73, 48)
    cs = s / 9
    for i, p in enumerate(img.px):
        # lumps: lighter in their middle, fading into the dark between them
        lump = 1 - smoothstep(0.2 * cs, 0.75 * cs, f1[i])
        c = mix(dark, light, 0.7 * low[i] + 0.3 * lump)
        p[:] = scale(c, (0.92 + 0.16 * (tone[ids[i]] - 0.8)) * (0.88 + 0.24 * fine[i]))
    speckle(img, rng, 120, [(40, 28, 20), (120, 96, 70)], 1.2)
    return img


def tex_cement(rng):
    s = 128
    img = Image(s, 3)
    low = fbm(rng, s, 4, 3)
    powder = value_noise(rng, s, 128)
    grain = value_noise(rng, s, 64)
    for i, p in enumerate(img.px):
        v = 172 + 26 * low[i] + 14 * (powder[i] - 0.5) + 8 * (grain[i] - 0.5)
        p[:] = [v, v, v * 0.985]
    return img


def tex_bricks(rng):
    s = 256
    img = Image(s, 3)
    rows, per_row, mortar = 8, 4, 3
    bh, bw = s // rows, s // per_row
    grain = fbm(rng, s, 16, 3)
    fine = value_noise(rng, s, 256)
    reds = [(150, 62, 44), (166, 74, 50), (136, 56, 42), (172, 88, 60), (122, 50, 38)]
    colors = {}
    for r in range(rows):
        for b in range(per_row):
            colors[(r, b)] = scale(reds[rng.randrange(len(reds))], 0.9 + 0.2 * rng.random())
    mortar_col = (186, 180, 168)
    for y in range(s):
        r = y // bh
        off = (bw // 2) * (r % 2)  # running bond; an even row count keeps it tileable
        ly = y % bh
        for x in range(s):
            xs = (x + off) % s
            b = xs // bw
            lx = xs % bw
            # distance to the mortar joint (joints on the low edges of each brick)
            d = min(lx, ly, bw - lx + mortar - 1, bh - ly + mortar - 1) - mortar + 0.5
            i = y * s + x
            brick = scale(colors[(r, b)], 0.85 + 0.25 * grain[i])
            edge = 0.88 + 0.12 * smoothstep(0, 4, d)  # worn, darker edges
            c = mix(mortar_col, scale(brick, edge), smoothstep(-0.5, 0.8, d))
            img.px[i] = scale(c, 0.92 + 0.14 * fine[i])
    return img


def tex_road(rng):
    s = 256
    img = Image(s, 3)
    low = fbm(rng, s, 4, 4)
    fine = value_noise(rng, s, 256)
    wear = fbm(rng, s, 16, 3)
    for i, p in enumerate(img.px):
        v = 60 + 20 * low[i] + 16 * (fine[i] - 0.5)
        p[:] = [v, v, v * 1.03]
    speckle(img, rng, 500, [(96, 96, 98), (40, 40, 42), (120, 118, 112)], 1.0)
    # Dashed centre line running along V: one dash and one gap per tile.
    half_w, dash = 6, 128
    for y in range(s):
        for x in range(s):
            dx = abs(x + 0.5 - s / 2) - half_w
            ly = (y + dash // 2) % s  # dash centred in the tile
            dy = max(-(ly + 0.5), (ly + 0.5) - dash) if ly < dash else 1e9
            a = coverage(max(dx, dy))
            if a > 0:
                i = y * s + x
                paint = 0.82 + 0.18 * wear[i]
                img.over(i, (236 * paint, 232 * paint, 218 * paint), a * (0.75 + 0.25 * wear[i]))
    return img


def tex_concrete(rng):
    s = 128
    img = Image(s, 3)
    low = fbm(rng, s, 2, 5)
    fine = value_noise(rng, s, 128)
    for i, p in enumerate(img.px):
        v = 150 + 34 * low[i] + 10 * (fine[i] - 0.5)
        p[:] = [v, v * 0.995, v * 0.97]
    speckle(img, rng, 160, [(110, 108, 104), (128, 126, 120)], 0.9)
    # Slab joints on the tile edge: a repeated tile reads as cast slabs.
    for y in range(s):
        for x in range(s):
            d = min(x, y, s - 1 - x, s - 1 - y)
            if d < 2:
                img.over(y * s + x, (92, 90, 86), 0.6 if d == 0 else 0.25)
    return img


def tex_stripes(rng):
    s = 128
    img = Image(s, 3)
    period = 64  # (x + y) mod 64 repeats within the tile, so 45-degree stripes tile
    wear = fbm(rng, s, 8, 3)
    yellow, black = (246, 196, 24), (28, 26, 24)
    for y in range(s):
        for x in range(s):
            t = ((x + y + 1) % period)
            # distance (along the diagonal axis, in pixels) to the nearest stripe edge
            d = min(t, abs(t - period / 2), period - t) / math.sqrt(2)
            a = smoothstep(-0.7, 0.7, d - 0.0)
            inside = t < period / 2
            base = yellow if inside else black
            other = black if inside else yellow
            i = y * s + x
            c = mix(other, base, 0.5 + 0.5 * a)
            img.px[i] = scale(c, 0.9 + 0.12 * wear[i])
    return img


def tex_marker(rng):
    s = 128
    img = Image(s, 4, (255, 220, 40, 0))
    c = s / 2
    glow = (255, 214, 40)
    for y in range(s):
        for x in range(s):
            r = math.hypot(x + 0.5 - c, y + 0.5 - c)
            i = y * s + x
            img.over(i, glow, 0.22 * coverage(r - 44))            # soft fill
            img.over(i, glow, coverage(abs(r - 53) - 8))          # outer ring
            img.over(i, (255, 246, 200), coverage(abs(r - 53) - 2.5))  # bright core line
            img.over(i, glow, coverage(abs(r - 30) - 3))          # inner ring
            img.over(i, (255, 240, 170), coverage(r - 11))        # centre dot
    return img


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return math.hypot(px - ax - vx * t, py - ay - vy * t)


def chevron_dist(px, py, tip, left, right):
    return min(seg_dist(px, py, left[0], left[1], tip[0], tip[1]),
               seg_dist(px, py, tip[0], tip[1], right[0], right[1]))


def tex_arrow(rng):
    s = 128
    img = Image(s, 4, (40, 40, 40, 0))
    tip, left, right = (64, 30), (22, 76), (106, 76)
    tip2, left2, right2 = (64, 66), (30, 103), (98, 103)
    for y in range(s):
        for x in range(s):
            px, py = x + 0.5, y + 0.5
            d = min(chevron_dist(px, py, tip, left, right) - 11,
                    chevron_dist(px, py, tip2, left2, right2) - 8)
            i = y * s + x
            img.over(i, (30, 30, 30), 0.8 * coverage(d - 3))   # outline for contrast
            img.over(i, (255, 226, 50), coverage(d))
    return img


def tex_belt(rng):
    s = 128
    img = Image(s, 3)
    fine = value_noise(rng, s, 64)
    wear = fbm(rng, s, 8, 3)
    pitch = 16  # ribs every 16 rows, so 8 per tile along V
    for y in range(s):
        ly = y % pitch
        # a raised rib: lit top face, shadowed lower edge, flat belt between ribs
        if ly < 2:
            k = 1.45
        elif ly < 5:
            k = 1.2
        elif ly < 7:
            k = 0.55
        else:
            k = 0.85
        for x in range(s):
            i = y * s + x
            v = 46 * k * (0.9 + 0.2 * fine[i]) * (0.92 + 0.16 * wear[i])
            img.px[i] = [v, v, v * 1.05]
    return img


def tex_water(rng):
    s = 128
    img = Image(s, 3)
    warp = fbm(rng, s, 4, 3)
    low = fbm(rng, s, 2, 3)
    deep, light = (22, 70, 122), (62, 132, 190)
    for y in range(s):
        for x in range(s):
            i = y * s + x
            u, v = x / s, y / s
            w = (math.sin(2 * math.pi * (3 * u + 2 * v + 1.2 * warp[i])) +
                 0.6 * math.sin(2 * math.pi * (-2 * u + 5 * v + 0.8 * warp[i])))
            t = 0.5 + 0.3 * w
            c = mix(deep, light, 0.7 * t + 0.3 * low[i])
            crest = smoothstep(1.15, 1.5, w)
            img.px[i] = mix(c, (200, 228, 245), 0.6 * crest)
    return img


def tex_metal(rng):
    s = 128
    img = Image(s, 3)
    low = fbm(rng, s, 4, 4)
    fine = value_noise(rng, s, 128)
    paint = (232, 178, 22)
    for i, p in enumerate(img.px):
        p[:] = scale(paint, 0.94 + 0.06 * low[i] + 0.05 * (fine[i] - 0.5))
    speckle(img, rng, 14, [(150, 118, 30), (246, 206, 90)], 0.9)
    return img


def tex_rubber(rng):
    s = 128
    img = Image(s, 3)
    fine = value_noise(rng, s, 64)
    pitch = 32  # tread blocks repeat 4 times along V
    for y in range(s):
        for x in range(s):
            i = y * s + x
            u = abs(x + 0.5 - s / 2)
            t = (y + 0.5 + 0.55 * u) % pitch  # chevron grooves
            groove = coverage(abs(t - pitch / 2) - 3.5) if u > 6 else 0.0
            centre = coverage(abs(u - 0.0) - 4.0)
            v = 34 * (0.85 + 0.3 * fine[i])
            v = v * (1 - 0.6 * max(groove, centre))
            img.px[i] = [v, v, v * 1.06]
    return img


def tex_glass(rng):
    s = 128
    img = Image(s, 4)
    low = fbm(rng, s, 2, 3)
    for y in range(s):
        for x in range(s):
            i = y * s + x
            t = (x + y) % s
            streak = max(coverage(abs(t - 40) - 9), 0.6 * coverage(abs(t - 64) - 3))
            base = mix((150, 190, 214), (196, 222, 236), low[i])
            c = mix(base, (245, 250, 255), 0.7 * streak)
            img.px[i] = c + [120 + 70 * streak]
    return img


def tex_wood(rng):
    s = 128
    img = Image(s, 3)
    planks = 4
    pw = s // planks
    warp = fbm(rng, s, 4, 3, aspect=4)
    fine = value_noise(rng, s, 128, 32)
    tone = [0.85 + 0.3 * rng.random() for _ in range(planks)]
    phase = [rng.random() * 10 for _ in range(planks)]
    dark, light = (112, 74, 40), (170, 122, 74)
    for y in range(s):
        for x in range(s):
            i = y * s + x
            p = x // pw
            lx = x % pw
            g = math.sin(2 * math.pi * (lx / pw * 3 + phase[p] + 1.6 * warp[i]))
            c = mix(dark, light, 0.5 + 0.35 * g + 0.15 * (fine[i] - 0.5))
            c = scale(c, tone[p])
            seam = coverage(min(lx, pw - 1 - lx) - 0.5)
            img.px[i] = mix(c, (60, 38, 22), 0.8 * seam)
    return img


def tex_rock(rng):
    s = 128
    img = Image(s, 3)
    low = fbm(rng, s, 2, 6, 0.55)
    ridge_src = fbm(rng, s, 4, 3)
    fine = value_noise(rng, s, 128)
    dark, light = (98, 94, 90), (166, 158, 146)
    for i, p in enumerate(img.px):
        ridge = 1 - abs(2 * ridge_src[i] - 1)
        crack = smoothstep(0.955, 0.99, ridge)
        c = mix(dark, light, low[i])
        c = scale(c, 0.9 + 0.2 * fine[i])
        p[:] = mix(c, (54, 50, 48), 0.75 * crack)
    return img


TEXTURES = [
    ("ground", tex_ground), ("grass", tex_grass), ("gravel", tex_gravel), ("sand", tex_sand),
    ("soil", tex_soil), ("cement", tex_cement), ("bricks", tex_bricks), ("road", tex_road),
    ("concrete", tex_concrete), ("stripes", tex_stripes), ("marker", tex_marker),
    ("arrow", tex_arrow), ("belt", tex_belt), ("water", tex_water), ("metal", tex_metal),
    ("rubber", tex_rubber), ("glass", tex_glass), ("wood", tex_wood), ("rock", tex_rock),
]

# ---------------------------------------------------------------------------
# On-screen controls (RGBA)

OUTLINE = (24, 24, 28)
LIGHT = (236, 238, 240)


def rounded_box_dist(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def ui_steering_wheel(rng):
    s = 256
    img = Image(s, 4, (60, 60, 66, 0))
    c = s / 2
    spokes = [(c - 100, c), (c + 100, c), (c, c + 100)]  # left, right, down
    for y in range(s):
        for x in range(s):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - c, py - c)
            rim = abs(r - 108) - 14
            spoke = min(seg_dist(px, py, c, c, sx, sy) - 9 for sx, sy in spokes)
            hub = r - 30
            shape = min(rim, spoke, hub)
            i = y * s + x
            img.over(i, OUTLINE, 0.85 * coverage(shape - 3))
            shade = 0.75 + 0.25 * (1 - (py / s))  # lit from above
            img.over(i, scale((112, 115, 124), shade), coverage(shape))
            img.over(i, scale((150, 153, 164), shade), 0.8 * coverage(abs(r - 112) - 4))  # rim highlight
            img.over(i, (210, 212, 218), coverage(r - 14))                        # hub badge
            # top-centre mark so the wheel's turn is visible
            mark = rounded_box_dist(px, py, c, c - 108, 7, 13, 3)
            img.over(i, (236, 72, 48), coverage(mark))
    return img


def pedal(size_w, size_h, accent):
    s = 128
    img = Image(s, 4, (80, 80, 84, 0))
    c = s / 2
    hw, hh = size_w / 2, size_h / 2
    for y in range(s):
        for x in range(s):
            px, py = x + 0.5, y + 0.5
            d = rounded_box_dist(px, py, c, c, hw, hh, 12)
            i = y * s + x
            img.over(i, OUTLINE, 0.85 * coverage(d - 3))
            img.over(i, accent, coverage(d))
            inner = rounded_box_dist(px, py, c, c, hw - 7, hh - 7, 7)
            img.over(i, (150, 152, 158), coverage(inner))
            # grip ribs across the pad
            ly = (py - (c - hh + 14)) % 12
            if inner < -2 and abs(py - c) < hh - 12:
                img.over(i, (92, 94, 100), coverage(abs(ly - 6) - 2))
    return img


def ui_pedal_gas(rng):
    return pedal(58, 116, (70, 170, 80))


def ui_pedal_brake(rng):
    return pedal(100, 84, (200, 60, 50))


def arrow_image(direction):
    s = 128
    img = Image(s, 4, (240, 240, 240, 0))
    c = s / 2
    # a solid triangle head and a short shaft, pointing right; mirrored for left
    head = [(c + 44, c), (c - 4, c - 40), (c - 4, c + 40)]
    for y in range(s):
        for x in range(s):
            px, py = x + 0.5, y + 0.5
            if direction < 0:
                px = s - px
            dh = triangle_dist(px, py, head)
            shaft = rounded_box_dist(px, py, c - 22, c, 22, 14, 4)
            d = min(dh, shaft)
            i = y * s + x
            img.over(i, OUTLINE, 0.8 * coverage(d - 4))
            img.over(i, LIGHT, coverage(d))
    return img


def triangle_dist(px, py, pts):
    d = min(seg_dist(px, py, *pts[k], *pts[(k + 1) % 3]) for k in range(3))
    # sign by edge tests (counter-clockwise or clockwise both work)
    signs = []
    for k in range(3):
        ax, ay = pts[k]
        bx, by = pts[(k + 1) % 3]
        signs.append((bx - ax) * (py - ay) - (by - ay) * (px - ax) > 0)
    inside = all(signs) or not any(signs)
    return -d if inside else d


def ui_arrow_left(rng):
    return arrow_image(-1)


def ui_arrow_right(rng):
    return arrow_image(1)


def ui_button_round(rng):
    s = 128
    img = Image(s, 4, (230, 230, 230, 0))
    c = s / 2
    for y in range(s):
        for x in range(s):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - c, py - c)
            i = y * s + x
            img.over(i, OUTLINE, 0.8 * coverage(r - 60))
            img.over(i, (150, 154, 162), coverage(r - 57))
            face = mix((250, 250, 252), (196, 200, 208), smoothstep(c - 50, c + 50, py))
            img.over(i, face, coverage(r - 50))
            img.over(i, (255, 255, 255), 0.35 * coverage(math.hypot(px - c, py - c + 22) - 20))
    return img


UI = [
    ("steering_wheel", ui_steering_wheel), ("pedal_gas", ui_pedal_gas),
    ("pedal_brake", ui_pedal_brake), ("arrow_left", ui_arrow_left),
    ("arrow_right", ui_arrow_right), ("button_round", ui_button_round),
]

# ---------------------------------------------------------------------------
# Sounds

RATE = 22050
TAU = 2 * math.pi


def write_wav(path, samples, peak=0.8):
    """Normalises to `peak` of full scale and writes mono 16-bit PCM."""
    top = max(abs(v) for v in samples) or 1.0
    k = peak * 32767 / top
    ints = [max(-32767, min(32767, int(round(v * k)))) for v in samples]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(ints), *ints))


def circular_lowpass(x, alpha):
    """One-pole low-pass run around the buffer twice, so the result wraps seamlessly."""
    y = 0.0
    n = len(x)
    out = [0.0] * n
    for rep in range(2):
        for i in range(n):
            y += alpha * (x[i] - y)
            if rep:
                out[i] = y
    return out


def lp_alpha(cutoff):
    return 1 - math.exp(-TAU * cutoff / RATE)


def band_noise(rng, n, lo, hi, circular=True):
    white = [rng.uniform(-1, 1) for _ in range(n)]
    if circular:
        a = circular_lowpass(white, lp_alpha(hi))
        b = circular_lowpass(white, lp_alpha(lo))
    else:
        a, b = lowpass(white, lp_alpha(hi)), lowpass(white, lp_alpha(lo))
    return [a[i] - b[i] for i in range(n)]


def lowpass(x, alpha):
    y = 0.0
    out = []
    for v in x:
        y += alpha * (v - y)
        out.append(y)
    return out


def fade_edges(x, fade_in, fade_out):
    n = len(x)
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(fi, n)):
        x[i] *= i / fi
    for i in range(min(fo, n)):
        x[n - 1 - i] *= i / fo
    return x


def snd_engine_hum(rng):
    # Every component repeats a whole number of times in 2 s, so the loop is seamless.
    seconds = 2.0
    n = int(seconds * RATE)
    f0 = 45.0  # firing frequency of a big diesel at idle: 90 cycles per loop
    harmonics = [(k, (1.0 / k ** 0.85) * (1.4 if k in (2, 3) else 1.0), rng.random() * TAU)
                 for k in range(1, 15)]
    sub_phase = rng.random() * TAU
    clatter = band_noise(rng, n, 250, 1200)
    rumble = band_noise(rng, n, 30, 240)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        w = TAU * f0 * t
        s = 0.0
        for k, a, ph in harmonics:
            s += a * math.sin(k * w + ph)
        s += 0.35 * math.sin(0.5 * w + sub_phase)       # uneven cylinders: half order
        pulse = (0.5 + 0.5 * math.cos(w)) ** 4          # a combustion knock per firing
        wobble = 1 + 0.05 * math.sin(TAU * 0.5 * t)     # one slow swell per loop
        out[i] = wobble * (0.55 * s + 1.2 * clatter[i] * (0.3 + pulse) + 1.6 * rumble[i])
    # muffled by the engine bay; run around the loop so the seam stays smooth
    return circular_lowpass(out, lp_alpha(1400))


def snd_hydraulic(rng):
    seconds = 1.5
    n = int(seconds * RATE)
    f = 320.0       # 480 cycles per loop
    fv, dev = 4.0, 3.0  # vibrato: 6 cycles per loop
    pump = 12.0     # pump pulsing: 18 cycles per loop
    hiss = band_noise(rng, n, 1500, 5000)
    growl = band_noise(rng, n, 60, 400)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        ph = TAU * f * t + (dev / fv) * math.sin(TAU * fv * t)
        whine = math.sin(ph) + 0.45 * math.sin(2 * ph + 0.7) + 0.2 * math.sin(3 * ph + 1.9)
        puls = 0.8 + 0.2 * math.sin(TAU * pump * t)
        out[i] = puls * (0.5 * whine + 0.9 * growl[i]) + 0.45 * hiss[i]
    return out


def snd_gravel(rng):
    seconds = 2.0
    n = int(seconds * RATE)
    out = [0.0] * n

    def density(t):  # the load starts to slide, pours, then trickles out
        return smoothstep(0.0, 0.25, t) * (1 - smoothstep(1.2, 1.95, t))

    grains = 0
    while grains < 2600:
        t = rng.random() * seconds
        if rng.random() > density(t):
            continue
        grains += 1
        start = int(t * RATE)
        length = int(RATE * (0.002 + 0.012 * rng.random()))
        amp = 0.2 + rng.random() ** 3 * 1.2
        alpha = lp_alpha(800 + 5000 * rng.random())
        tau = length / 3.0
        y = 0.0
        for j in range(length):
            if start + j >= n:
                break
            y += alpha * (rng.uniform(-1, 1) - y)
            out[start + j] += amp * y * math.exp(-j / tau)
    rumble = band_noise(rng, n, 40, 300, circular=False)
    for i in range(n):
        out[i] += 2.5 * rumble[i] * density(i / RATE)
    return fade_edges(out, 0.01, 0.05)


def snd_click(rng):
    n = int(0.06 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        tick = math.sin(TAU * 2200 * t) * math.exp(-t / 0.005)
        body = 0.6 * math.sin(TAU * 900 * t) * math.exp(-t / 0.012)
        snap = rng.uniform(-1, 1) * math.exp(-t / 0.0012)
        out.append(tick + body + 0.7 * snap)
    return fade_edges(out, 0.0005, 0.01)


def snd_horn(rng):
    n = int(0.5 * RATE)
    tones = [(311.0, 1.0), (392.0, 0.8)]  # a major third: the classic two-tone truck horn
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for f, a in tones:
            for k in range(1, 11):
                s += a * math.sin(TAU * f * k * t + 0.3 * k) / k
        env = smoothstep(0, 0.02, t) * (1 - smoothstep(0.42, 0.5, t))
        out.append(math.tanh(1.6 * s) * env)
    return out


def note_freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def bell(out, start, midi, length, amp, decay, loop=False):
    """Adds a struck, bell-like note; with loop=True the tail wraps around the buffer."""
    f = note_freq(midi)
    n = len(out)
    s0 = int(start * RATE)
    for j in range(int(length * RATE)):
        t = j / RATE
        env = min(1.0, t / 0.004) * math.exp(-t / decay)
        v = (math.sin(TAU * f * t) + 0.25 * math.sin(TAU * 2 * f * t) * math.exp(-t / (decay * 0.4)) +
             0.12 * math.sin(TAU * 2.76 * f * t) * math.exp(-t / (decay * 0.2)))
        v *= env * amp * (1 - smoothstep(length - 0.03, length, t))
        k = s0 + j
        if loop:
            out[k % n] += v
        elif k < n:
            out[k] += v


def snd_success(rng):
    out = [0.0] * int(1.5 * RATE)
    for k, m in enumerate([72, 76, 79, 84]):  # C E G C, rising
        bell(out, k * 0.11, m, 1.5 - k * 0.11, 1.0, 0.45)
    for m in (72, 76, 79):
        bell(out, 0.44, m, 1.06, 0.35, 0.5)
    return fade_edges(out, 0.001, 0.08)


def snd_fail(rng):
    out = [0.0] * int(1.0 * RATE)
    notes = [(0.0, 67, 0.2), (0.2, 63, 0.2), (0.4, 60, 0.6)]  # G, E flat, C: falling minor
    for start, m, length in notes:
        f = note_freq(m)
        s0 = int(start * RATE)
        ph = 0.0
        for j in range(int(length * RATE)):
            t = j / RATE
            droop = 1 - 0.06 * smoothstep(0.1, length, t) if m == 60 else 1.0
            ph += TAU * f * droop / RATE
            v = sum(math.sin(k * ph) / k for k in (1, 3, 5, 7))  # hollow, square-ish
            env = smoothstep(0, 0.01, t) * (1 - smoothstep(length - 0.05, length, t))
            if s0 + j < len(out):
                out[s0 + j] += 0.6 * v * env
    return fade_edges(out, 0.001, 0.05)


def snd_music(rng):
    # 120 bpm, 6 bars of 4/4 = 12 s. Notes are mixed into the buffer modulo its
    # length, so tails of the last bar sound over the first one: a seamless loop.
    beat = 0.5
    n = int(24 * beat * RATE)
    out = [0.0] * n
    chords = [(60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62), (53, 57, 60), (55, 59, 62)]
    roots = [48, 45, 41, 43, 41, 43]
    for bar, chord in enumerate(chords):
        start = bar * 4 * beat
        # soft pad, two slightly detuned voices per note
        for m in chord:
            f = note_freq(m)
            length = 4 * beat + 0.35
            s0 = int(start * RATE)
            for j in range(int(length * RATE)):
                t = j / RATE
                env = smoothstep(0, 0.12, t) * (1 - smoothstep(4 * beat - 0.05, length, t))
                v = 0.0
                for det in (0.9985, 1.0015):
                    p = TAU * f * det * t
                    v += math.sin(p) + 0.3 * math.sin(2 * p) + 0.12 * math.sin(3 * p)
                out[(s0 + j) % n] += 0.1 * env * v
        # plucked bass on beats 1 and 3, a pickup on the "and" of 4
        for b, m in ((0, roots[bar]), (2, roots[bar]), (3.5, roots[bar] + 7)):
            bell(out, start + b * beat, m, 0.45, 0.55, 0.22, loop=True)
    melody = [  # (beat, midi, length in beats) over C major pentatonic
        (0, 76, 1), (1, 79, 0.5), (1.5, 76, 0.5), (2, 74, 1), (3, 72, 1),
        (4, 72, 1), (5, 76, 1), (6, 74, 1.5), (7.5, 72, 0.5),
        (8, 69, 1), (9, 72, 0.5), (9.5, 74, 0.5), (10, 76, 2),
        (12, 74, 1), (13, 79, 1), (14, 76, 1), (15, 74, 1),
        (16, 72, 1), (17, 74, 0.5), (17.5, 76, 0.5), (18, 81, 1), (19, 79, 1),
        (20, 76, 1), (21, 74, 1), (22, 71, 1), (23, 74, 1),
    ]
    for b, m, length in melody:
        bell(out, b * beat, m, length * beat + 0.3, 0.32, 0.35, loop=True)
    # a quiet shaker on the off-beats keeps it moving
    for b in range(24):
        s0 = int((b + 0.5) * beat * RATE)
        y = 0.0
        for j in range(int(0.05 * RATE)):
            y += 0.6 * (rng.uniform(-1, 1) - y)
            out[(s0 + j) % n] += 0.06 * (rng.uniform(-1, 1) - y) * math.exp(-j / (0.012 * RATE))
    return out


SOUNDS = [
    ("engine_hum", snd_engine_hum, 0.8), ("hydraulic", snd_hydraulic, 0.7),
    ("gravel", snd_gravel, 0.8), ("click", snd_click, 0.7), ("music", snd_music, 0.7),
    ("horn", snd_horn, 0.8), ("success", snd_success, 0.75), ("fail", snd_fail, 0.75),
]

# ---------------------------------------------------------------------------


def seed_of(name):
    """A fixed seed per asset, so editing one asset leaves the others unchanged."""
    return zlib.crc32(name.encode("utf-8"))


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Generate SiteDrive textures, UI images and sounds.")
    parser.add_argument("--out", default=os.path.join(repo, "assets"), help="assets folder to write")
    parser.add_argument("--only", help="comma-separated asset names to regenerate")
    args = parser.parse_args()
    only = set(args.only.split(",")) if args.only else None

    jobs = ([("textures", name, fn, ".png", None) for name, fn in TEXTURES] +
            [("ui", name, fn, ".png", None) for name, fn in UI] +
            [("sounds", name, fn, ".wav", peak) for name, fn, peak in SOUNDS])
    for folder, name, fn, ext, peak in jobs:
        if only and name not in only:
            continue
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)
        path = os.path.join(args.out, folder, name + ext)
        rng = random.Random(seed_of(folder + "/" + name))
        result = fn(rng)
        if ext == ".png":
            result.save(path)
        else:
            write_wav(path, result, peak)
        print("%-32s %8d bytes" % (os.path.relpath(path, args.out), os.path.getsize(path)))


if __name__ == "__main__":
    main()
