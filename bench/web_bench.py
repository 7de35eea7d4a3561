"""The browser edition's figures, measured in headless Chromium (run by
scripts/web.sh bench; the table it prints is in docs/PERFORMANCE.md).

    web_bench.py PAGE_DIR        (RUNS=20 IDLE_SECONDS=10 KEYS=200 by default)

- size: every file the page loads (as the browser lists them), gzipped at -9;
- start: navigation to the title screen drawn, against a static page with the
  same rows in the same style and font, loads interleaved, cache off;
- keys: key press (the DevTools protocol's Input domain, as a person's key
  arrives) to the glyph in the page, and whether it was there before the next
  animation frame was drawn;
- idle: CPU of Chromium's processes while the page waits at the title screen
  and in the line editor, against the static page left open; "none
  measurable" is no more clock ticks of the page's processes than the static
  page takes (one tick is 10 ms) and under 1 ms a second on its main thread.
"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from webpage import Browser, Page, StaticServer  # noqa: E402

RUNS = int(os.environ.get("RUNS", "20"))
IDLE_SECONDS = float(os.environ.get("IDLE_SECONDS", "10"))
KEYS = int(os.environ.get("KEYS", "200"))
# The cursor blinks for 20 blinks of 0.54 s after the screen last changed.
BLINK_SECONDS = 12

# Run in the page before its own scripts: notes when the title screen is
# drawn (its text in the rows and the page's font loaded, then the next frame
# painted), and for each key press whether its glyph was in the page before
# that key's next animation frame.
PROBE = r"""
(() => {
  const probe = window.probe = {keys: []};
  const titleIn = () => Array.from(document.querySelectorAll('#screen .row'))
      .some(r => r.textContent.includes('Hit any key to go.'));
  const drawn = () => requestAnimationFrame(() => {
    const c = new MessageChannel();
    c.port1.onmessage = () => { probe.title = performance.now(); };
    c.port2.postMessage(0);
  });
  const observer = new MutationObserver(() => {
    if (probe.titleSeen || !titleIn()) return;
    probe.titleSeen = true;
    document.fonts.load('1em "DejaVu Sans Mono 437"').then(drawn);
  });
  observer.observe(document, {subtree: true, childList: true, characterData: true});
  addEventListener('DOMContentLoaded', () => {
    if (!probe.titleSeen && titleIn()) {
      probe.titleSeen = true;
      document.fonts.load('1em "DejaVu Sans Mono 437"').then(drawn);
    }
  });
  addEventListener('keydown', (e) => {
    const key = {pressed: performance.now()};
    probe.keys.push(key);
    const screen = document.getElementById('screen');
    const changes = new MutationObserver(() => {
      if (key.changed === undefined) key.changed = performance.now();
    });
    // A blank typed over a blank moves only the cursor: a style change.
    changes.observe(screen, {subtree: true, childList: true, characterData: true,
                             attributes: true});
    requestAnimationFrame(() => {
      key.frame = performance.now();
      key.inFrame = key.changed !== undefined;
      changes.disconnect();
    });
  }, true);
})();
"""


def Static(folder, rows):
    """A static page with the same rows: the page's own file, its script left out."""
    with open(os.path.join(folder, "index.html")) as f:
        html = f.read()
    for row in rows:
        escaped = row.replace("&", "&amp;").replace("<", "&lt;")
        html = html.replace('<div class="row"></div>', f'<div class="row">{escaped}</div>', 1)
    html = html.replace('<script src="vorna.js"></script>\n', "")
    html = html.replace('<script src="page.js"></script>\n', "")
    html = html.replace('<script src="panel.js" defer></script>\n', "")
    with open(os.path.join(folder, "static.html"), "w") as f:
        f.write(html)


def Descendants(root):
    """The pids of root's processes and all their descendants (the
    browser that chromium-driver started, and every process of it)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    found = {root}
    grew = True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in found and pid not in found:
                found.add(pid)
                grew = True
    return sorted(found)


def CpuTicks(pids):
    """Clock ticks used so far by each of pids, by kind: "page" for the
    renderer and GPU processes that run and draw the page, "browser" for the
    rest of Chromium (the browser process, the network service...)."""
    ticks = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().split(b"\0")
        except OSError:
            continue
        if not cmd[0].endswith(b"/chromium"):
            continue  # chromium-driver
        page = b"--type=renderer" in cmd or b"--type=gpu-process" in cmd
        ticks[pid] = ("page" if page else "browser", int(fields[11]) + int(fields[12]))
    return ticks


def Idle(driver, seconds):
    """Clock ticks of the page's processes and of the rest of Chromium, and
    the page's main-thread task time in ms (the DevTools protocol's
    TaskDuration), over seconds of waiting."""
    def Task():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
    driver.execute_cdp_cmd("Performance.enable", {})
    time.sleep(BLINK_SECONDS)  # the load settles and the cursor stops blinking
    pids = Descendants(driver.service.process.pid)
    before, task = CpuTicks(pids), Task()
    time.sleep(seconds)
    after, task = CpuTicks(pids), Task() - task
    used = {"page": 0, "browser": 0}
    for pid, (kind, ticks) in after.items():
        if pid in before:
            used[kind] += ticks - before[pid][1]
    return used["page"], used["browser"], task * 1000


def Median(values):
    return statistics.median(values)


def main():
    folder = sys.argv[1]
    work = tempfile.mkdtemp(prefix="vorna-web-bench-")
    try:
        site = os.path.join(work, "site")
        shutil.copytree(folder, site)
        with StaticServer(site) as url, Browser(1280, 800) as driver:
            page = Page(driver, url)
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})

            # What the page loads.
            page.Open()
            loaded = driver.execute_script(
                "return [location.href].concat(performance.getEntriesByType('resource')"
                ".map(e => e.name))")
            Static(site, page.Rows())
            files = []
            for name in loaded:
                path = name[len(url):] or "index.html"
                with open(os.path.join(site, path), "rb") as f:
                    data = f.read()
                files.append((path, len(data), len(gzip.compress(data, 9))))

            # Navigation to the title drawn, interleaved with the static page.
            def Start(path):
                driver.get("about:blank")
                driver.get(url + path)
                deadline = time.monotonic() + 30
                while True:
                    t = driver.execute_script("return window.probe && window.probe.title")
                    if t:
                        return t
                    if time.monotonic() > deadline:
                        raise RuntimeError(f"{path}: the title was never drawn")
                    time.sleep(0.01)
            Start("")
            Start("static.html")  # one of each first, to warm the server
            start, static = [], []
            for _ in range(RUNS):
                start.append(Start(""))
                static.append(Start("static.html"))

            # Idle: the static page, the title screen, the line editor.
            driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
            Start("static.html")
            idleStatic = Idle(driver, IDLE_SECONDS)
            page.Open()
            idleTitle = Idle(driver, IDLE_SECONDS)
            page.Click()
            page.Type("x")
            page.WaitForText("first name")
            page.Type("Ann\n")
            page.WaitForText("bothering you")
            idleEditor = Idle(driver, IDLE_SECONDS)

            # Keys, typed one at a time at a person's pace, a line at a time.
            driver.execute_script("window.probe.keys = []")
            text = "i feel tired and my mother says i work too hard "
            typed = 0
            while typed < KEYS:
                c = text[typed % len(text)]
                driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                    "type": "keyDown", "key": c, "text": c, "unmodifiedText": c})
                driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": c})
                typed += 1
                time.sleep(0.03)
                if typed % 40 == 0:
                    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                        "type": "keyDown", "key": "Enter", "code": "Enter",
                        "windowsVirtualKeyCode": 13, "text": "\r"})
                    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                        "type": "keyUp", "key": "Enter", "code": "Enter",
                        "windowsVirtualKeyCode": 13})
                    time.sleep(0.1)
            time.sleep(0.2)
            keys = [k for k in driver.execute_script("return window.probe.keys")
                    if "frame" in k]
    finally:
        shutil.rmtree(work, ignore_errors=True)

    total = sum(g for _, _, g in files)
    print("files the page loads (bytes, gzipped -9):")
    for path, raw, packed in files:
        print(f"  {path:28} {raw:7} {packed:7}")
    print(f"  {'all':28} {sum(r for _, r, _ in files):7} {total:7}")
    print()
    ms, sms = Median(start), Median(static)
    inFrame = sum(1 for k in keys if k["inFrame"])
    lag = [k["changed"] - k["pressed"] for k in keys if "changed" in k]
    frame = [k["frame"] - k["pressed"] for k in keys]

    def Cpu(idle):
        page, browser, task = idle
        return (f"in {IDLE_SECONDS:.0f} s: page's processes {page} ticks, the rest of "
                f"Chromium {browser}; page's main thread {task:.1f} ms = "
                f"{task / 10 / IDLE_SECONDS:.3f}%")

    def Met(ok):
        return "met" if ok else "NOT MET"

    rows = [
        ("everything the page loads, gzipped", "at most 100 KiB",
         f"{total / 1024:.1f} KiB in {len(files)} files", Met(total <= 100 * 1024)),
        ("navigation to the title drawn", "at most 2 x a static page with the same text",
         f"{ms:.0f} ms vs {sms:.0f} ms (medians of {RUNS} loads each, interleaved)",
         f"{ms / sms:.2f}, {Met(ms / sms <= 2)}"),
        ("key to glyph on the screen", "within the next animation frame",
         f"{inFrame} of {len(keys)} keys before their next frame; key to glyph "
         f"{Median(lag):.2f} ms median, {max(lag):.2f} ms at most; next frame "
         f"{Median(frame):.1f} ms after the key (median)",
         Met(inFrame == len(keys))),
        ("CPU, the static page left open (baseline)", "-", Cpu(idleStatic), "-"),
        ("CPU waiting on the title screen", "none measurable", Cpu(idleTitle),
         Met(idleTitle[0] <= idleStatic[0] + 1 and idleTitle[2] < IDLE_SECONDS)),
        ("CPU waiting in the line editor", "none measurable", Cpu(idleEditor),
         Met(idleEditor[0] <= idleStatic[0] + 1 and idleEditor[2] < IDLE_SECONDS)),
    ]
    print("| figure | goal | measured | verdict |")
    print("|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
