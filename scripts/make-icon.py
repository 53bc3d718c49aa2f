#!/usr/bin/env python3
"""Draws the QVLC application icon (a white "Q" ring on a blue tile) and writes
res/icon.ico with 16, 32 and 48 pixel images, 32 bits per pixel."""
import math
import struct
import sys


def pixel(size, x, y):
    """BGRA of one pixel of the icon at the given size."""
    cx = cy = (size - 1) / 2
    u, v = (x - cx) / size, (y - cy) / size
    corner = 0.5 - 0.12
    dx, dy = max(abs(u) - corner, 0), max(abs(v) - corner, 0)
    if math.hypot(dx, dy) > 0.12:
        return (0, 0, 0, 0)
    r = math.hypot(u, v)
    ring = 0.22 <= r <= 0.34
    tail = 0.08 <= u <= 0.36 and abs((u - 0.1) - (v - 0.1)) < 0.07 and v > 0.05
    if ring or tail:
        return (255, 255, 255, 255)
    shade = int(40 * (v + 0.5))
    return (200 - shade, 110 - shade // 2, 30, 255)


def bitmap(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up rows
        rows.append(b"".join(bytes(pixel(size, x, y)) for x in range(size)))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\x00" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(path):
    sizes = [16, 32, 48]
    images = [bitmap(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/icon.ico")
