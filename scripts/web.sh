#!/usr/bin/env bash
# The browser edition: the program compiled to WebAssembly with Emscripten,
# and its page. Installs what it needs (Debian packages, through deps.sh).
#
#   scripts/web.sh          builds build/web/: index.html and everything it
#                           loads, to put as it is on any static web host
#   scripts/web.sh serve    builds, then serves build/web/ on
#                           http://127.0.0.1:8000/ (PORT=... for another port)
#   scripts/web.sh test     builds, then runs the page's tests in headless Chromium
#                           and headless Firefox (with axe-core, from the npm
#                           registry, in build/web-tools/axe)
#   scripts/web.sh bench    builds, then measures the page's figures
#   scripts/web.sh picture  builds, then takes the README's picture (docs/web.png)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

what="${1:-build}"
case "$what" in
  build | serve | test | bench | picture) ;;
  *)
    echo "usage: scripts/web.sh [serve|test|bench|picture]   (PORT=N scripts/web.sh serve: port N, not 8000)" >&2
    exit 2
    ;;
esac

scripts/deps.sh build python3 emscripten fonttools python3-brotli fonts-dejavu-core

# Debian's emcc runs its JavaScript optimiser with node, which finds acorn only
# where Debian keeps node modules (a node that is not Debian's own looks elsewhere).
export NODE_PATH=/usr/share/nodejs
# Debian's python3 has the font tools; a python3 earlier on the PATH may not.
python=/usr/bin/python3

wasm=build/web-wasm
tools=build/web-tools
out=build/web

if [ ! -f "$wasm/build.ninja" ]; then
  mkdir -p build
  if ! emcmake cmake -S . -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVORNA_WERROR=ON >build/web-configure.log 2>&1; then
    cat build/web-configure.log >&2
    exit 1
  fi
fi
# Only what went wrong: not "no work to do", nor CMake's notes when it runs again.
quiet() { { grep -v -e '^ninja: no work to do' -e '^-- ' || true; } >&2; }
ninja --quiet -C "$wasm" vorna_web | quiet

# The font: the glyphs the screen can show, as the program itself lists them.
mkdir -p "$tools"
if [ ! -x "$tools/glyphs" ] || [ console/core/cp437.cpp -nt "$tools/glyphs" ] || [ web/glyphs.cpp -nt "$tools/glyphs" ]; then
  g++ -std=c++20 -O1 -I. web/glyphs.cpp console/core/cp437.cpp -o "$tools/glyphs"
fi
font="$tools/DejaVuSansMono-437.woff2"
if [ ! -f "$font" ] || [ web/makefont.py -nt "$font" ] || [ "$tools/glyphs" -nt "$font" ]; then
  # shellcheck disable=SC2046  # one argument per code point
  "$python" web/makefont.py "$font.new" $("$tools/glyphs")
  mv "$font.new" "$font"
fi

rm -rf "$out.new"
mkdir -p "$out.new"
# The folder rwxr-xr-x and every file rw-r--r--, whatever the umask: the site
# is files to serve, never to run, and `rsync -a` takes the modes along to the
# web host. The WebAssembly and the font travel inside vorna.js and page.css.
chmod 755 "$out.new"
install -m 644 web/index.html web/page.js web/panel.js web/panel.css web/icon.svg "$out.new/"
"$python" web/bundle.py "$wasm/web/vorna.wasm" "$wasm/web/vorna.js" "$font" web/page.css "$out.new"
chmod 644 "$out.new/vorna.js" "$out.new/page.css"
install -m 644 /usr/share/doc/fonts-dejavu-core/copyright "$out.new/DejaVuSansMono-LICENSE.txt"
rm -rf "$out"
mv "$out.new" "$out"

case "$what" in
  build)
    echo "built $out/ ($(du -sk "$out" | cut -f1) KiB): scripts/web.sh serve to try it"
    ;;
  serve)
    port="${PORT:-8000}"
    echo "Dr Vorna at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
    exec "$python" -m http.server --bind 127.0.0.1 --directory "$out" "$port"
    ;;
  test)
    scripts/deps.sh test chromium chromium-driver python3-selenium firefox-esr python3-websockets \
      python3-pil
    # axe-core, the accessibility engine the tests run in the page: this version, from the
    # npm registry, kept in build/web-tools/axe.
    axe_version=4.14.1
    axe="$here/$tools/axe/node_modules/axe-core"
    if ! grep -qs "\"version\": \"$axe_version\"" "$axe/package.json"; then
      command -v npm >/dev/null 2>&1 || scripts/deps.sh npm
      mkdir -p "$tools/axe"
      if ! npm install --prefix "$tools/axe" --no-save --no-audit --no-fund --no-package-lock \
        "axe-core@$axe_version" >build/web-axe.log 2>&1; then
        cat build/web-axe.log >&2
        exit 1
      fi
    fi
    cmake -S . -B build/web-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_WERROR=ON \
      -DVORNA_WEB_TESTS=ON -DVORNA_WEB_DIR="$here/$out" -DVORNA_AXE_JS="$axe/axe.min.js" >/dev/null
    ninja --quiet -C build/web-check vorna_memscreen | quiet
    ctest --test-dir build/web-check -L web --output-on-failure -j "$(nproc)"
    ;;
  bench)
    scripts/deps.sh chromium chromium-driver python3-selenium
    exec "$python" bench/web_bench.py "$out"
    ;;
  picture)
    scripts/deps.sh chromium chromium-driver python3-selenium
    exec "$python" web/screenshot.py "$out" docs/web.png
    ;;
esac
