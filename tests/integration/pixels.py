"""Counts or finds the pixels of a screenshot that meet a test on their channels.

    python3 pixels.py count SHOT CROP TEST    prints how many pixels meet TEST
    python3 pixels.py centre SHOT CROP TEST   prints "x y", the mean place of those pixels
                                              within the crop (nothing when none does)

CROP is ImageMagick's WxH+X+Y, or "-" for the whole picture; TEST a Python expression in r, g, b
(0-255), such as "r <= 10 and g <= 10 and b <= 10". The pixels come from ImageMagick as one
binary PPM: its per-pixel text form (`txt:-`) took some 40 CPU seconds for a full screen, this
road less than one.
"""
import subprocess
import sys

from ppm import parse_ppm


def pixels(shot, crop):
    """Width, height and the RGB bytes of SHOT, cropped to CROP unless it is "-"."""
    args = ["convert", shot]
    if crop != "-":
        args += ["-crop", crop, "+repage"]
    data = subprocess.run(args + ["-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
    return parse_ppm(data, shot)


def matching(shot, crop, test):
    """The places (x, y) of the pixels that meet TEST, row by row."""
    w, h, px = pixels(shot, crop)
    meets = eval(f"lambda r, g, b: {test}", {})
    px = bytes(px)
    rgb = zip(px[0::3], px[1::3], px[2::3])
    for i, (r, g, b) in enumerate(rgb):
        if meets(r, g, b):
            yield i % w, i // w


def main(argv):
    what, shot, crop, test = argv[1:5]
    if what == "count":
        print(sum(1 for _ in matching(shot, crop, test)))
    elif what == "centre":
        n = sx = sy = 0
        for x, y in matching(shot, crop, test):
            n, sx, sy = n + 1, sx + x, sy + y
        if n:
            print(sx // n, sy // n)
    else:
        sys.exit(f"pixels.py: no \"{what}\"; count or centre")


if __name__ == "__main__":
    main(sys.argv)
