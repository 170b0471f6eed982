#!/usr/bin/env python3
"""Draws the launcher's built-in pictures in plain colours: the default offline skin and the
default instance icon. Run it after changing a colour; the PNG files it writes are committed.
Only the standard library: PNG is written by hand (RGBA, 8 bits per channel)."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    """pixels: a list of rows, each a list of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


CLEAR = (0, 0, 0, 0)


def canvas(width, height):
    return [[CLEAR] * width for _ in range(height)]


def fill(img, x, y, w, h, colour):
    for row in range(y, y + h):
        for col in range(x, x + w):
            img[row][col] = colour


def box(img, x, y, w, h, d, colour, top=None, bottom=None):
    """One cuboid of the skin layout: w wide, h high, d deep, unfolded at (x, y)."""
    fill(img, x + d, y, w, d, top or colour)  # top
    fill(img, x + d + w, y, w, d, bottom or colour)  # bottom
    fill(img, x, y + d, d + w + d + w, h, colour)  # right, front, left, back


def skin():
    skin_tone = (214, 168, 128, 255)
    hair = (88, 56, 32, 255)
    shirt = (46, 120, 170, 255)
    trousers = (52, 58, 110, 255)
    shoes = (70, 70, 70, 255)
    white = (245, 245, 245, 255)
    eye = (50, 80, 150, 255)
    mouth = (150, 90, 70, 255)

    img = canvas(64, 64)
    # Head: hair on top and round the back, a face in front. The hat layer stays clear.
    box(img, 0, 0, 8, 8, 8, skin_tone, top=hair)
    fill(img, 0, 8, 32, 2, hair)
    fill(img, 24, 8, 8, 8, hair)
    fill(img, 9, 12, 2, 1, white)
    fill(img, 10, 12, 1, 1, eye)
    fill(img, 13, 12, 2, 1, white)
    fill(img, 13, 12, 1, 1, eye)
    fill(img, 11, 14, 2, 1, mouth)
    # Body, then both arms with bare hands and both legs with shoes; overlays stay clear.
    box(img, 16, 16, 8, 12, 4, shirt)
    for x, y in ((40, 16), (32, 48)):
        box(img, x, y, 4, 12, 4, shirt, bottom=skin_tone)
        fill(img, x, y + 4 + 9, 16, 3, skin_tone)
    for x, y in ((0, 16), (16, 48)):
        box(img, x, y, 4, 12, 4, trousers, bottom=shoes)
        fill(img, x, y + 4 + 10, 16, 2, shoes)
    return img


def grass(size):
    """A grass block seen from the front, drawn on a 16 by 16 grid and scaled up."""
    green = (96, 160, 56, 255)
    dark_green = (72, 128, 40, 255)
    dirt = (134, 96, 67, 255)
    dark_dirt = (104, 72, 50, 255)
    grid = [[dirt] * 16 for _ in range(16)]
    for row in range(4):
        grid[row] = [green] * 16
    # The grass hangs over the dirt in an uneven edge.
    for col, depth in enumerate((2, 1, 3, 1, 0, 2, 1, 0, 3, 1, 2, 0, 1, 3, 1, 2)):
        for row in range(4, 4 + depth):
            grid[row][col] = green
    for col, row in ((2, 1), (7, 2), (12, 1), (5, 0), (14, 3)):
        grid[row][col] = dark_green
    for col, row in ((3, 8), (10, 7), (6, 11), (13, 10), (1, 13), (9, 14), (12, 13), (4, 15)):
        grid[row][col] = dark_dirt
    scale = size // 16
    return [[grid[row // scale][col // scale] for col in range(size)] for row in range(size)]


def main():
    write_png(os.path.join(HERE, "tarvel", "default_offline_skin.png"), 64, 64, skin())
    write_png(os.path.join(HERE, "quorvik", "128x128", "instances", "grass.png"), 128, 128, grass(128))


if __name__ == "__main__":
    main()
