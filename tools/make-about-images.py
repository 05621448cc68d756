#!/usr/bin/env python3
"""Draws the about window's images into resources/png/ (run from the
repository's root): 191.png the artwork (1230 x 858, drawn for 144 dots per
inch), 192.png the digit strip (264 x 35: the digits 0 to 9 and a dot in
seven-segment style, 24 pixels each) and 193.png the maker logo (256 x 206).
Only the standard library is used; the output is the same on every run."""

import math
import struct
import zlib
from pathlib import Path


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, coverage):
        """Source-over of a straight-alpha colour (r, g, b, a in 0..1)."""
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = colour
        a *= min(coverage, 1.0)
        p = self.pixels[y * self.width + x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def shape(self, box, distance, colour):
        """Fills where the signed distance (negative inside) is below 0.5."""
        x0, y0, x1, y1 = (int(v) for v in box)
        for y in range(max(0, y0 - 1), min(self.height, y1 + 2)):
            for x in range(max(0, x0 - 1), min(self.width, x1 + 2)):
                self.blend(x, y, colour, 0.5 - distance(x + 0.5, y + 0.5))

    def segment(self, a, b, width, colour):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1.0

        def distance(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2

        pad = width
        self.shape((min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad), distance, colour)

    def circle(self, cx, cy, radius, colour, ring=None):
        def distance(x, y):
            d = math.hypot(x - cx, y - cy) - radius
            return abs(d + ring / 2) - ring / 2 if ring else d

        self.shape((cx - radius, cy - radius, cx + radius, cy + radius), distance, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.shape((x0, y0, x1, y1), lambda x, y: max(x0 - x, x - x1, y0 - y, y - y1), colour)

    def save(self, path):
        rows = b""
        for y in range(self.height):
            row = bytearray([0])
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
            rows += bytes(row)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
        Path(path).write_bytes(png)


def rgb(value, alpha=1.0):
    return ((value >> 16 & 255) / 255, (value >> 8 & 255) / 255, (value & 255) / 255, alpha)


def artwork():
    """A trace display on the left of the panel: grid, three signals and the
    two cursors, fading out towards the texts on the right."""
    c = Canvas(1230, 858)
    left, top, right, bottom = 60, 120, 372, 760
    c.rect(left, top, right, bottom, rgb(0x1B2A3A, 0.92))
    for x in range(left + 24, right, 48):
        c.segment((x, top + 6), (x, bottom - 6), 1, rgb(0x4A6078, 0.6))
    for y in range(top + 40, bottom, 80):
        c.segment((left + 6, y), (right - 6, y), 1, rgb(0x4A6078, 0.6))
    signals = [(0x4FC3F7, 230, 60, 0.045), (0xFFB74D, 430, 45, 0.09), (0x81C784, 630, 35, 0.02)]
    for colour, base, amplitude, frequency in signals:
        previous = None
        for x in range(left + 8, right - 8, 3):
            y = base - amplitude * math.sin(frequency * x) * math.exp(-((x - 220) / 180) ** 2)
            if colour == 0x81C784:  # a stepped, Boolean-like signal
                y = base - amplitude * (1 if math.sin(frequency * x) > 0 else -1)
            if previous:
                c.segment(previous, (x, y), 3, rgb(colour))
            previous = (x, y)
    c.segment((150, top + 4), (150, bottom - 4), 2, rgb(0xFF3030))
    c.segment((290, top + 4), (290, bottom - 4), 2, rgb(0x3060FF))
    # A soft edge between display and texts.
    for i in range(40):
        c.rect(right + i, top, right + i + 1, bottom, rgb(0x1B2A3A, 0.25 * (1 - i / 40)))
    return c


SEGMENTS = {  # a b c d e f g
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def digit_strip():
    c = Canvas(264, 35)
    colour = rgb(0x2E3A48)
    for index in range(11):
        x0 = index * 24 + 4
        if index == 10:
            c.circle(index * 24 + 7, 30, 3, colour)
            continue
        l, r, t, m, b = x0 + 1, x0 + 15, 3, 17, 31
        lines = {"a": ((l, t), (r, t)), "b": ((r, t), (r, m)), "c": ((r, m), (r, b)), "d": ((l, b), (r, b)),
                 "e": ((l, m), (l, b)), "f": ((l, t), (l, m)), "g": ((l, m), (r, m))}
        for name in SEGMENTS[str(index)]:
            c.segment(*lines[name], 3.2, colour)
    return c


def logo():
    """Three rings of a measured signal's spectrum, crossed by a trace."""
    c = Canvas(256, 206)
    for radius, colour in ((90, 0x1E88E5), (66, 0x43A047), (42, 0xFB8C00)):
        c.circle(128, 103, radius, rgb(colour, 0.9), ring=12)
    previous = None
    for x in range(20, 237, 2):
        y = 103 - 40 * math.sin((x - 20) / 216 * 4 * math.pi) * math.sin((x - 20) / 216 * math.pi)
        if previous:
            c.segment(previous, (x, y), 5, rgb(0x263238))
        previous = (x, y)
    return c


if __name__ == "__main__":
    out = Path("resources/png")
    out.mkdir(parents=True, exist_ok=True)
    artwork().save(out / "191.png")
    digit_strip().save(out / "192.png")
    logo().save(out / "193.png")
