#!/usr/bin/env python3
"""Draws the app icon (a fibre trace with its events on a dark tile) and writes every size
the desktop and the bundle need: PNG 32, 128 and 128@2x, an SVG, an ICO and an ICNS.

The artwork is described once, in a 100 x 100 space, and both rasterised here (standard
library only, 4 x 4 supersampling) and written as the SVG, so they cannot drift apart.

    packaging/make_icons.py        # rewrites packaging/icons/
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent / "icons"
APP_ID = "app.traceloom.Traceloom"

TILE_RADIUS = 22
TILE_TOP = (0x1B, 0x4A, 0x78)     # gradient, top to bottom
TILE_BOTTOM = (0x0B, 0x22, 0x3C)
AXES = [((14, 16), (14, 84), (86, 84))]
AXIS_COLOUR = (0xFF, 0xFF, 0xFF, 0.35)
AXIS_WIDTH = 2.5
# Launch spike, fibre loss, a splice step, a connector reflection, the fibre end and the noise floor.
TRACE = [(18, 22), (21, 38), (40, 45), (41, 51), (58, 56), (60.5, 40), (63, 58), (76, 62),
         (78.5, 46), (81, 77), (86, 78)]
TRACE_COLOUR = (0x4C, 0xD8, 0xFF, 1.0)
TRACE_WIDTH = 5.5


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def near_polyline(px, py, points, half_width):
    return any(distance_to_segment(px, py, *points[i], *points[i + 1]) <= half_width
               for i in range(len(points) - 1))


def inside_tile(px, py):
    # Rounded square 4..96, corner radius TILE_RADIUS.
    lo, hi = 4 + TILE_RADIUS, 96 - TILE_RADIUS
    qx = max(lo - px, 0, px - hi)
    qy = max(lo - py, 0, py - hi)
    return 4 <= px <= 96 and 4 <= py <= 96 and qx * qx + qy * qy <= TILE_RADIUS * TILE_RADIUS


def over(dst, colour, coverage):
    r, g, b, a = colour
    a *= coverage
    dr, dg, db, da = dst
    out_a = a + da * (1 - a)
    if out_a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
    return (mix(r, dr), mix(g, dg), mix(b, db), out_a)


def render(size):
    samples = 4
    scale = 100 / size
    # Thin lines would vanish at 32 px: keep them at least about a pixel and a half wide.
    trace_half = max(TRACE_WIDTH, 1.6 * scale) / 2
    axis_half = max(AXIS_WIDTH, 1.0 * scale) / 2
    rows = []
    for y in range(size):
        row = bytearray([0])  # PNG filter: none
        for x in range(size):
            tile = axes = trace = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = (x + (sx + 0.5) / samples) * scale
                    py = (y + (sy + 0.5) / samples) * scale
                    if not inside_tile(px, py):
                        continue
                    tile += 1
                    if near_polyline(px, py, TRACE, trace_half):
                        trace += 1
                    elif any(near_polyline(px, py, axis, axis_half) for axis in AXES):
                        axes += 1
            n = samples * samples
            t = (y + 0.5) / size
            base = tuple((TILE_TOP[i] * (1 - t) + TILE_BOTTOM[i] * t) / 255 for i in range(3))
            pixel = over((0.0, 0.0, 0.0, 0.0), (*base, 1.0), tile / n)
            if tile:
                pixel = over(pixel, tuple(c / 255 for c in AXIS_COLOUR[:3]) + (AXIS_COLOUR[3],), axes / tile)
                pixel = over(pixel, tuple(c / 255 for c in TRACE_COLOUR[:3]) + (TRACE_COLOUR[3],), trace / tile)
            row += bytes(round(c * 255) for c in pixel)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    """Windows icon holding PNG images (allowed since Vista), by size."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def icns(images):
    """macOS icon: PNG members by type (icp5 32, ic07 128, ic13 128@2x, ic08 256)."""
    body = b"".join(kind + struct.pack(">I", 8 + len(image)) + image for kind, image in images)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def svg():
    points = lambda pts: " ".join(f"{x:g},{y:g}" for x, y in pts)
    axes = "\n".join(
        f'  <polyline points="{points(axis)}" fill="none" stroke="#fff" stroke-opacity="{AXIS_COLOUR[3]}" '
        f'stroke-width="{AXIS_WIDTH}" stroke-linecap="round" stroke-linejoin="round"/>' for axis in AXES)
    hex_colour = lambda c: "#%02x%02x%02x" % c[:3]
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 100 100">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{hex_colour(TILE_TOP)}"/>
      <stop offset="1" stop-color="{hex_colour(TILE_BOTTOM)}"/>
    </linearGradient>
  </defs>
  <rect x="4" y="4" width="92" height="92" rx="{TILE_RADIUS}" fill="url(#tile)"/>
{axes}
  <polyline points="{points(TRACE)}" fill="none" stroke="{hex_colour(TRACE_COLOUR)}" stroke-width="{TRACE_WIDTH}" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
"""


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data if isinstance(data, bytes) else data.encode())
    print(path.relative_to(OUT.parent))


def main():
    images = {size: render(size) for size in (32, 128, 256)}
    write(OUT / "32x32" / f"{APP_ID}.png", images[32])
    write(OUT / "128x128" / f"{APP_ID}.png", images[128])
    write(OUT / "128x128@2" / f"{APP_ID}.png", images[256])
    write(OUT / "scalable" / f"{APP_ID}.svg", svg())
    write(OUT / "traceloom.ico", ico([(32, images[32]), (128, images[128]), (256, images[256])]))
    write(OUT / "traceloom.icns", icns([(b"icp5", images[32]), (b"ic07", images[128]), (b"ic13", images[256]),
                                        (b"ic08", images[256])]))


if __name__ == "__main__":
    main()
