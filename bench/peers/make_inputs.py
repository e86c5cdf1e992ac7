"""Makes the benchmark's carriers and secrets in the folder given.

photo.png    6000 x 4000 RGB (24 megapixels): smooth gradients with grain,
             so it compresses like a photograph rather than like noise or flat
             colour.
palette.png  320 x 240, 16-colour palette.
notes.txt    1 KiB of text.
random.bin   1 MiB of pseudo-random bytes (fixed seed).
"""
import random
import sys

from PIL import Image, ImageChops

folder = sys.argv[1]
width, height = 6000, 4000

red = Image.linear_gradient("L").resize((width, height), Image.BILINEAR)
green = Image.radial_gradient("L").resize((width, height), Image.BILINEAR)
blue = red.rotate(90, expand=True).resize((width, height), Image.BILINEAR)
grain = Image.effect_noise((width, height), 12)
channels = [ImageChops.add(channel, grain, scale=1.0, offset=-128) for channel in (red, green, blue)]
Image.merge("RGB", channels).save(f"{folder}/photo.png")

small = Image.merge("RGB", [c.resize((320, 240), Image.BILINEAR) for c in channels])
small.quantize(colors=16).save(f"{folder}/palette.png")

line = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.\n"
text = (line * (1024 // len(line) + 1))[:1024]
with open(f"{folder}/notes.txt", "w") as out:
    out.write(text)
with open(f"{folder}/random.bin", "wb") as out:
    out.write(random.Random(13).randbytes(1 << 20))
