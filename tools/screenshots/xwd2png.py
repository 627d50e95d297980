#!/usr/bin/env python3
"""Turns an X window dump (xwd, 24/32-bit TrueColor, ZPixmap) into a PNG, with the standard library only.

Usage: xwd -root | xwd2png.py out.png [x y width height]
       xwd2png.py --pixel x y < dump.xwd       prints "r g b" of one pixel
"""
import struct
import sys
import zlib


def read_xwd(data):
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = header[0], header[1], header[2], header[3], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if bits_per_pixel != 32 or depth < 24:
        sys.exit("only 24/32-bit dumps are supported")
    offset = header_size + ncolors * 12
    pixels = data[offset:offset + bytes_per_line * height]
    fmt = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * 4]
        values = struct.unpack(fmt + "%dI" % width, line)
        rows.append(bytes(b for v in values for b in ((v >> rs) & 255, (v >> gs) & 255, (v >> bs) & 255)))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    data = sys.stdin.buffer.read()
    width, height, rows = read_xwd(data)
    if sys.argv[1] == "--pixel":
        x, y = int(sys.argv[2]), int(sys.argv[3])
        print(*rows[y][3 * x:3 * x + 3])
        return
    if len(sys.argv) >= 6:
        x, y, w, h = (int(v) for v in sys.argv[2:6])
        rows = [row[3 * x:3 * (x + w)] for row in rows[y:y + h]]
        width, height = w, h
    write_png(sys.argv[1], width, height, rows)


if __name__ == "__main__":
    main()
