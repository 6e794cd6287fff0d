"""Layered PSD files written byte by byte for the scripts: 8-bit RGB layers, each with its three
colour planes and its transparency, every plane handed over as stored (its 2-byte compression code
and its data), above a merged image of mid grey."""
import struct


def be(fmt, *v):
    return struct.pack(">" + fmt, *v)


def raw_plane(samples):
    return be("H", 0) + samples


def packbits_plane(rows):
    """Rows of samples in PackBits, as literal runs only: a photo's rows nearly are."""
    packed = [b"".join(bytes([len(c) - 1]) + c for c in (r[i:i + 128] for i in range(0, len(r), 128)))
              for r in rows]
    return be("H", 1) + b"".join(be("H", len(p)) for p in packed) + b"".join(packed)


class LayeredPsd:
    def __init__(self):
        self.records, self.data = [], []

    def layer(self, name, top, left, height, width, planes):
        """A layer of red, green, blue and alpha `planes`, bottom of the stack first."""
        rec = be("iiii", top, left, top + height, left + width) + be("H", 4)
        for cid, p in zip((0, 1, 2, -1), planes):
            rec += be("hI", cid, len(p))
            self.data.append(p)
        pas = bytes([len(name)]) + name.encode()
        pas += b"\0" * ((4 - len(pas) % 4) % 4)
        extra = be("I", 0) + be("I", 0) + pas
        rec += b"8BIMnorm" + bytes([255, 0, 0, 0]) + be("I", len(extra)) + extra
        self.records.append(rec)

    def write(self, path, width, height, merged_alpha=False):
        """The file, its merged image raw with a transparency of its own when `merged_alpha`."""
        count = -len(self.records) if merged_alpha else len(self.records)
        info = be("h", count) + b"".join(self.records) + b"".join(self.data)
        if len(info) % 2:
            info += b"\0"
        section = be("I", len(info)) + info + be("I", 0)
        channels = 4 if merged_alpha else 3
        with open(path, "wb") as f:
            f.write(b"8BPS" + be("H", 1) + b"\0" * 6 + be("HIIHH", channels, height, width, 8, 3))
            f.write(be("I", 0) + be("I", 0) + be("I", len(section)) + section)
            f.write(be("H", 0) + b"\x80" * (width * height * channels))
