#!/usr/bin/env python3
"""How many cells of a sheet show what ffmpeg shows at their moments (scripts/corpus.sh).

    corpus_compare.py MOVIE SHEET.bmp CELL-WIDTH CELL-HEIGHT COLUMNS ROWS [REFERENCE.bmp]

The sheet is one of cells of exactly CELL-WIDTH x CELL-HEIGHT (frames stretched, no header), row
by row. Cell k's moment is the program's: the length split into equal intervals (in 100-ns units,
rounded down), each cell at the middle of its own, from the video stream's start. The length is
ffprobe's duration of the video stream (where the container gives it none, as Matroska and FLV
do: the end of the stream's last packet as ffprobe reads it, and in MP4 that end where it is
later; else its DURATION tag or the file's duration); the program measures its own, so where they differ the moments do too.
ffmpeg's frame for a moment is the last one shown at or before it (the frame whose display
interval holds it; the first frame for a moment before every frame), taken as the program takes
it: the first field of an interlaced picture when the cell has at most half its lines; HDR as
SDR with reference white as white, clipped (the program rolls off the highlights); the stream's
colour matrix (else BT.709 from 1280 wide or above 576 lines, BT.601 below); turned by ffmpeg's
autorotate; a picture with alpha over black; converted to RGB at full size with the program's scaler settings and scaled with
Lanczos-3 to the cell. Each cell's PSNR over R, G and B; a cell matches at MATCH_DB (30) or more.

Prints one line of fields: cells, matching, noframe (moments ffmpeg gave no frame for), length
(seconds, and where it came from), psnr (per cell, "-" for none). With REFERENCE, writes ffmpeg's
cells as a sheet of the same layout.
Environment: MATCH_DB (30), JOBS (ffmpeg processes at once, 4), FFMPEG_LIMIT (seconds one ffmpeg
may take, 120), SEEK_BACK (seconds before a moment an ffmpeg seek aims, to land on a key frame
before it: 10).
"""
import json
import math
import os
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

MEDIA_TIME = 10**7
MATCH_DB = float(os.environ.get("MATCH_DB", "30"))
JOBS = int(os.environ.get("JOBS", "4"))
FFMPEG_LIMIT = float(os.environ.get("FFMPEG_LIMIT", "120"))
SEEK_BACK = Fraction(os.environ.get("SEEK_BACK", "10"))
# The video stream compared, by its index once probe has chosen it.
VIDEO = "V:0"
# Frames are converted only within this stretch before the moment; a longer gap is read again
# from the start.
WINDOW = Fraction(2)


class Refusal(Exception):
    pass


def probe(movie):
    """The video stream the libraries pick (the largest picture, the first of equals; as in a
    transport stream of several programmes) and the container's facts."""
    global VIDEO
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "V", "-show_streams", "-show_format",
         "-of", "json", movie],
        capture_output=True, timeout=FFMPEG_LIMIT)
    facts = json.loads(run.stdout or b"{}")
    streams = facts.get("streams") or []
    if not streams:
        raise Refusal("ffprobe finds no video stream")
    area = lambda s: int(s.get("width") or 0) * int(s.get("height") or 0)
    chosen = max(streams, key=area)
    VIDEO = str(chosen["index"])
    return chosen, facts.get("format") or {}


def number(text):
    try:
        return Fraction(text)
    except (TypeError, ValueError):
        return None


def clock(text):
    # A Matroska DURATION tag: HH:MM:SS.fraction.
    try:
        hours, minutes, seconds = text.split(":")
        return Fraction(int(hours) * 3600 + int(minutes) * 60) + Fraction(seconds)
    except (AttributeError, ValueError):
        return None


def last_packet_end(movie, stream, container, base, start):
    """Where the video's last packet ends, from the stream's start, in seconds: read from the
    file's last 30 s where its length is known."""
    rate = number(stream.get("avg_frame_rate")) or number(stream.get("r_frame_rate"))
    step = max(1, round(1 / rate / base)) if rate else 1
    command = ["ffprobe", "-v", "error", "-select_streams", VIDEO, "-show_entries",
               "packet=pts,duration", "-of", "csv=p=0"]
    whole = number(container.get("duration"))
    if whole:
        tail = (number(container.get("start_time")) or 0) + whole - 30
        if tail > 0:
            command += ["-read_intervals", "%.3f%%" % float(tail)]
    run = subprocess.run(command + [movie], capture_output=True, timeout=FFMPEG_LIMIT)
    last = None
    for line in run.stdout.decode(errors="replace").splitlines():
        fields = line.split(",")
        if not fields[0].lstrip("-").isdigit():
            continue
        known = len(fields) > 1 and fields[1].isdigit() and int(fields[1]) > 0
        end = int(fields[0]) + (int(fields[1]) if known else step)
        last = end if last is None or end > last else last
    return (last - start) * base if last is not None and last > start else None


def length_of(movie, stream, container, base, start):
    ticks = stream.get("duration_ts")
    if ticks not in (None, "N/A") and int(ticks) > 0:
        track = Fraction(int(ticks)) * base
        # An MP4 track counts its decoding times: frames of varying durations, shown in another
        # order, may end later, as its last packets say.
        if "mov" in str(container.get("format_name", "")):
            end = last_packet_end(movie, stream, container, base, start)
            if end and end > track:
                return end, "packets"
        return track, "stream"
    # Containers that give the stream no duration (Matroska, FLV): its packets say it.
    end = last_packet_end(movie, stream, container, base, start)
    if end:
        return end, "packets"
    tags = {k.upper(): v for k, v in (stream.get("tags") or {}).items()}
    tagged = clock(tags.get("DURATION"))
    if tagged:
        return tagged, "tag"
    whole = number(container.get("duration"))
    if whole:
        return whole, "file"
    raise Refusal("ffprobe gives no duration")


def turn_of(stream):
    for side in stream.get("side_data_list") or []:
        if "rotation" in side:
            return int(side["rotation"]) % 360
    rotate = str((stream.get("tags") or {}).get("rotate", "0"))
    return int(rotate) % 360 if rotate.lstrip("-").isdigit() else 0


def first_pictures(movie):
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", VIDEO, "-read_intervals", "%+#5",
         "-show_entries", "frame=interlaced_frame,top_field_first,pix_fmt", "-of", "json", movie],
        capture_output=True, timeout=FFMPEG_LIMIT)
    try:
        return json.loads(run.stdout or b"{}").get("frames") or []
    except ValueError:
        return []


def has_alpha(pix_fmt):
    return pix_fmt.startswith(("yuva", "gbrap", "ya")) or pix_fmt in (
        "rgba", "bgra", "argb", "abgr", "rgba64le", "rgba64be", "bgra64le", "bgra64be")


def treatment(movie, stream, cell_width, cell_height):
    """The filters from a decoded picture to a cell, as the program treats it."""
    filters = []
    width, height = int(stream.get("width") or 0), int(stream.get("height") or 0)
    turn = turn_of(stream)
    sideways = turn in (90, 270)
    pictures = first_pictures(movie)
    interlaced = [p for p in pictures if p.get("interlaced_frame")]
    planar = str(stream.get("pix_fmt", "")).startswith(("yuv", "yuvj"))
    if interlaced:
        # The program decides before it turns the picture: along its stored lines.
        cell_lines = cell_width if sideways else cell_height
        top = bool(interlaced[0].get("top_field_first"))
        if cell_lines * 2 <= height and planar:
            filters.append("field=type=" + ("top" if top else "bottom"))
        else:
            filters.append("yadif=mode=send_frame:parity=" + ("tff" if top else "bff"))
    transfer = stream.get("color_transfer")
    matrix = stream.get("color_space")
    if transfer in ("smpte2084", "arib-std-b67"):
        # Reference white (203 nits) as SDR white, BT.709 primaries, clipped, for a 2.4 power
        # display: the program's mapping below its roll-off.
        power = "65535*pow(val/65535\\,1/2.4)"
        filters.append("zscale=t=linear:npl=203:p=bt709,format=gbrp16le,"
                       "lutrgb=r='%s':g='%s':b='%s',format=gbrp,zscale=m=bt709:r=tv,"
                       "format=yuv444p" % (power, power, power))
        matrix = "bt709"
    known = {"bt709": "bt709", "bt470bg": "bt601", "smpte170m": "bt601", "fcc": "fcc",
             "smpte240m": "smpte240m", "bt2020nc": "bt2020", "bt2020c": "bt2020"}
    if matrix not in known:
        matrix = "bt709" if width >= 1280 or height > 576 else "bt601"
    # Converted at full size with the program's own scaler settings, then scaled in RGB.
    # Pictures with alpha (not palettes) over black.
    alpha = "format=gbrap,premultiply=inplace=1," if has_alpha(stream.get("pix_fmt", "")) else ""
    filters.append("scale=in_color_matrix=%s:flags=bilinear+full_chroma_int+accurate_rnd,"
                   "format=bgra,%sformat=gbrp" % (known.get(matrix, matrix), alpha))
    filters.append("zscale=w=%d:h=%d:filter=lanczos,format=rgb24" % (cell_width, cell_height))
    return ",".join(filters)


def ffmpeg_frames(movie, seek, window_start, end, chain, frame_bytes, first_only=False):
    """The pictures ffmpeg decodes from `seek` (seconds from the file's start, or None), in the
    stream's own ticks from window_start (or any) up to and including end (or any)."""
    command = ["ffmpeg", "-nostdin", "-v", "error", "-copyts"]
    if seek is not None and seek > 0:
        command += ["-noaccurate_seek", "-ss", "%.6f" % float(seek)]
    command += ["-i", movie, "-map", "0:" + VIDEO, "-an", "-sn", "-dn", "-fps_mode", "passthrough"]
    trim = []
    if window_start is not None:
        trim.append("start_pts=%d" % window_start)
    if end is not None:
        trim.append("end_pts=%d" % (end + 1))
    command += ["-vf", ("trim=" + ":".join(trim) + "," if trim else "") + chain]
    if first_only:
        command += ["-frames:v", "1"]
    command += ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"]
    try:
        run = subprocess.run(command, capture_output=True, timeout=FFMPEG_LIMIT)
    except subprocess.TimeoutExpired:
        return None
    data = run.stdout
    if len(data) < frame_bytes:
        return None
    whole = len(data) // frame_bytes * frame_bytes
    return data[whole - frame_bytes:whole]


def reference_cell(movie, target, base, start_seconds, chain, frame_bytes):
    # In the stream's ticks: the last frame at or before the target, else the first one.
    window = int(WINDOW / base)
    seek = target * base - start_seconds - SEEK_BACK
    picture = ffmpeg_frames(movie, seek, target - window, target, chain, frame_bytes)
    # Frames further apart than the window, or a seek that landed late: read from the start.
    if picture is None:
        picture = ffmpeg_frames(movie, None, None, target, chain, frame_bytes)
    if picture is None:
        picture = ffmpeg_frames(movie, None, None, None, chain, frame_bytes, first_only=True)
    return picture


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise Refusal("the sheet is not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits not in (24, 32):
        raise Refusal("the sheet has %d bits a pixel" % bits)
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        stored = abs(height) - 1 - y if height > 0 else y
        line = data[offset + stored * stride: offset + stored * stride + width * step]
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::step]
        rgb[1::3] = line[1::step]
        rgb[2::3] = line[0::step]
        rows.append(bytes(rgb))
    return width, abs(height), rows


def write_bmp(path, width, height, rows):
    stride = (width * 3 + 3) // 4 * 4
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height,
                            0, 0, 0, 0))
        for row in reversed(rows):
            bgr = bytearray(row)
            bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
            f.write(bytes(bgr) + b"\0" * (stride - width * 3))


def psnr(a, b):
    total = sum((x - y) * (x - y) for x, y in zip(a, b))
    if total == 0:
        return math.inf
    return 10 * math.log10(255 * 255 * len(a) / total)


def main():
    if len(sys.argv) not in (7, 8):
        sys.exit(__doc__.split("\n\n")[1])
    movie, sheet = sys.argv[1], sys.argv[2]
    cell_width, cell_height, columns, rows = (int(v) for v in sys.argv[3:7])
    reference_path = sys.argv[7] if len(sys.argv) == 8 else None
    cells = columns * rows
    try:
        stream, container = probe(movie)
        base = number(stream.get("time_base"))
        if not base:
            raise Refusal("ffprobe gives no time base")
        start = stream.get("start_pts")
        start = int(start) if start not in (None, "N/A") else 0
        length, source = length_of(movie, stream, container, base, start)
        file_start = number(container.get("start_time")) or Fraction(0)
        width, height, lines = read_bmp(sheet)
        if (width, height) != (columns * cell_width, rows * cell_height):
            raise Refusal("the sheet is %dx%d, not %dx%d" % (
                width, height, columns * cell_width, rows * cell_height))
    except (Refusal, subprocess.TimeoutExpired, ValueError, OSError, struct.error) as problem:
        print("cells=%d\tmatching=0\tnoframe=%d\terror=%s" % (cells, cells, problem))
        return

    # The program's sampling plan: whole 100-ns units, the interval rounded down.
    span = round(length * MEDIA_TIME)
    interval = span // cells
    moments = [interval // 2 + k * interval for k in range(cells)]
    # Its stream time: rounded down, so a moment just before a frame belongs to the one before.
    targets = [start + math.floor(Fraction(m, MEDIA_TIME) / base) for m in moments]
    chain = treatment(movie, stream, cell_width, cell_height)
    frame_bytes = cell_width * cell_height * 3
    with ThreadPoolExecutor(max_workers=max(1, JOBS)) as pool:
        pictures = list(pool.map(
            lambda t: reference_cell(movie, t, base, file_start, chain, frame_bytes), targets))

    scores = []
    reference_rows = [bytearray(width * 3) for _ in range(height)]
    for k, picture in enumerate(pictures):
        x, y = (k % columns) * cell_width, (k // columns) * cell_height
        cell = b"".join(lines[y + r][x * 3:(x + cell_width) * 3] for r in range(cell_height))
        if picture is None:
            scores.append(None)
            continue
        scores.append(psnr(cell, picture))
        for r in range(cell_height):
            reference_rows[y + r][x * 3:(x + cell_width) * 3] = \
                picture[r * cell_width * 3:(r + 1) * cell_width * 3]
    if reference_path:
        write_bmp(reference_path, width, height, [bytes(r) for r in reference_rows])
    matching = sum(1 for s in scores if s is not None and s >= MATCH_DB)
    shown = ",".join("-" if s is None else ("inf" if s == math.inf else "%.1f" % s) for s in scores)
    print("cells=%d\tmatching=%d\tnoframe=%d\tlength=%.6f(%s)\tpsnr=%s" % (
        cells, matching, scores.count(None), float(length), source, shown))


if __name__ == "__main__":
    main()
