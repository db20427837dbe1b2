#!/usr/bin/env python3
"""Draws the program icon (a film strip around a grid of frames) and writes resources/Pindarel.ico.

Two images, 16x16 and 32x32, each a 32-bit BMP with alpha plus the 1-bit AND mask that older
readers use. Run it again after changing the drawing: python3 scripts/make-icon.py
"""
import os
import struct
import sys

TRANSPARENT = None
FILM = (0x2C, 0x2C, 0x30)
EDGE = (0x10, 0x10, 0x10)
HOLE = (0xE8, 0xE8, 0xE8)
# Cells of the sheet: a few movie-like colours, row by row.
CELLS = [(0x4A, 0x90, 0xE2), (0xF5, 0xA6, 0x23), (0x7E, 0xD3, 0x21), (0xD0, 0x02, 0x1B),
         (0x50, 0xE3, 0xC2), (0xBD, 0x10, 0xE0)]


def blank(size):
    return [[TRANSPARENT] * size for _ in range(size)]


def fill(img, x0, y0, x1, y1, colour):
    """Fills the rectangle x0..x1, y0..y1 (inclusive)."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def shade(colour, top):
    """A lighter top half makes each cell read as a picture rather than a flat block."""
    if not top:
        return colour
    return tuple(min(255, c + (255 - c) // 3) for c in colour)


def draw(size, strip, holes, hole_size, cells, cols, rows, gap):
    img = blank(size)
    x0, y0, x1, y1 = strip
    fill(img, x0, y0, x1, y1, EDGE)
    fill(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, FILM)
    hole_xs, hole_ys = holes
    for hx in hole_xs:
        for hy in hole_ys:
            fill(img, hx, hy, hx + hole_size - 1, hy + hole_size - 1, HOLE)
    gx0, gy0, gx1, gy1 = cells
    cw = (gx1 - gx0 + 1 - gap * (cols - 1)) // cols
    ch = (gy1 - gy0 + 1 - gap * (rows - 1)) // rows
    for r in range(rows):
        for c in range(cols):
            colour = CELLS[(r * cols + c) % len(CELLS)]
            cx = gx0 + c * (cw + gap)
            cy = gy0 + r * (ch + gap)
            half = ch // 2
            fill(img, cx, cy, cx + cw - 1, cy + half - 1, shade(colour, True))
            fill(img, cx, cy + half, cx + cw - 1, cy + ch - 1, colour)
    return img


def icon16():
    return draw(16, strip=(0, 0, 15, 15), holes=([1, 13], [1, 4, 7, 10, 13]), hole_size=2,
                cells=(4, 2, 11, 13), cols=2, rows=2, gap=2)


def icon32():
    return draw(32, strip=(3, 0, 28, 31), holes=([5, 24], [2, 7, 12, 17, 22, 27]), hole_size=3,
                cells=(10, 3, 21, 28), cols=2, rows=3, gap=2)


def bmp_entry(img):
    """BITMAPINFOHEADER, bottom-up BGRA pixels and the AND mask (1 = transparent)."""
    size = len(img)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(img):
        for px in row:
            pixels += bytes((0, 0, 0, 0)) if px is None else bytes((px[2], px[1], px[0], 255))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(img):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def write_ico(path, images):
    entries = [bmp_entry(img) for img in images]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for img, data in zip(images, entries):
        size = len(img)
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in entries:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'Pindarel.ico')
    write_ico(path, [icon16(), icon32()])


if __name__ == '__main__':
    main()
