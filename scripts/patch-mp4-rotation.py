#!/usr/bin/env python3
"""Rewrites the display matrix in the video track's header (tkhd) of an MP4 file in place.

    patch-mp4-rotation.py FILE DEGREES [--mirror]

DEGREES (0, 90, 180 or 270) is the turn clockwise that players give the stored picture;
--mirror flips it left to right first. FFmpeg 5.1 writes no rotation of its own, so the test
movies that need one get it here. Nothing else in the file moves: the matrix is nine 32-bit
fields at a fixed place in the box.
"""
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"mdia"}
FIXED_16_16 = 1 << 16
FIXED_2_30 = 1 << 30


def boxes(data, start, end):
    """(type, payload start, box end) of each box between start and end."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack_from(">I4s", data, at)
        header = 8
        if size == 1:
            size = struct.unpack_from(">Q", data, at + 8)[0]
            header = 16
        elif size == 0:
            size = end - at
        if size < header or at + size > end:
            raise ValueError("box %r at %d runs past its parent" % (kind, at))
        yield kind, at + header, at + size
        at += size


def child(data, start, end, kind):
    for found, payload, box_end in boxes(data, start, end):
        if found == kind:
            return payload, box_end
    return None


def video_track_header(data):
    """Where the tkhd payload of the first video track starts."""
    moov = child(data, 0, len(data), b"moov")
    if not moov:
        raise ValueError("no moov box")
    for kind, payload, end in boxes(data, *moov):
        if kind != b"trak":
            continue
        mdia = child(data, payload, end, b"mdia")
        hdlr = mdia and child(data, *mdia, b"hdlr")
        # hdlr: version and flags, pre_defined, then the handler type.
        if hdlr and data[hdlr[0] + 8:hdlr[0] + 12] == b"vide":
            tkhd = child(data, payload, end, b"tkhd")
            if tkhd:
                return tkhd[0]
    raise ValueError("no video track")


def matrix_for(degrees, mirror, width, height):
    """The tkhd matrix (a, b, u, c, d, v, x, y, w) that shows the picture turned and mirrored.

    A stored point (p, q), y downwards, shows at (a p + c q + x, b p + d q + y).
    """
    turns = {0: (1, 0), 90: (0, 1), 180: (-1, 0), 270: (0, -1)}
    if degrees % 360 not in turns:
        raise ValueError("only quarter turns: %d" % degrees)
    cos, sin = turns[degrees % 360]
    flip = -1 if mirror else 1
    # Mirror first (p -> -p), then turn clockwise.
    a, b, c, d = cos * flip, sin * flip, -sin, cos
    corners = [(a * p + c * q, b * p + d * q) for p in (0, width) for q in (0, height)]
    x = -min(point[0] for point in corners)
    y = -min(point[1] for point in corners)
    fixed = [value * FIXED_16_16 for value in (a, b)] + [0]
    fixed += [value * FIXED_16_16 for value in (c, d)] + [0]
    fixed += [x * FIXED_16_16, y * FIXED_16_16, FIXED_2_30]
    return fixed


def patch(path, degrees, mirror):
    with open(path, "r+b") as movie:
        data = bytearray(movie.read())
        tkhd = video_track_header(data)
        version = data[tkhd]
        # Version and flags, times, track id, reserved, duration (64-bit times in version 1),
        # then 8 reserved bytes, layer, alternate group, volume and 2 reserved bytes.
        matrix_at = tkhd + 4 + (32 if version == 1 else 20) + 16
        width, height = (value >> 16 for value in struct.unpack_from(">II", data, matrix_at + 36))
        matrix = matrix_for(degrees, mirror, width, height)
        movie.seek(matrix_at)
        movie.write(struct.pack(">9i", *matrix))


def main(arguments):
    mirror = "--mirror" in arguments
    rest = [argument for argument in arguments if argument != "--mirror"]
    if len(rest) != 2:
        sys.exit(__doc__)
    try:
        patch(rest[0], int(rest[1]), mirror)
    except (OSError, ValueError) as problem:
        sys.exit("patch-mp4-rotation.py: %s: %s" % (rest[0], problem))


if __name__ == "__main__":
    main(sys.argv[1:])
