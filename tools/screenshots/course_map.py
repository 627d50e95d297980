#!/usr/bin/env python3
"""Draws a course's map from above as a PNG: the reference driver's line from course_path.txt, amber where
it keeps to the floor, blue where it drives upside down on the ceiling, the start in white.
Standard library only.

Usage: course_map.py course_path.txt out.png [size]
"""
import sys

from xwd2png import write_png

FLOOR = (235, 170, 60)
CEILING = (90, 160, 255)
START = (255, 255, 255)
BACKGROUND = (18, 20, 28)


def read_line(path):
    with open(path) as f:
        return [tuple(float(v) for v in line.split()) for line in f if line.strip()]


def main():
    points = read_line(sys.argv[1])
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 360
    xs, zs = [p[0] for p in points], [p[2] for p in points]
    span = max(max(xs) - min(xs), max(zs) - min(zs))
    margin = 12
    scale = (size - 2 * margin) / span
    x0 = min(xs) - ((size - 2 * margin) / scale - (max(xs) - min(xs))) / 2
    z0 = min(zs) - ((size - 2 * margin) / scale - (max(zs) - min(zs))) / 2
    pixels = [[BACKGROUND] * size for _ in range(size)]

    def dot(x, z, colour, radius):
        px, py = margin + (x - x0) * scale, margin + (z - z0) * scale
        for dy in range(-radius, radius + 1):
            for dx in range(-radius, radius + 1):
                u, v = int(px) + dx, int(py) + dy
                if 0 <= u < size and 0 <= v < size and dx * dx + dy * dy <= radius * radius:
                    pixels[v][u] = colour

    for (ax, ay, az), (bx, _, bz) in zip(points, points[1:] + points[:1]):
        colour = CEILING if ay > 0 else FLOOR
        for i in range(4):
            t = i / 4
            dot(ax + (bx - ax) * t, az + (bz - az) * t, colour, 2)
    dot(points[0][0], points[0][2], START, 5)
    rows = [bytes(c for colour in row for c in colour) for row in pixels]
    write_png(sys.argv[2], size, size, rows)


if __name__ == "__main__":
    main()
