# Answers hue/saturation, replace colour and HSL requests with the independent double-precision
# formulas of golden_reference.py (hue_saturation_identity_test.cpp runs it).
# stdin: a line "colours r g b r g b ...", then request lines, each answered by one line:
#   "hs hue sat light colorize n b0 b1 b2 b3 hue sat light (n times)": every colour, r g b each
#   "repl hue tolerance shift sat brightness": every colour, r g b each
#   "hsl h s l": r g b
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import golden_reference as ref

colours = []
out = []
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    kind, v = f[0], [float(x) for x in f[1:]]
    if kind == "colours":
        colours = [v[i:i + 3] for i in range(0, len(v), 3)]
        continue
    if kind == "hs":
        hue, sat, light, colorize, n = v[0], v[1], v[2], v[3] != 0, int(v[4])
        ranges = [(v[5 + 7 * k:9 + 7 * k], *v[9 + 7 * k:12 + 7 * k]) for k in range(n)]
        res = [x for c in colours for x in ref.huesat(c, hue, sat, light, colorize, ranges)]
    elif kind == "repl":
        res = [x for c in colours for x in ref.repl(c, *v)]
    elif kind == "hsl":
        res = ref.hsl2rgb(*v)
    else:
        sys.exit("unknown request " + kind)
    out.append(" ".join(repr(float(x)) for x in res))
sys.stdout.write("\n".join(out) + "\n")
