#!/usr/bin/env python3
"""Generate the image resources of the file manager.

Writes four 8-bit RGB PNG files (no alpha channel) into an output folder
(default "res", relative to the working directory):

  background.png  320x240 screen backdrop (frame bands, white page, divider)
  file.png        14x14 icon of a file entry
  folder.png      14x14 icon of a directory entry
  up.png          14x14 icon of the ".." entry

Magenta (255, 0, 255) marks the transparent pixels of the icons; the program
sets it as the colour key when it loads them.

Uses only the Python standard library. The output is deterministic: no
time stamps or other variable chunks are written, so running the script
twice gives byte-identical files.

Usage (from the repository root):
    python3 tools/make_resources.py [OUTPUT_DIR]
"""

import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Colours
# ---------------------------------------------------------------------------

FRAME = (102, 85, 74)        # frame and title bands
WHITE = (255, 255, 255)      # page body
MAGENTA = (255, 0, 255)      # transparent colour key
OUTLINE = (70, 27, 10)       # dark outline, same as the normal text colour

# ---------------------------------------------------------------------------
# Background layout: the panels' path lines, entry rows and size lines
# ---------------------------------------------------------------------------

SCREEN_W = 320
SCREEN_H = 240
TOP_BAND_ROWS = range(0, 17)        # path line of each panel, text at y = 3
ENTRY_ROWS = range(17, 227)         # 14 rows of 15 pixels from y = 17
BOTTOM_BAND_ROWS = range(227, 240)  # size line, text at y = 228
DIVIDER_COLUMNS = (159, 160)        # between the bars at 0..158 and 161..319

# ---------------------------------------------------------------------------
# Icons, 14x14 pixel art. One character per pixel, see ICON_PALETTE.
# Every icon leaves pixel (0, 0) transparent.
# ---------------------------------------------------------------------------

ICON_SIZE = 14

ICON_PALETTE = {
    ".": MAGENTA,
    "o": OUTLINE,
    # document
    "w": (252, 252, 250),   # paper
    "f": (200, 200, 206),   # folded corner
    "l": (140, 150, 176),   # text lines
    # folder
    "d": (214, 158, 62),    # back of the folder and its tab
    "m": (246, 206, 108),   # front of the folder (manila)
    "h": (255, 234, 168),   # highlight along the front's top edge
    # up arrow
    "g": (72, 156, 64),     # arrow body
    "G": (128, 200, 104),   # arrow highlight
}

FILE_ICON = [
    "..ooooooo.....",
    "..owwwwwoo....",
    "..owwwwwofo...",
    "..owwwwwoffo..",
    "..owwwwwoooo..",
    "..owllllllwo..",
    "..owwwwwwwwo..",
    "..owllllllwo..",
    "..owwwwwwwwo..",
    "..owllllllwo..",
    "..owwwwwwwwo..",
    "..owllllwwwo..",
    "..owwwwwwwwo..",
    "..oooooooooo..",
]

FOLDER_ICON = [
    "..............",
    ".oooo.........",
    "oddddoooooooo.",
    "oddddddddddddo",
    "oddddddddddddo",
    "oooooooooooooo",
    "ohhhhhhhhhhhho",
    "ommmmmmmmmmmmo",
    "ommmmmmmmmmmmo",
    "ommmmmmmmmmmmo",
    "ommmmmmmmmmmmo",
    "ommmmmmmmmmmmo",
    ".oooooooooooo.",
    "..............",
]

UP_ICON = [
    "..............",
    "......oo......",
    ".....oGgo.....",
    "....oGgggo....",
    "...oGgggggo...",
    "..oGgggggggo..",
    ".oGgggggggggo.",
    ".ooooGgggoooo.",
    "....oGgggo....",
    "....oGgggo....",
    "....oGgggo....",
    "....oGgggo....",
    "....oooooo....",
    "..............",
]


# ---------------------------------------------------------------------------
# PNG writer (colour type 2: 8-bit RGB, no alpha, no interlace)
# ---------------------------------------------------------------------------

def _chunk(kind, data):
    body = kind + data
    return (struct.pack(">I", len(data)) + body
            + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))


def encode_png(width, height, rows):
    """Return the bytes of an RGB PNG. rows: height lists of width (r, g, b)."""
    if len(rows) != height:
        raise ValueError("expected %d rows, got %d" % (height, len(rows)))
    raw = bytearray()
    for row in rows:
        if len(row) != width:
            raise ValueError("expected %d pixels, got %d" % (width, len(row)))
        raw.append(0)  # filter type: none
        for r, g, b in row:
            raw += bytes((r, g, b))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", ihdr)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + _chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Images
# ---------------------------------------------------------------------------

def background_rows():
    rows = []
    for y in range(SCREEN_H):
        if y in ENTRY_ROWS:
            fill = WHITE
        else:
            fill = FRAME  # top band or bottom band
        row = [fill] * SCREEN_W
        for x in DIVIDER_COLUMNS:
            row[x] = FRAME
        rows.append(row)
    assert all(y in TOP_BAND_ROWS or y in ENTRY_ROWS or y in BOTTOM_BAND_ROWS
               for y in range(SCREEN_H))
    return rows


def icon_rows(art, name):
    if len(art) != ICON_SIZE or any(len(line) != ICON_SIZE for line in art):
        raise ValueError("icon %s is not %dx%d" % (name, ICON_SIZE, ICON_SIZE))
    if art[0][0] != ".":
        raise ValueError("icon %s: pixel (0, 0) must be transparent" % name)
    return [[ICON_PALETTE[c] for c in line] for line in art]


def build_images():
    """Return a list of (file name, PNG bytes), in a fixed order."""
    return [
        ("background.png",
         encode_png(SCREEN_W, SCREEN_H, background_rows())),
        ("file.png",
         encode_png(ICON_SIZE, ICON_SIZE, icon_rows(FILE_ICON, "file"))),
        ("folder.png",
         encode_png(ICON_SIZE, ICON_SIZE, icon_rows(FOLDER_ICON, "folder"))),
        ("up.png",
         encode_png(ICON_SIZE, ICON_SIZE, icon_rows(UP_ICON, "up"))),
    ]


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1] in ("-h", "--help")):
        sys.stderr.write("usage: python3 tools/make_resources.py [OUTPUT_DIR]\n")
        return 2 if len(argv) > 2 else 0
    out_dir = argv[1] if len(argv) == 2 else "res"
    os.makedirs(out_dir, exist_ok=True)
    for name, data in build_images():
        path = os.path.join(out_dir, name)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes)" % (path, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
