#!/usr/bin/env python3
"""Draws the built-in icon themes, the background cats and the logo from simple shapes.
Run it after changing a glyph or a colour; the files it writes are committed, together with
themes.qrc, which it also writes. Only the standard library: SVG is text, PNG is rasterised here."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "themes")

# Every glyph is drawn on a 24 x 24 grid from these shapes; "role" picks the theme's colour.
#   ("rect", x, y, w, h, role[, radius])  ("circle", cx, cy, r, role)  ("ring", cx, cy, r, width, role)
#   ("poly", [(x, y), ...], role)         ("line", x1, y1, x2, y2, width, role)
GLYPHS = {
    "about": [("ring", 12, 12, 9, 2, "fg"), ("rect", 11, 10, 2, 7, "fg"), ("circle", 12, 7, 1.3, "fg")],
    "accounts": [("circle", 12, 8, 4, "fg"), ("poly", [(4, 21), (5, 15), (9, 13), (15, 13), (19, 15), (20, 21)], "accent")],
    "appearance": [("ring", 12, 12, 8.5, 2, "fg"), ("poly", [(12, 3.5), (12, 20.5), (6, 18), (3.5, 12), (6, 6)], "accent")],
    "bug": [("circle", 12, 13, 5.5, "accent"), ("circle", 12, 6.5, 2.5, "fg"), ("line", 4, 9, 8, 11, 1.6, "fg"),
            ("line", 20, 9, 16, 11, 1.6, "fg"), ("line", 4, 19, 8, 16, 1.6, "fg"), ("line", 20, 19, 16, 16, 1.6, "fg")],
    "cat": [("poly", [(5, 20), (5, 8), (8, 4), (10, 8), (14, 8), (16, 4), (19, 8), (19, 20)], "fg"),
            ("circle", 9.5, 12, 1.3, "accent"), ("circle", 14.5, 12, 1.3, "accent")],
    "centralmods": [("rect", 3, 6, 18, 14, "fg", 2), ("rect", 3, 4, 8, 4, "fg", 1), ("rect", 6, 11, 12, 2, "accent")],
    "checkupdate": [("ring", 12, 12, 8.5, 2.2, "fg"), ("poly", [(12, 6), (17, 11), (14, 11), (14, 17), (10, 17), (10, 11), (7, 11)], "accent")],
    "copy": [("rect", 8, 8, 12, 13, "fg", 1.5), ("rect", 4, 3, 12, 13, "accent", 1.5)],
    "coremods": [("ring", 12, 12, 7, 3, "fg"), ("circle", 12, 12, 2.5, "accent")],
    "custom-commands": [("rect", 3, 4, 18, 16, "fg", 2), ("line", 6, 9, 10, 12, 1.8, "bg"), ("line", 10, 12, 6, 15, 1.8, "bg"),
                        ("rect", 12, 14, 6, 1.8, "bg")],
    "datapacks": [("rect", 4, 4, 16, 16, "fg", 2), ("rect", 7, 7, 10, 2, "bg"), ("rect", 7, 11, 10, 2, "bg"), ("rect", 7, 15, 6, 2, "bg")],
    "delete": [("rect", 6, 7, 12, 14, "fg", 1.5), ("rect", 4, 4, 16, 2, "fg"), ("rect", 9, 2, 6, 2, "fg"),
               ("rect", 9, 10, 1.6, 8, "bg"), ("rect", 13.4, 10, 1.6, 8, "bg")],
    "discord": [("rect", 3, 6, 18, 12, "accent", 5), ("circle", 9, 12, 1.8, "bg"), ("circle", 15, 12, 1.8, "bg")],
    "export": [("rect", 4, 13, 16, 8, "fg", 1.5), ("poly", [(12, 2), (18, 8), (14, 8), (14, 15), (10, 15), (10, 8), (6, 8)], "accent")],
    "externaltools": [("poly", [(4, 17), (14, 7), (17, 10), (7, 20)], "fg"), ("ring", 17, 7, 3.5, 2, "accent")],
    "help": [("ring", 12, 12, 9, 2, "fg"), ("ring", 12, 9.5, 3, 2, "fg"), ("rect", 11, 12, 2, 3, "fg"), ("circle", 12, 17.5, 1.3, "fg")],
    "instance-settings": [("ring", 12, 12, 6, 3, "fg"), ("rect", 11, 2, 2, 5, "fg"), ("rect", 11, 17, 2, 5, "fg"),
                          ("rect", 2, 11, 5, 2, "fg"), ("rect", 17, 11, 5, 2, "fg"), ("circle", 12, 12, 2, "accent")],
    "jarmods": [("rect", 6, 5, 12, 16, "fg", 2), ("rect", 8, 2, 8, 4, "accent", 1)],
    "java": [("poly", [(5, 10), (17, 10), (16, 20), (6, 20)], "fg"), ("ring", 18, 13, 2.5, 1.5, "fg"),
             ("line", 9, 3, 10, 8, 1.3, "accent"), ("line", 13, 3, 12, 8, 1.3, "accent")],
    "language": [("ring", 12, 12, 9, 1.8, "fg"), ("rect", 3, 11, 18, 1.8, "fg"), ("ring", 12, 12, 4, 1.5, "accent")],
    "launch": [("poly", [(7, 4), (20, 12), (7, 20)], "accent")],
    "loadermods": [("rect", 3, 3, 8, 8, "fg", 1), ("rect", 13, 3, 8, 8, "accent", 1), ("rect", 3, 13, 8, 8, "accent", 1),
                   ("rect", 13, 13, 8, 8, "fg", 1)],
    "log": [("rect", 4, 3, 16, 18, "fg", 2), ("rect", 7, 7, 10, 1.6, "bg"), ("rect", 7, 11, 10, 1.6, "bg"), ("rect", 7, 15, 7, 1.6, "bg")],
    "matrix": [("rect", 4, 4, 2, 16, "fg"), ("rect", 18, 4, 2, 16, "fg"), ("rect", 4, 4, 4, 2, "fg"), ("rect", 4, 18, 4, 2, "fg"),
               ("rect", 16, 4, 4, 2, "fg"), ("rect", 16, 18, 4, 2, "fg"), ("rect", 9, 9, 6, 6, "accent")],
    "minecraft": [("rect", 4, 4, 16, 16, "fg", 1), ("rect", 4, 4, 16, 5, "accent", 1), ("rect", 8, 12, 3, 3, "bg"), ("rect", 13, 12, 3, 3, "bg")],
    "new": [("rect", 10.5, 4, 3, 16, "accent"), ("rect", 4, 10.5, 16, 3, "accent")],
    "news": [("rect", 3, 5, 18, 14, "fg", 2), ("rect", 6, 8, 6, 5, "bg"), ("rect", 14, 8, 4, 1.6, "bg"), ("rect", 14, 11, 4, 1.6, "bg"),
             ("rect", 6, 15, 12, 1.6, "bg")],
    "notes": [("rect", 5, 3, 14, 18, "fg", 1.5), ("line", 8, 17, 16, 7, 2, "accent")],
    "packages": [("poly", [(12, 2), (21, 7), (21, 17), (12, 22), (3, 17), (3, 7)], "fg"), ("line", 3, 7, 12, 12, 1.5, "bg"),
                 ("line", 21, 7, 12, 12, 1.5, "bg"), ("rect", 11.25, 12, 1.5, 10, "bg")],
    "proxy": [("circle", 5, 12, 3, "fg"), ("circle", 19, 6, 3, "accent"), ("circle", 19, 18, 3, "accent"),
              ("line", 5, 12, 19, 6, 1.6, "fg"), ("line", 5, 12, 19, 18, 1.6, "fg")],
    "quickmods": [("poly", [(13, 2), (5, 14), (11, 14), (9, 22), (19, 9), (13, 9)], "accent")],
    "reddit-alien": [("circle", 12, 14, 7, "fg"), ("circle", 9, 13, 1.4, "bg"), ("circle", 15, 13, 1.4, "bg"),
                     ("circle", 17, 4, 1.8, "accent"), ("line", 12, 7, 14, 3, 1.3, "fg")],
    "refresh": [("ring", 12, 12, 7.5, 2.4, "fg"), ("rect", 12, 2, 8, 9, "bg"), ("poly", [(13, 1), (19, 5), (13, 9)], "accent")],
    "rename": [("rect", 3, 8, 18, 8, "fg", 1.5), ("rect", 6, 11, 7, 2, "bg"), ("rect", 15, 5, 2, 14, "accent")],
    "resourcepacks": [("rect", 4, 4, 16, 16, "fg", 2), ("poly", [(6, 18), (10, 11), (13, 15), (15, 12), (18, 18)], "accent"),
                      ("circle", 15, 8, 1.8, "accent")],
    "screenshot-placeholder": [("rect", 2, 5, 20, 14, "fg", 1.5), ("poly", [(4, 17), (9, 10), (13, 15), (16, 12), (20, 17)], "bg")],
    "screenshots": [("rect", 2, 7, 20, 13, "fg", 2), ("rect", 8, 4, 8, 4, "fg", 1), ("ring", 12, 13.5, 4, 1.8, "bg"),
                    ("circle", 12, 13.5, 2, "accent")],
    "server": [("rect", 4, 3, 16, 8, "fg", 1.5), ("rect", 4, 13, 16, 8, "fg", 1.5), ("circle", 16, 7, 1.3, "accent"),
               ("circle", 16, 17, 1.3, "accent")],
    "settings": [("ring", 12, 12, 6, 3, "fg"), ("rect", 11, 2, 2, 5, "fg"), ("rect", 11, 17, 2, 5, "fg"), ("rect", 2, 11, 5, 2, "fg"),
                 ("rect", 17, 11, 5, 2, "fg")],
    "shaderpacks": [("circle", 12, 12, 8, "fg"), ("poly", [(12, 4), (20, 12), (12, 20)], "accent")],
    "shortcut": [("rect", 3, 3, 18, 18, "fg", 3), ("poly", [(9, 16), (9, 10), (7, 10), (11, 6), (15, 10), (13, 10), (13, 14), (17, 14), (17, 16)], "bg")],
    "star": [("poly", [(12, 2), (14.6, 8.6), (21.5, 9), (16.2, 13.4), (18, 20.5), (12, 16.6), (6, 20.5), (7.8, 13.4), (2.5, 9), (9.4, 8.6)],
              "accent")],
    "status-bad": [("circle", 12, 12, 9, "bad"), ("line", 8, 8, 16, 16, 2.4, "bg"), ("line", 16, 8, 8, 16, 2.4, "bg")],
    "status-good": [("circle", 12, 12, 9, "good"), ("line", 7, 12, 10.5, 15.5, 2.4, "bg"), ("line", 10.5, 15.5, 17, 8.5, 2.4, "bg")],
    "status-running": [("circle", 12, 12, 9, "accent"), ("poly", [(10, 7.5), (16.5, 12), (10, 16.5)], "bg")],
    "status-yellow": [("circle", 12, 12, 9, "warn"), ("rect", 11, 6.5, 2, 7, "bg"), ("circle", 12, 16.5, 1.3, "bg")],
    "tag": [("poly", [(3, 3), (12, 3), (21, 12), (12, 21), (3, 12)], "fg"), ("circle", 7.5, 7.5, 1.8, "bg")],
    "viewfolder": [("rect", 2, 7, 20, 13, "fg", 2), ("rect", 2, 4, 9, 5, "fg", 1.5), ("rect", 4, 10, 16, 2, "accent")],
    "worlds": [("circle", 12, 12, 9, "accent"), ("poly", [(6, 7), (11, 6), (12, 10), (8, 13), (5, 11)], "fg"),
               ("poly", [(14, 13), (19, 12), (18, 17), (14, 18)], "fg")],
    # Names only the legacy theme carries.
    "adoptium": [("ring", 12, 12, 8, 3, "accent"), ("rect", 11, 2, 2, 6, "fg")],
    "atlauncher": [("poly", [(12, 2), (21, 20), (3, 20)], "fg"), ("poly", [(12, 8), (16.5, 17), (7.5, 17)], "accent")],
    "atlauncher-placeholder": [("poly", [(12, 2), (21, 20), (3, 20)], "fg")],
    "azul": [("poly", [(3, 20), (12, 3), (21, 20), (16, 20), (12, 12), (8, 20)], "accent")],
    "launcher": [("rect", 3, 3, 18, 18, "accent", 4), ("poly", [(9, 7), (17, 12), (9, 17)], "bg")],
    "mojang": [("rect", 4, 4, 16, 16, "bad", 2), ("rect", 8, 8, 8, 8, "bg", 1)],
    "noaccount": [("circle", 12, 8, 4, "fg"), ("poly", [(4, 21), (5, 15), (9, 13), (15, 13), (19, 15), (20, 21)], "fg"),
                  ("line", 3, 3, 21, 21, 2, "bad")],
    "openj9_hex_custom": [("poly", [(12, 2), (21, 7), (21, 17), (12, 22), (3, 17), (3, 7)], "accent"), ("circle", 12, 12, 3.5, "bg")],
    "technic": [("ring", 12, 12, 8, 2.5, "fg"), ("rect", 7, 7, 10, 2.5, "accent"), ("rect", 10.75, 7, 2.5, 10, "accent")],
    "unknown_server": [("rect", 3, 3, 18, 18, "fg", 2), ("ring", 12, 10, 3, 1.8, "bg"), ("rect", 11.1, 12, 1.8, 3, "bg"),
                       ("circle", 12, 17.5, 1.2, "bg")],
}

LEGACY_ONLY = ["adoptium", "atlauncher", "atlauncher-placeholder", "azul", "launcher", "mojang", "noaccount",
               "openj9_hex_custom", "technic", "unknown_server"]
COMMON = [name for name in GLYPHS if name not in LEGACY_ONLY]

# id: (display name, foreground, accent, background cut-outs, good, warning, bad)
THEMES = {
    "rw_colored": ("Simple (Colored)", "#4a4f5c", "#2f80ed", "#ffffff", "#27ae60", "#f2c94c", "#eb5757"),
    "rw_light": ("Simple (Light)", "#f2f2f2", "#f2f2f2", "#1e1e1e", "#f2f2f2", "#f2f2f2", "#f2f2f2"),
    "rw_dark": ("Simple (Dark)", "#1e1e1e", "#1e1e1e", "#ffffff", "#1e1e1e", "#1e1e1e", "#1e1e1e"),
    "rw_blue": ("Simple (Blue)", "#1f5fbf", "#3d8bfd", "#ffffff", "#1f5fbf", "#1f5fbf", "#1f5fbf"),
    "breeze_light": ("Breeze Light", "#232629", "#3daee9", "#fcfcfc", "#27ae60", "#f67400", "#da4453"),
    "breeze_dark": ("Breeze Dark", "#eff0f1", "#3daee9", "#31363b", "#27ae60", "#f67400", "#da4453"),
    "OSX": ("OSX", "#6e6e73", "#0a84ff", "#ffffff", "#34c759", "#ffcc00", "#ff3b30"),
    "iOS": ("iOS", "#007aff", "#007aff", "#ffffff", "#34c759", "#ff9500", "#ff3b30"),
    "flat": ("Flat", "#5d6d7e", "#e67e22", "#ffffff", "#2ecc71", "#f1c40f", "#e74c3c"),
    "flat_white": ("Flat (White)", "#ffffff", "#ffffff", "#7f8c8d", "#ffffff", "#ffffff", "#ffffff"),
}
LEGACY = ("Legacy", "#6b5a45", "#4f9d3a", "#f4efe6", "#4f9d3a", "#e0a526", "#c0392b")
LEGACY_SIZES = [8, 16, 22, 24, 32, 48, 64, 128, 256]
# Fixed sizes drawn as PNG, with the supersampling each gets (large ones need fewer samples).
LEGACY_PNG_SIZES = {8: 4, 16: 4, 22: 4, 24: 4, 32: 4, 48: 3, 64: 3, 128: 2, 256: 2}


def colours(theme):
    _, fg, accent, bg, good, warn, bad = theme
    return {"fg": fg, "accent": accent, "bg": bg, "good": good, "warn": warn, "bad": bad}


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def svg(shapes, palette):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 24 24">']
    for shape in shapes:
        kind = shape[0]
        if kind == "rect":
            x, y, w, h, role = shape[1:6]
            r = shape[6] if len(shape) > 6 else 0
            parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{palette[role]}"/>')
        elif kind == "circle":
            cx, cy, r, role = shape[1:]
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{palette[role]}"/>')
        elif kind == "ring":
            cx, cy, r, width, role = shape[1:]
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r - width / 2}" fill="none" stroke="{palette[role]}" '
                         f'stroke-width="{width}"/>')
        elif kind == "poly":
            points, role = shape[1:]
            text = " ".join(f"{x},{y}" for x, y in points)
            parts.append(f'<polygon points="{text}" fill="{palette[role]}"/>')
        elif kind == "line":
            x1, y1, x2, y2, width, role = shape[1:]
            parts.append(f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{palette[role]}" '
                         f'stroke-width="{width}" stroke-linecap="round"/>')
    parts.append("</svg>\n")
    return "".join(parts)


# --- a tiny rasteriser for the PNG forms -----------------------------------------------------

def inside_poly(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - x1) * dx + (py - y1) * dy) / length))
    return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))


def covers(shape, x, y):
    kind = shape[0]
    if kind == "rect":
        sx, sy, w, h = shape[1:5]
        r = shape[6] if len(shape) > 6 else 0
        if not (sx <= x <= sx + w and sy <= y <= sy + h):
            return False
        cx = min(max(x, sx + r), sx + w - r)
        cy = min(max(y, sy + r), sy + h - r)
        return math.hypot(x - cx, y - cy) <= r if r else True
    if kind == "circle":
        return math.hypot(x - shape[1], y - shape[2]) <= shape[3]
    if kind == "ring":
        d = math.hypot(x - shape[1], y - shape[2])
        return shape[3] - shape[4] <= d <= shape[3]
    if kind == "poly":
        return inside_poly(shape[1], x, y)
    if kind == "line":
        return segment_distance(x, y, *shape[1:5]) <= shape[5] / 2
    return False


def role_of(shape):
    return {"rect": 5, "circle": 4, "ring": 5, "poly": 2, "line": 6}[shape[0]]


def rasterise(shapes, palette, size, grid=24.0, samples=4, background=None):
    """shapes on a grid x grid canvas -> rows of RGBA pixels, supersampled."""
    pixels = []
    scale = grid / size
    rgb = {role: hex_rgb(value) for role, value in palette.items()}
    for row in range(size):
        line = []
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (col + (sx + 0.5) / samples) * scale
                    y = (row + (sy + 0.5) / samples) * scale
                    colour = background
                    for shape in shapes:
                        if covers(shape, x, y):
                            colour = rgb[shape[role_of(shape)]]
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            n = samples * samples
            alpha = acc[3] / n
            if alpha == 0:
                line.append((0, 0, 0, 0))
            else:
                covered = acc[3] / 255
                line.append((round(acc[0] / covered), round(acc[1] / covered), round(acc[2] / covered), round(alpha)))
        pixels.append(line)
    return pixels


def write_png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# --- icon themes -----------------------------------------------------------------------------

def scalable_theme(theme_id, theme):
    folder = os.path.join(OUT, "icons", theme_id)
    write_text(os.path.join(folder, "index.theme"),
               "[Icon Theme]\n"
               f"Name={theme[0]}\n"
               "Inherits=quorvik\n"
               "Directories=scalable\n"
               "\n"
               "[scalable]\n"
               "Size=48\n"
               "Type=Scalable\n"
               "MinSize=16\n")
    files = [f"icons/{theme_id}/index.theme"]
    palette = colours(theme)
    for name in COMMON:
        write_text(os.path.join(folder, "scalable", name + ".svg"), svg(GLYPHS[name], palette))
        files.append(f"icons/{theme_id}/scalable/{name}.svg")
    return files


def legacy_theme():
    folder = os.path.join(OUT, "icons", "quorvik")
    # The instance icons live in this theme too, so every theme that falls back on it finds them.
    instance_sizes = (32, 50, 128)
    dirs = ([f"{s}x{s}" for s in LEGACY_SIZES] + ["scalable"] + [f"{s}x{s}/instances" for s in instance_sizes]
            + ["scalable/instances"])
    text = "[Icon Theme]\nName=Legacy\nComment=The launcher's original icons\nDirectories=" + ",".join(dirs) + "\n"
    for s in LEGACY_SIZES:
        text += f"\n[{s}x{s}]\nSize={s}\nType=Fixed\n"
    text += "\n[scalable]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n"
    for s in instance_sizes:
        text += f"\n[{s}x{s}/instances]\nSize={s}\nType=Fixed\n"
    text += "\n[scalable/instances]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n"
    write_text(os.path.join(folder, "index.theme"), text)
    files = ["icons/quorvik/index.theme"]
    palette = colours(LEGACY)
    for name in GLYPHS:
        write_text(os.path.join(folder, "scalable", name + ".svg"), svg(GLYPHS[name], palette))
        files.append(f"icons/quorvik/scalable/{name}.svg")
        for size, samples in LEGACY_PNG_SIZES.items():
            path = os.path.join(folder, f"{size}x{size}", name + ".png")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write_png(path, rasterise(GLYPHS[name], palette, size, samples=samples))
            files.append(f"icons/quorvik/{size}x{size}/{name}.png")
    return files


# --- background cats -------------------------------------------------------------------------

def cat_shapes(style, season):
    """A sitting cat on a 64 x 64 grid, with a seasonal extra."""
    body, belly, eye = style
    shapes = [
        ("poly", [(18, 60), (16, 40), (22, 30), (42, 30), (48, 40), (46, 60)], "body"),
        ("circle", 32, 24, 12, "body"),
        ("poly", [(21, 18), (22, 6), (30, 14)], "body"),
        ("poly", [(43, 18), (42, 6), (34, 14)], "body"),
        ("poly", [(24, 60), (26, 44), (38, 44), (40, 60)], "belly"),
        ("circle", 27, 23, 2.2, "eye"),
        ("circle", 37, 23, 2.2, "eye"),
        ("poly", [(30.5, 28), (33.5, 28), (32, 30)], "eye"),
        ("line", 46, 56, 56, 44, 4, "body"),
    ]
    if season == "xmas":
        shapes += [("poly", [(20, 14), (44, 14), (36, 0), (28, 2)], "red"), ("rect", 19, 12, 26, 4, "white", 2),
                   ("circle", 36, 1.5, 3, "white")]
    elif season == "spooky":
        shapes += [("circle", 52, 56, 7, "orange"), ("rect", 51, 47, 2, 3, "green"), ("poly", [(49, 54), (51, 52), (51, 55)], "dark"),
                   ("poly", [(55, 54), (53, 52), (53, 55)], "dark"), ("rect", 48, 58, 8, 1.5, "dark")]
    elif season == "bday":
        shapes += [("poly", [(26, 13), (38, 13), (32, 0)], "blue"), ("circle", 32, 0.5, 2, "yellow"),
                   ("rect", 48, 50, 14, 10, "pink", 1), ("rect", 54.5, 44, 1.5, 6, "white"), ("circle", 55.2, 43, 1.2, "yellow")]
    return shapes, {"body": body, "belly": belly, "eye": eye, "red": "#c62828", "white": "#fafafa", "orange": "#ef6c00",
                    "green": "#2e7d32", "dark": "#212121", "blue": "#1e88e5", "yellow": "#fdd835", "pink": "#f48fb1"}


CATS = {
    "pemble": ("#8d8d8d", "#d6d6d6", "#2b2b2b"),
    "fennet": ("#d9822b", "#f5d0a9", "#3b2410"),
    "fennet-flat": ("#e39447", "#f7dcc0", "#4a2e14"),
    "nubbin": ("#3b3b4f", "#8e8ea8", "#e8d44d"),
}


def cats():
    files = []
    folder = os.path.join(OUT, "backgrounds")
    os.makedirs(folder, exist_ok=True)
    for cat_id, style in CATS.items():
        for season in ["", "xmas", "spooky", "bday"]:
            name = cat_id + ("-" + season if season else "")
            shapes, palette = cat_shapes(style, season)
            # The flat edition is drawn without supersampling, for hard edges.
            samples = 1 if cat_id == "fennet-flat" else 3
            write_png(os.path.join(folder, name + ".png"), rasterise(shapes, palette, 128, grid=64.0, samples=samples))
            files.append((name, f"backgrounds/{name}.png"))
    return files


def logo():
    palette = {"fg": "#7c3aed", "accent": "#ffffff", "bg": "#101013", "good": "", "warn": "", "bad": ""}
    shapes = [("rect", 1, 1, 22, 22, "bg", 5), ("poly", [(6, 6), (18, 6), (18, 9), (13.5, 9), (13.5, 19), (10.5, 19), (10.5, 9), (6, 9)],
                                                 "fg"), ("circle", 18, 17, 2, "accent")]
    write_text(os.path.join(OUT, "logo.svg"), svg(shapes, palette))


def main():
    files = []
    for theme_id, theme in THEMES.items():
        files += scalable_theme(theme_id, theme)
    files += legacy_theme()
    backgrounds = cats()
    logo()
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/">']
    lines += [f'        <file alias="{f}">themes/{f}</file>' for f in files]
    lines += ['        <file alias="kelvareth.dorozozirivodu.svg">themes/logo.svg</file>', '    </qresource>',
              '    <qresource prefix="/backgrounds">']
    lines += [f'        <file alias="{name}">themes/{path}</file>' for name, path in backgrounds]
    lines += ['    </qresource>', '</RCC>', '']
    with open(os.path.join(HERE, "themes.qrc"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
