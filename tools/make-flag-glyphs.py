#!/usr/bin/env python3
"""Draws the Flags tool window's bitmaps as XPM files.

resources/bitmaps/445.xpm: the flag list's 12 row icons of 20 x 32 pixels
(0/1 group collapsed/expanded, 2/3 member tree line and its end, 4/5 eye
open/shut, 6 unused, 7-11 the kinds flag, chain point, signal dimension,
shading, mixed group).
resources/bitmaps/446.xpm: the strip laid over a group's swatch when its
members have different colours.
resources/bitmaps/163.xpm: the Group and Ungroup button images, 16 x 16.
Magenta is transparent. Run from the repository root.
"""

import importlib.util
import os

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("glyphs", os.path.join(_here, "make-signal-glyphs.py"))
glyphs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(glyphs)
glyphs.PALETTE.update({"R": "#E03030", "O": "#F09020", "Y": "#E8E040", "B": "#3060E0", "V": "#9040C0"})
Canvas = glyphs.Canvas


def row_icons():
    c = Canvas(240, 32)
    mid = 16

    def at(i):
        return i * 20

    # 0, 1: boxed plus and minus
    c.expander(at(0), mid, collapsed=True)
    c.expander(at(1), mid, collapsed=False)
    # 2: tee, 3: corner (dotted, at x 9)
    c.tree_branch(at(2), mid, 17, last=False)
    c.tree_branch(at(3), mid, 17, last=True)
    # 4, 5: eye open and shut
    for i, shut in ((4, False), (5, True)):
        x = at(i)
        for d in range(-6, 7):
            h = 3 - abs(d) // 2
            c.set(x + 10 + d, mid - h, "k")
            c.set(x + 10 + d, mid + h, "k" if not shut else "g")
        if not shut:
            c.rect(x + 9, mid - 1, x + 11, mid + 1, "k", "k")
        else:
            for d in range(-5, 6):
                c.set(x + 10 + d, mid + d // 2, "r")
    # 7: flag on a pole
    x = at(7)
    c.vline(x + 6, mid - 7, mid + 7, "k")
    c.rect(x + 7, mid - 7, x + 14, mid - 2, "r", "R")
    # 8: chain point (vertical bar with arrows)
    x = at(8)
    c.vline(x + 10, mid - 7, mid + 7, "b")
    c.hline(x + 3, x + 17, mid, "b")
    for d in range(3):
        c.vline(x + 4 + d, mid - d, mid + d, "b")
        c.vline(x + 16 - d, mid - d, mid + d, "b")
    # 9: signal dimension (step with a span)
    x = at(9)
    c.hline(x + 2, x + 8, mid + 5, "G")
    c.vline(x + 8, mid - 5, mid + 5, "G")
    c.hline(x + 8, x + 17, mid - 5, "G")
    c.hline(x + 3, x + 16, mid + 1, "k")
    # 10: shading
    x = at(10)
    c.rect(x + 3, mid - 6, x + 16, mid + 6, "g", "p")
    # 11: mixed group (three small flags)
    x = at(11)
    for k, col in enumerate(("R", "B", "Y")):
        c.vline(x + 3 + k * 5, mid - 5 + k * 2, mid + 6, "k")
        c.rect(x + 4 + k * 5, mid - 5 + k * 2, x + 6 + k * 5, mid - 3 + k * 2, col, col)
    return c


def mixed_strip():
    c = Canvas(30, 8)
    for x in range(30):
        for y in range(8):
            c.set(x, y, "ROYGBV"[((x + y) // 5) % 6])
    return c


def button_images():
    c = Canvas(32, 16)
    # 0: two flags joined by a bracket
    c.vline(3, 2, 13, "k")
    c.rect(4, 2, 7, 5, "r", "R")
    c.vline(11, 2, 13, "k")
    c.rect(12, 2, 14, 5, "b", "B")
    c.hline(3, 11, 14, "G")
    # 1: two flags with the bracket broken
    x = 16
    c.vline(x + 3, 2, 13, "k")
    c.rect(x + 4, 2, x + 7, 5, "r", "R")
    c.vline(x + 11, 2, 13, "k")
    c.rect(x + 12, 2, x + 14, 5, "b", "B")
    c.hline(x + 2, x + 5, 14, "r")
    c.hline(x + 9, x + 12, 14, "r")
    return c


if __name__ == "__main__":
    glyphs.write_xpm("resources/bitmaps/445.xpm", "flag_list_icons", row_icons())
    glyphs.write_xpm("resources/bitmaps/446.xpm", "flag_list_mixed", mixed_strip())
    glyphs.write_xpm("resources/bitmaps/163.xpm", "flag_box_buttons", button_images())
