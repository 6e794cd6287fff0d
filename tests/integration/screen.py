"""Waits until the screen of $DISPLAY is quiet, for the scripts' polls instead of fixed pauses.

    python3 screen.py settle SECONDS    returns once the screen stayed the same for 0.25 s; exits
                                        1 with its reason after SECONDS

The screen is read as the screenshots are (`import -window root`): the X server's GetImage of the
root, which holds every window as drawn, a second top-level of another visual included (`xwd
-root` reads that as a black box); through libX11 itself, so a look costs some tens of
milliseconds, not a process of ImageMagick's.
"""
import ctypes
import sys
import time

QUIET = 0.25
STEP = 0.02


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixels' place and size.
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


class Screen:
    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            sys.exit("screen.py: cannot open the display")
        self.root = x.XDefaultRootWindow(self.display)
        self.w = x.XDisplayWidth(self.display, 0)
        self.h = x.XDisplayHeight(self.display, 0)

    def pixels(self):
        all_planes, z_pixmap = 0xFFFFFFFFFFFFFFFF, 2
        image = self.x.XGetImage(self.display, self.root, 0, 0, self.w, self.h, all_planes, z_pixmap)
        if not image:
            sys.exit("screen.py: the X server gave no picture of the screen")
        size = image.contents.bytes_per_line * image.contents.height
        pixels = ctypes.string_at(image.contents.data, size)
        self.x.XFree(image.contents.data)
        self.x.XFree(image)
        return pixels


def settle(screen, seconds):
    """Waits until the screen stays the same for QUIET seconds."""
    deadline = time.monotonic() + seconds
    last, quiet_since = screen.pixels(), time.monotonic()
    while time.monotonic() - quiet_since < QUIET:
        if time.monotonic() > deadline:
            sys.exit("screen.py: the screen was still changing")
        time.sleep(STEP)
        now = screen.pixels()
        if now != last:
            last, quiet_since = now, time.monotonic()


def main(argv):
    if argv[1:2] != ["settle"] or len(argv) != 3:
        sys.exit("screen.py: settle SECONDS")
    settle(Screen(), float(argv[2]))


if __name__ == "__main__":
    main(sys.argv)
