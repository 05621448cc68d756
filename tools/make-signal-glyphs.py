#!/usr/bin/env python3
"""Draws the Signals tool window's glyph strips as XPM files.

resources/bitmaps/262.xpm: the list's 15 row glyphs of 20 x 32 pixels
(expanders, dotted tree lines, check boxes, eyes, data source, folder).
resources/bitmaps/456.xpm: the tool bar's 7 button images of 16 x 16 pixels.
Magenta is transparent. Run from the repository root.
"""

PALETTE = {
    ".": "#FF00FF",  # transparent
    "k": "#000000",
    "g": "#808080",
    "l": "#C0C0C0",
    "w": "#FFFFFF",
    "b": "#1F4E99",
    "p": "#9DB7E0",
    "y": "#E8B830",
    "o": "#B07C10",
    "G": "#2E8B3A",
    "r": "#B02020",
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [["."] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c, dotted=False):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            if not dotted or (x + y) % 2 == 0:
                self.set(x, y, c)

    def vline(self, x, y0, y1, c, dotted=False):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            if not dotted or (x + y) % 2 == 0:
                self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c, fill=None):
        if fill:
            for y in range(y0, y1 + 1):
                self.hline(x0, x1, y, fill)
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def expander(self, x, mid, collapsed):
        """A list row's boxed plus (collapsed) or minus, box 9 x 9 at x 5..13."""
        self.rect(x + 5, mid - 4, x + 13, mid + 4, "g", "w")
        self.hline(x + 7, x + 11, mid, "k")
        if collapsed:
            self.vline(x + 9, mid - 2, mid + 2, "k")

    def tree_branch(self, x, mid, reach, last):
        """A dotted tree line at x 9 with its branch to x `reach`; ends in a
        corner on the last member."""
        self.vline(x + 9, 0, mid if last else self.h - 1, "g", dotted=True)
        self.hline(x + 10, x + reach, mid, "g", dotted=True)


def row_glyphs():
    c = Canvas(300, 32)
    mid = 16

    def at(i):
        return i * 20

    # 1, 2: boxed plus and minus
    c.expander(at(1), mid, collapsed=True)
    c.expander(at(2), mid, collapsed=False)
    # 3: stub from the expander's left edge towards the parent's line
    c.hline(at(3) + 0, at(3) + 4, mid, "g", dotted=True)
    # 4: vertical line; 5: tee; 6: corner (line at x 9)
    c.vline(at(4) + 9, 0, 31, "g", dotted=True)
    c.tree_branch(at(5), mid, 19, last=False)
    c.tree_branch(at(6), mid, 19, last=True)
    # 7, 8, 9: check boxes (empty, ticked, grey tick)
    for i, tick in ((7, None), (8, "k"), (9, "g")):
        x = at(i)
        c.rect(x + 3, mid - 6, x + 15, mid + 6, "g", "w")
        if tick:
            for d in range(3):
                c.set(x + 6 + d, mid - 1 + d, tick)
                c.set(x + 6 + d, mid + d, tick)
            for d in range(5):
                c.set(x + 9 + d, mid + 1 - d, tick)
                c.set(x + 9 + d, mid + 2 - d, tick)
    # 10, 11, 12: eyes (pale, dark, half pale)
    for i in (10, 11, 12):
        x = at(i)
        for dx in range(-7, 8):
            half = int(round(4 * (1 - (dx / 8.0) ** 2)))
            for sign in (-1, 1):
                left = dx < 0
                colour = "l" if i == 10 or (i == 12 and left) else "k"
                c.set(x + 10 + dx, mid + sign * half, colour)
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                if dx * dx + dy * dy <= 5:
                    left = dx < 0
                    colour = "p" if i == 10 or (i == 12 and left) else "b"
                    c.set(x + 10 + dx, mid + dy, colour)
    # 13: data source (a small device with a green light)
    x = at(13)
    c.rect(x + 2, mid - 5, x + 17, mid + 5, "k", "l")
    c.rect(x + 4, mid - 3, x + 11, mid + 3, "g", "w")
    c.set(x + 14, mid - 2, "G")
    c.set(x + 15, mid - 2, "G")
    c.hline(x + 13, x + 16, mid + 2, "g")
    # 14: folder
    x = at(14)
    c.rect(x + 2, mid - 6, x + 8, mid - 4, "o", "y")
    c.rect(x + 2, mid - 4, x + 17, mid + 6, "o", "y")
    return c


def button_glyphs():
    c = Canvas(112, 16)

    def folder(x):
        c.rect(x + 1, 3, x + 6, 5, "o", "y")
        c.rect(x + 1, 5, x + 14, 13, "o", "y")

    # 0 data source
    c.rect(1, 4, 14, 12, "k", "l")
    c.rect(3, 6, 9, 10, "g", "w")
    c.set(12, 7, "G")
    # 1 folder
    folder(16)
    # 2 folder with wand
    folder(32)
    for d in range(6):
        c.set(32 + 9 + d, 12 - d, "k")
    c.set(32 + 15, 5, "y")
    # 3 drop-down arrow
    for d in range(4):
        c.hline(48 + 4 + d, 48 + 10 - d, 6 + d, "k")
    # 4 folder with plus, 5 folder with minus
    folder(64)
    c.hline(64 + 5, 64 + 11, 9, "G")
    c.vline(64 + 8, 6, 12, "G")
    folder(80)
    c.hline(80 + 5, 80 + 11, 9, "r")
    # 6 two arrows (left and right)
    x = 96
    c.hline(x + 2, x + 13, 5, "b")
    c.hline(x + 2, x + 13, 10, "b")
    for d in range(3):
        c.vline(x + 11 + d, 5 - (2 - d), 5 + (2 - d), "b")
        c.vline(x + 2 + d, 10 - d, 10 + d, "b")
    return c


def write_xpm(path, name, canvas):
    used = sorted({p for row in canvas.px for p in row})
    lines = ["/* XPM */", "static const char* %s[] = {" % name,
             '"%d %d %d 1",' % (canvas.w, canvas.h, len(used))]
    lines += ['"%s c %s",' % (k, PALETTE[k]) for k in used]
    rows = ['"%s"' % "".join(row) for row in canvas.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    write_xpm("resources/bitmaps/262.xpm", "signal_list_glyphs", row_glyphs())
    write_xpm("resources/bitmaps/456.xpm", "signal_box_buttons", button_glyphs())
