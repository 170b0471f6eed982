#!/usr/bin/env python3
"""Draws the built-in instance icons: blocks, creatures and items on a 16 by 16 grid, scaled
up. Modern icons are 128 pixels with soft shading; the "_legacy" ones are flat, outlined and
drawn at 32 and 128 pixels. A few emblem icons are plain SVG shapes in "scalable". The default
"grass" icon comes from draw_images.py. Run it after changing a design; the files it writes are
committed together with instanceicons.qrc, which it also writes."""

import math
import os
import random

from draw_images import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = os.path.join(HERE, "quorvik")
CLEAR = (0, 0, 0, 0)


def rgb(hex_colour, alpha=255):
    return (int(hex_colour[0:2], 16), int(hex_colour[2:4], 16), int(hex_colour[4:6], 16), alpha)


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour[:3]) + (colour[3],)


def grid(colour=CLEAR):
    return [[colour] * 16 for _ in range(16)]


def speckled(key, base, spots, density=0.3):
    rng = random.Random(key)
    g = grid(base)
    for y in range(16):
        for x in range(16):
            if rng.random() < density:
                g[y][x] = rng.choice(spots)
    return g


def block(key, base, spots, ore=None):
    g = speckled(key, base, spots)
    if ore:
        rng = random.Random(key + "ore")
        for _ in range(6):
            x, y = rng.randrange(1, 14), rng.randrange(1, 14)
            for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)):
                if rng.random() < 0.8:
                    g[y + dy][x + dx] = ore
    return g


def bricks(base, mortar):
    g = grid(base)
    for y in range(16):
        for x in range(16):
            row = y // 4
            offset = 0 if row % 2 == 0 else 4
            if y % 4 == 3 or (x + offset) % 8 == 7:
                g[y][x] = mortar
    return g


def planks(base, line):
    g = grid(base)
    for y in range(16):
        for x in range(16):
            if y % 4 == 3:
                g[y][x] = line
            elif (y // 4) % 2 == 0 and x == 5 or (y // 4) % 2 == 1 and x == 11:
                g[y][x] = line
            elif (x * 7 + y * 3) % 11 == 0:
                g[y][x] = shade(base, 0.9)
    return g


def tnt():
    red, dark, white = rgb("c83a2c"), rgb("8c2418"), rgb("f0ece0")
    g = grid(red)
    for y in range(16):
        for x in range(16):
            if x % 4 == 0:
                g[y][x] = dark
    for y in range(6, 10):
        for x in range(16):
            g[y][x] = white
    # Three short bars on the band stand for the label.
    for x0 in (3, 7, 11):
        for y in (7, 8):
            g[y][x0] = dark
            g[y][x0 + 1] = dark
    return g


def face(skin, features):
    """features: mapping of (x, y) on an 8 by 8 face to a colour; the face is drawn at double size."""
    g = grid(skin)
    for (x, y), colour in features.items():
        for dy in range(2):
            for dx in range(2):
                g[y * 2 + dy][x * 2 + dx] = colour
    return g


def creeper(square=False):
    green, dark, black = rgb("4fa84a"), rgb("3a7d36"), rgb("1b1b1b")
    f = {}
    rng = random.Random("creeper")
    for y in range(8):
        for x in range(8):
            if rng.random() < 0.3:
                f[(x, y)] = dark
    eyes = [(1, 2), (2, 2), (5, 2), (6, 2), (1, 3), (2, 3), (5, 3), (6, 3)]
    mouth = [(3, 4), (4, 4), (2, 5), (3, 5), (4, 5), (5, 5), (2, 6), (5, 6)]
    if square:
        mouth = [(2, 5), (3, 5), (4, 5), (5, 5), (2, 6), (3, 6), (4, 6), (5, 6)]
    for p in eyes + mouth:
        f[p] = black
    return face(green, f)


def humanoid(skin, hair, eye, beard=None, glowing=False):
    f = {}
    for x in range(8):
        f[(x, 0)] = hair
        f[(x, 1)] = hair
    f[(0, 2)] = hair
    f[(7, 2)] = hair
    white = rgb("ffffff") if glowing else rgb("f4f4f4")
    f[(1, 4)] = white
    f[(2, 4)] = white if glowing else eye
    f[(5, 4)] = white if glowing else eye
    f[(6, 4)] = white
    if beard:
        for x in range(2, 6):
            f[(x, 6)] = beard
        f[(3, 7)] = beard
        f[(4, 7)] = beard
    else:
        f[(3, 6)] = shade(skin, 0.7)
        f[(4, 6)] = shade(skin, 0.7)
    return face(skin, f)


def enderman():
    black, purple, light = rgb("161616"), rgb("b85ae8"), rgb("e8b8ff")
    f = {(1, 4): light, (2, 4): purple, (3, 4): light, (4, 4): light, (5, 4): purple, (6, 4): light}
    for x in range(8):
        f[(x, 0)] = rgb("202020")
    return face(black, f)


def skeleton():
    bone, grey, black = rgb("c8c8c8"), rgb("9a9a9a"), rgb("2a2a2a")
    f = {(1, 3): black, (2, 3): black, (5, 3): black, (6, 3): black, (3, 5): grey, (4, 5): grey}
    for x in range(1, 7):
        f[(x, 6)] = black if x % 2 else grey
    return face(bone, f)


def animal(body, stripes, eye, nose=None, beak=None):
    f = {}
    for y, colour in stripes.items():
        for x in range(8):
            f[(x, y)] = colour
    f[(1, 3)] = eye
    f[(6, 3)] = eye
    if nose:
        f[(3, 5)] = nose
        f[(4, 5)] = nose
    if beak:
        for x in (3, 4):
            f[(x, 4)] = beak
            f[(x, 5)] = beak
        f[(3, 6)] = rgb("c03020")
        f[(4, 6)] = rgb("c03020")
    return face(body, f)


def fox():
    orange, white, black = rgb("e07a2a"), rgb("f2ede4"), rgb("222222")
    f = {(0, 0): orange, (7, 0): orange, (1, 3): black, (6, 3): black}
    for x in range(8):
        for y in (5, 6, 7):
            if 1 <= x <= 6:
                f[(x, y)] = white
    f[(3, 5)] = black
    f[(4, 5)] = black
    g = face(orange, f)
    # Ears: the top corners stand out of the head.
    for x in (0, 1, 14, 15):
        g[0][x] = shade(orange, 0.7)
    return g


def shape(inside, colour, outline=None):
    """A figure given by a test on the unit square's centre coordinates."""
    g = grid()
    for y in range(16):
        for x in range(16):
            u, v = (x + 0.5) / 8 - 1, (y + 0.5) / 8 - 1
            if inside(u, v):
                g[y][x] = colour(u, v) if callable(colour) else colour
    if outline:
        result = [row[:] for row in g]
        for y in range(16):
            for x in range(16):
                if g[y][x] == CLEAR and any(
                    0 <= x + dx < 16 and 0 <= y + dy < 16 and g[y + dy][x + dx] != CLEAR for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                ):
                    result[y][x] = outline
        g = result
    return g


def pearl():
    teal, dark = rgb("2fa89a"), rgb("13574f")
    return shape(lambda u, v: u * u + v * v < 0.6, lambda u, v: teal if u + v > -0.4 else rgb("8ce8dc"), dark)


def star():
    white, pale = rgb("fbfbe8"), rgb("d8d8f8")

    def inside(u, v):
        r = math.hypot(u, v)
        a = math.atan2(v, u)
        return r < 0.35 + 0.5 * abs(math.cos(2.5 * a)) ** 3

    return shape(inside, lambda u, v: white if abs(u) + abs(v) < 0.5 else pale, rgb("6a6a9a"))


def meat():
    red, fat, bone = rgb("b8403a"), rgb("f0c8b0"), rgb("f4f0e4")

    def inside(u, v):
        return ((u + 0.15) ** 2) / 0.45 + (v + 0.1) ** 2 / 0.35 < 1 or (0.3 < u < 0.85 and 0.25 < v < 0.5)

    def colour(u, v):
        if u > 0.35 and v > 0.2:
            return bone
        return fat if ((u + 0.15) ** 2) / 0.45 + (v + 0.1) ** 2 / 0.35 > 0.7 else red

    return shape(inside, colour, rgb("5a2018"))


def flame():
    def inside(u, v):
        return v > -0.9 + 0.9 * abs(u) ** 0.8 and u * u + (v - 0.3) ** 2 < 0.5 or (abs(u) < 0.5 and v > -0.3 and v < 0.8)

    def colour(u, v):
        return rgb("ffe080") if abs(u) < 0.25 and v > 0 else rgb("f07020") if abs(u) < 0.5 else rgb("c83818")

    return shape(inside, colour, rgb("6a1808"))


def gear(colour_hex):
    body = rgb(colour_hex)

    def inside(u, v):
        r = math.hypot(u, v)
        a = math.atan2(v, u)
        teeth = 0.75 if math.cos(8 * a) > 0.2 else 0.6
        return 0.22 < r < teeth

    return shape(inside, body, shade(body, 0.5))


def glow_disc(inner_hex, outer_hex):
    inner, outer = rgb(inner_hex), rgb(outer_hex)
    return shape(lambda u, v: u * u + v * v < 0.85, lambda u, v: inner if u * u + v * v < 0.3 else outer)


def bee():
    yellow, black, wing = rgb("f2c230"), rgb("2a2218"), rgb("cfe8f8")
    f = {}
    for y in (2, 5):
        for x in range(8):
            f[(x, y)] = black
    f[(1, 3)] = black
    f[(6, 3)] = black
    g = face(yellow, f)
    for x in range(4, 12):
        g[0][x] = wing
    return g


def steve():
    return humanoid(rgb("c8966e"), rgb("4a3020"), rgb("3050a0"), beard=rgb("5a3a24"))


def herobrine():
    return humanoid(rgb("c8966e"), rgb("4a3020"), rgb("3050a0"), beard=rgb("5a3a24"), glowing=True)


def chicken():
    return animal(rgb("f4f4f4"), {}, rgb("1a1a1a"), beak=rgb("f0b020"))


def magitech():
    purple, gold = rgb("6030a0"), rgb("e8c050")
    return shape(
        lambda u, v: abs(u) + abs(v) < 0.9,
        lambda u, v: gold if abs(u) + abs(v) > 0.7 or abs(u) + abs(v) < 0.25 else purple,
        rgb("201040"),
    )


def ftb_logo():
    blue, white = rgb("2c5ca8"), rgb("eaeaea")
    g = grid(blue)
    # Three bars of falling length, a stand-in emblem for a modpack source.
    for i, length in enumerate((12, 9, 6)):
        for x in range(2, 2 + length):
            for y in range(3 + i * 4, 5 + i * 4):
                g[y][x] = white
    return g


MODERN = {
    "bee": bee,
    "brick": lambda: bricks(rgb("a04a38"), rgb("c8b8a8")),
    "chicken": chicken,
    "creeper": creeper,
    "diamond": lambda: block("diamond", rgb("8a8a8a"), [rgb("7a7a7a"), rgb("9a9a9a")], ore=rgb("5ae0e0")),
    "dirt": lambda: speckled("dirt", rgb("86603f"), [rgb("6a4a30"), rgb("9a7050")]),
    "enderman": enderman,
    "enderpearl": pearl,
    "flame": flame,
    "fox": fox,
    "ftb_glow": lambda: glow_disc("f8f0a0", "3868b8"),
    "ftb_logo": ftb_logo,
    "gear": lambda: gear("8a8f98"),
    "gold": lambda: block("gold", rgb("8a8a8a"), [rgb("7a7a7a"), rgb("9a9a9a")], ore=rgb("f0d040")),
    "herobrine": herobrine,
    "iron": lambda: block("iron", rgb("8a8a8a"), [rgb("7a7a7a"), rgb("9a9a9a")], ore=rgb("d8b89a")),
    "magitech": magitech,
    "meat": meat,
    "netherstar": star,
    "planks": lambda: planks(rgb("b08850"), rgb("806030")),
    "skeleton": skeleton,
    "squarecreeper": lambda: creeper(square=True),
    "steve": steve,
    "stone": lambda: speckled("stone", rgb("7e7e7e"), [rgb("6a6a6a"), rgb("929292")]),
    "tnt": tnt,
}

# Emblems of mod loaders and sources: simple figures of the project's own, not their marks.
EMBLEMS = {
    "fabricmc": ("#d8c8a0", "#5a4a30", "M16 96 L64 16 L112 96 L64 80 Z"),
    "forge": ("#3a3f4a", "#c8ccd4", "M16 40 H112 V56 H84 L76 88 H104 V104 H24 V88 H52 L44 56 H16 Z"),
    "liteloader": ("#e8e0c0", "#4a6aa0", "M40 16 H56 V96 H96 V112 H40 Z"),
    "modrinth": ("#1a2a20", "#30c060", "M64 12 A52 52 0 1 0 64.1 12 Z M64 36 A28 28 0 1 1 63.9 36 Z"),
    "neoforged": ("#2a2230", "#e87838", "M24 104 V24 H44 L84 80 V24 H104 V104 H84 L44 48 V104 Z"),
    "quiltmc": ("#302848", "#a078e0", "M20 20 H56 V56 H20 Z M72 20 H108 V56 H72 Z M20 72 H56 V108 H20 Z M72 72 H108 V108 H72 Z"),
    "dorozozirivodu": ("#1f3a5a", "#f0b040", "M64 10 L118 64 L64 118 L10 64 Z M64 38 L90 64 L64 90 L38 64 Z"),
}

LEGACY_KEYS = [
    "bee", "brick", "chicken", "creeper", "diamond", "dirt", "enderman", "enderpearl", "flame", "fox",
    "ftb_logo", "gear", "gold", "grass", "herobrine", "iron", "magitech", "meat", "netherstar", "planks",
    "skeleton", "squarecreeper", "steve", "stone", "tnt",
]  # fmt: skip


def legacy_grass():
    g = grid(rgb("866043"))
    for y in range(5):
        for x in range(16):
            g[y][x] = rgb("5aa838")
    return g


def flatten(g):
    """The legacy look: colours reduced to a few levels and a dark outline round the figure."""
    out = [[tuple(min(255, v // 48 * 48 + 16) for v in c[:3]) + (c[3],) if c[3] else c for c in row] for row in g]
    for y in range(16):
        for x in range(16):
            edge = x in (0, 15) or y in (0, 15)
            if out[y][x][3] and edge:
                out[y][x] = shade(out[y][x], 0.55)
    return out


def soften(g):
    """The modern look: light from the top left."""
    return [[shade(c, 1.12 - 0.016 * (x + y)) if c[3] else c for x, c in enumerate(row)] for y, row in enumerate(g)]


def scaled(g, size):
    scale = size // 16
    return [[g[y // scale][x // scale] for x in range(size)] for y in range(size)]


def svg(background, foreground, path):
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">\n'
        f'  <rect x="4" y="4" width="120" height="120" rx="20" fill="{background}"/>\n'
        f'  <path d="{path}" fill="{foreground}" fill-rule="evenodd"/>\n'
        "</svg>\n"
    )


def main():
    files = ["quorvik/128x128/instances/grass.png"]
    for size in ("32x32", "128x128", "scalable"):
        os.makedirs(os.path.join(BASE, size, "instances"), exist_ok=True)
    for key, draw in MODERN.items():
        write_png(os.path.join(BASE, "128x128", "instances", key + ".png"), 128, 128, scaled(soften(draw()), 128))
        files.append(f"quorvik/128x128/instances/{key}.png")
    for key in LEGACY_KEYS:
        design = legacy_grass() if key == "grass" else MODERN[key]()
        flat = flatten(design)
        for size in (32, 128):
            name = f"{key}_legacy.png"
            write_png(os.path.join(BASE, f"{size}x{size}", "instances", name), size, size, scaled(flat, size))
            files.append(f"quorvik/{size}x{size}/instances/{name}")
    for key, (background, foreground, path) in EMBLEMS.items():
        with open(os.path.join(BASE, "scalable", "instances", key + ".svg"), "w") as out:
            out.write(svg(background, foreground, path))
        files.append(f"quorvik/scalable/instances/{key}.svg")
    # grass.png is listed by the main icon bundle already.
    files = sorted(f for f in files if f != "quorvik/128x128/instances/grass.png")
    with open(os.path.join(HERE, "instanceicons.qrc"), "w") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/icons">\n')
        for f in files:
            qrc.write(f"        <file>{f}</file>\n")
        qrc.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
