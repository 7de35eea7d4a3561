"""Puts the program's WebAssembly into vorna.js and the font into page.css,
both as base64, so that the page works from any folder, opened from disk too
(where a browser loads neither a .wasm nor a font file).

    bundle.py VORNA.WASM VORNA.JS FONT.WOFF2 PAGE.CSS OUT_DIR
"""
import base64
import os
import sys

FONT = 'url("DejaVuSansMono-437.woff2")'


def Base64(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode()


def main():
    wasm, js, font, css, out = sys.argv[1:]
    with open(js) as f:
        loader = f.read()
    with open(os.path.join(out, "vorna.js"), "w") as f:
        f.write(f"self.vornaWasm = '{Base64(wasm)}';\n{loader}")
    with open(css) as f:
        style = f.read()
    if FONT not in style:
        sys.exit(f"bundle.py: {css} has no {FONT} to put the font in")
    with open(os.path.join(out, "page.css"), "w") as f:
        f.write(style.replace(FONT, f'url("data:font/woff2;base64,{Base64(font)}")'))


if __name__ == "__main__":
    main()
