"""Makes the page's font: DejaVu Sans Mono (Debian's fonts-dejavu-core), cut
down to the code page 437 glyphs, as WOFF2.

    makefont.py OUT.woff2 U+0020 U+263A ...

Layout features and hinting are left out (the screen needs neither); the
name table stays whole, so the font still carries its copyright and licence.
"""
import sys

from fontTools import subset

SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"


def main():
    out, codes = sys.argv[1], sys.argv[2:]
    unicodes = sorted({int(c[2:], 16) for c in codes})
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []
    options.hinting = False
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    font = subset.load_font(SOURCE, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    cmap = font.getBestCmap()
    missing = [f"U+{u:04X}" for u in unicodes if u not in cmap]
    if missing:
        sys.exit(f"makefont.py: {SOURCE} lacks {' '.join(missing)}")
    subset.save_font(font, out, options)


if __name__ == "__main__":
    main()
