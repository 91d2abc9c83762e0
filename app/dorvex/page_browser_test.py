#!/usr/bin/env python3
"""The check window's page in a real browser.

Runs the demo's check (the demo community, the demo's day) with --html, has headless Chromium
take a screenshot of the page, and checks what a person sees: the page is not blank, the window
has its size in pixels, and each finding row of the findings list shows the blue rgb(2,90,187)
when its isbright is 1 and black otherwise (the selected row shows the highlight instead). The
findings page of the library's golden pages, whose rows are blue, black and blue, is checked the
same way, so that both colours are seen in one list. Screenshots stay in the output directory.

usage: page_browser_test.py DORVEX OUTDIR GOLDEN_FINDINGS_PAGE
"""
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

BLUE = (2, 90, 187)
DESKTOP = (0x3A, 0x6E, 0xA5)
HIGHLIGHT = (10, 36, 106)
# The check window's design size, 3465 x 2060 units: 7/32 of a pixel across, 1/4 down.
WINDOW_PX = ((3465 * 7 + 16) // 32, (2060 + 2) // 4)
FAILURES = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        FAILURES.append(what)


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and color in (2, 6) and interlace == 0, "unexpected PNG format"
            bpp = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


class Boxes(html.parser.HTMLParser):
    """Absolute pixel boxes of the page's elements that have an id or a data-row."""

    def __init__(self):
        super().__init__()
        self.stack = [(0, 0, None)]
        self.boxes = [(0, 0, 1 << 20, 1 << 20)]
        self.ids, self.rows = {}, []

    def handle_starttag(self, tag, attrs):
        if tag not in ("div", "svg"):
            return
        a = dict(attrs)
        m = re.match(r"left:(-?\d+)px;top:(-?\d+)px;width:(\d+)px;height:(\d+)px;", a.get("style", ""))
        px, py, owner = self.stack[-1]
        x, y, w, h = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
        box = (px + x, py + y, w, h)
        if "id" in a:
            self.ids.setdefault(a["id"], box)
            owner = a["id"]
        if "data-row" in a:
            # The row is clipped by the box it lies in, the list's area for rows.
            parent = self.boxes[-1]
            self.rows.append((owner, int(a["data-row"]), box, "data-selected" in a, parent))
        self.stack.append((box[0], box[1], owner))
        self.boxes.append(box)

    def handle_endtag(self, tag):
        if tag in ("div", "svg") and len(self.stack) > 1:
            self.stack.pop()
            self.boxes.pop()


def screenshot(page, png, out):
    text = open(page, encoding="utf-8").read()
    m = re.search(r'<body style="width:(\d+)px;height:(\d+)px">', text)
    # Headless Chromium keeps part of a small window for itself: ask for room to spare (the
    # page's desktop colour fills it).
    w, h = max(int(m.group(1)), 640), max(int(m.group(2)), 480) + 120
    profile = tempfile.mkdtemp(prefix="chromium-", dir=out)
    try:
        subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--force-device-scale-factor=1", "--user-data-dir=" + profile,
             "--window-size=%d,%d" % (w, h), "--screenshot=" + png,
             "file://" + os.path.abspath(page)],
            check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    boxes = Boxes()
    boxes.feed(text)
    return read_png(png), boxes


def near(p, q, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def inks(rows, box, within):
    """(blue pixels, black pixels) inside a box and `within`, the box's outer pixel left out."""
    x, y, w, h = box
    wx, wy, ww, wh = within
    blue = black = 0
    for yy in range(max(y + 1, wy), min(y + h - 1, wy + wh, len(rows))):
        for xx in range(max(x + 1, wx), min(x + w - 1, wx + ww, len(rows[0]))):
            p = rows[yy][xx]
            if near(p, BLUE, 24):
                blue += 1
            elif max(p) < 60:
                black += 1
    return blue, black


def check_rows(rows, boxes, list_id, expect, name):
    """Each row of `list_id` shows the colour expect(row) ("blue"/"black"); selected: highlight."""
    seen = 0
    for owner, row, box, selected, area in boxes.rows:
        if owner != list_id or box[1] + box[3] > area[1] + area[3]:
            continue  # another list's row, or a row the list shows only in part
        seen += 1
        blue, black = inks(rows, box, area)
        if selected:
            x, y, w, h = box
            check(near(rows[y + h // 2][x + 2], HIGHLIGHT, 8),
                  "%s row %d is selected: drawn in the highlight colour" % (name, row))
            continue
        want = expect(row)
        if want == "blue":
            check(blue >= 12 and black < blue // 4,
                  "%s row %d is blue (%d blue, %d black pixels)" % (name, row, blue, black))
        else:
            check(black >= 12 and blue == 0,
                  "%s row %d is black (%d black, %d blue pixels)" % (name, row, black, blue))
    check(seen > 0, "%s shows rows" % name)


def main():
    dorvex, out, golden_findings = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    db = os.path.join(out, "community.db")
    if os.path.exists(db):
        os.remove(db)
    subprocess.run([dorvex, "seed", "--db", db, "--persons", "3000", "--seed", "1",
                    "--today", "2026-12-21"], check=True, stdout=subprocess.DEVNULL)
    page = os.path.join(out, "check.html")
    run = subprocess.run([dorvex, "check", "--db", db, "--today", "2026-12-21", "--json",
                          "--html", page], check=True, capture_output=True, text=True)
    result = json.loads(run.stdout)
    check(os.path.getsize(page) < 1_000_000, "the page is under 1 MB (%d bytes)" % os.path.getsize(page))

    (w, h, rows), boxes = screenshot(page, os.path.join(out, "check.png"), out)
    colours = {p for line in rows[::7] for p in line[::7]}
    check(len(colours) > 8, "the page is not blank (%d colours sampled)" % len(colours))
    inside = [(x, y) for y in range(h) for x in range(w) if not near(rows[y][x], DESKTOP, 2)]
    left, top = min(x for x, _ in inside), min(y for _, y in inside)
    right, bottom = max(x for x, _ in inside), max(y for _, y in inside)
    size = (right - left + 1, bottom - top + 1)
    check(size == WINDOW_PX, "the window is %dx%d pixels (want %dx%d)" % (size + WINDOW_PX))

    # The findings of the selected item (the first one listed), in the order the list shows them.
    first = next(i for i in result["items"] if i["listed"])
    findings = [f for f in result["findings"] if f["nameorder"] == first["nameorder"]]
    check(len(findings) > 0, "the selected item has findings")
    check_rows(rows, boxes, "dw_detail",
               lambda r: "blue" if r <= len(findings) and findings[r - 1]["isbright"] == 1 else "black",
               "findings list")

    (_, _, rows), boxes = screenshot(golden_findings, os.path.join(out, "d_checks.png"), out)
    check_rows(rows, boxes, "dw_1", lambda r: "black" if r == 2 else "blue", "golden findings page")

    print("screenshots in " + out)
    if FAILURES:
        sys.exit(1)


if __name__ == "__main__":
    main()
