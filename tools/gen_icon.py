#!/usr/bin/env python3
"""Draws SiteDrive's application icon (packaging/sitedrive.png, 256x256 RGBA):
a yellow dump truck on a sky-blue rounded square. Standard library only;
deterministic, so the committed file only changes when this script does.

    python3 tools/gen_icon.py [--out FILE]
"""

import argparse
import os

from gen_assets import coverage, png_bytes, rounded_box_dist

SIZE = 256


def circle_dist(px, py, cx, cy, r):
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - r


def draw():
    px_out = bytearray(SIZE * SIZE * 4)
    # Shapes back to front: (signed distance function, RGB).
    shapes = [
        (lambda x, y: rounded_box_dist(x, y, 128, 128, 120, 120, 36), (92, 160, 220)),   # sky tile
        (lambda x, y: rounded_box_dist(x, y, 128, 206, 120, 42, 0), (196, 160, 104)),    # ground
        (lambda x, y: rounded_box_dist(x, y, 104, 122, 62, 36, 8), (245, 185, 20)),      # dump body
        (lambda x, y: rounded_box_dist(x, y, 190, 134, 26, 26, 6), (245, 185, 20)),      # cab
        (lambda x, y: rounded_box_dist(x, y, 194, 124, 14, 10, 3), (170, 215, 240)),     # window
        (lambda x, y: rounded_box_dist(x, y, 132, 164, 90, 8, 2), (60, 60, 64)),         # chassis
        (lambda x, y: circle_dist(x, y, 78, 178, 24), (30, 30, 32)),                    # wheels
        (lambda x, y: circle_dist(x, y, 186, 178, 24), (30, 30, 32)),
        (lambda x, y: circle_dist(x, y, 78, 178, 9), (150, 150, 150)),                  # hubs
        (lambda x, y: circle_dist(x, y, 186, 178, 9), (150, 150, 150)),
    ]
    tile = shapes[0][0]
    for y in range(SIZE):
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            rgb = [0.0, 0.0, 0.0]
            for dist, colour in shapes:
                a = coverage(dist(cx, cy))
                if a > 0:
                    rgb = [c * (1 - a) + k * a for c, k in zip(rgb, colour)]
            alpha = coverage(tile(cx, cy))
            i = (y * SIZE + x) * 4
            px_out[i:i + 4] = bytes([int(round(min(255, max(0, c)))) for c in rgb] + [int(round(alpha * 255))])
    return px_out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "packaging", "sitedrive.png"))
    args = parser.parse_args()
    with open(args.out, "wb") as f:
        f.write(png_bytes(SIZE, SIZE, 4, draw()))


if __name__ == "__main__":
    main()
