# The screenshots' reader for the scripts' probes: a binary PPM (P6, 8-bit), as ImageMagick's
# `convert shot.png shot.ppm` writes it. begin_script puts this folder on PYTHONPATH.
def read_ppm(path):
    """Width, height and the RGB bytes, row by row from the top."""
    return parse_ppm(open(path, "rb").read(), path)


def parse_ppm(data, path):
    """read_ppm of the file's bytes DATA; PATH names it in the error."""
    # The header: magic, width, height and maxval, each after white space.
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    if parts[0] != b"P6" or parts[3] != b"255":
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    w, h = int(parts[1]), int(parts[2])
    return w, h, memoryview(data)[pos + 1:]
