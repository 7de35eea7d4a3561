"""The built page (build/web/) served by Python's own static server on
127.0.0.1 and driven as a person would, in headless Chromium through
chromium-driver or in headless Firefox through WebDriver BiDi (bidi.py):
clicks, taps and key presses are the browser's own input events, not calls
into the page. Shared by the tests (tests/web/) and the figures
(bench/web_bench.py)."""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

CHROMIUM = "/usr/lib/chromium/chromium"
DRIVER = "/usr/bin/chromedriver"
ROWS, COLS = 25, 80


@contextlib.contextmanager
def StaticServer(folder):
    """Serves folder on a free port of 127.0.0.1; yields the base URL."""
    server = subprocess.Popen(
        [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1",
         "--directory", folder, "0"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = server.stdout.readline()
        match = re.search(r"port (\d+)", line)
        if not match:
            raise RuntimeError(f"http.server did not start: {line!r}")
        yield f"http://127.0.0.1:{match.group(1)}/"
    finally:
        server.terminate()
        server.wait(10)
        server.stdout.close()


def ChromiumOptions(profile, width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}", "--hide-scrollbars"]:
        options.add_argument(flag)
    if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


@contextlib.contextmanager
def Browser(width=1280, height=800):
    """A fresh headless Chromium with a profile of its own."""
    profile = tempfile.mkdtemp(prefix="vorna-chromium-")
    driver = None
    try:
        driver = webdriver.Chrome(service=Service(DRIVER),
                                  options=ChromiumOptions(profile, width, height))
        yield driver
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


class Chromium:
    """The engine's side of a Page in Chromium: Selenium, and the DevTools
    protocol where WebDriver has no word for it."""

    name = "chromium"

    def __init__(self, driver):
        self.driver = driver

    def Navigate(self, url):
        self.driver.get(url)

    def Js(self, body, *args):
        return self.driver.execute_script(body, *args)

    def Cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def Keys(self, actions):
        chain = ActionChains(self.driver)
        for what, key in actions:
            if what == "down":
                chain.key_down(key)
            else:
                chain.key_up(key)
        chain.perform()

    def Tap(self, x, y, pointer="mouse", count=1):
        if pointer == "touch":
            self.Cdp("Input.synthesizeTapGesture", x=x, y=y, tapCount=count,
                     gestureSourceType="touch")
            return
        self.Cdp("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for n in range(1, count + 1):
            for kind in ["mousePressed", "mouseReleased"]:
                self.Cdp("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                         clickCount=n)

    def Screenshot(self):
        return self.driver.get_screenshot_as_png()

    def Viewport(self, width, height, scale=1, mobile=False):
        self.Cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=scale, mobile=mobile)
        if mobile:
            self.Cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def Messages(self):
        levels = {"SEVERE": "error", "WARNING": "warn"}
        return [(levels.get(m["level"], m["level"].lower()), m["message"])
                for m in self.driver.get_log("browser")]


class Page:
    """One visit of the page in a browser: engine is Chromium(driver), a
    bidi.Firefox, or a Selenium driver for Chromium."""

    def __init__(self, engine, url):
        self.engine = engine if hasattr(engine, "Keys") else Chromium(engine)
        self.url = url

    def Open(self, fragment=""):
        self.engine.Navigate(self.url + fragment)
        self.WaitForText("Hit any key to go.")

    def Js(self, body, *args):
        return self.engine.Js(body, *args)

    # --- Reading ---

    def Rows(self):
        return self.Js("return Array.from(document.querySelectorAll('#screen .row'), r => r.textContent)")

    def Row(self, n):
        rows = self.Rows()
        return rows[n] if n < len(rows) else ""

    def Text(self):
        """The screen as lines, trailing blanks and empty lines at the end left out."""
        lines = [r.rstrip() for r in self.Rows()]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def Cursor(self):
        """The cursor's (row, col) as the page shows it, and whether it is on."""
        return self.Js("""
            const s = document.getElementById('screen').style;
            return [Number(s.getPropertyValue('--row')), Number(s.getPropertyValue('--col')),
                    !document.getElementById('cursor').classList.contains('off')];""")

    def Said(self):
        """The lines given to screen readers so far."""
        return self.Js("return Array.from(document.querySelectorAll('#said p'), p => p.textContent)")

    def Typed(self):
        """What the hidden text area holds: the line being typed."""
        return self.Js("return document.getElementById('keys').value")

    def Ended(self):
        return self.Js("return !document.getElementById('end').hidden")

    def Box(self, selector):
        """The element's box in the viewport, and the viewport's size:
        [left, right, top, bottom, width, height]."""
        return self.Js("""
            const r = document.querySelector(arguments[0]).getBoundingClientRect();
            return [r.left, r.right, r.top, r.bottom, innerWidth, innerHeight];""", selector)

    def Problems(self):
        """The console's errors and warnings so far."""
        return [m for m in self.engine.Messages() if m[0] in ("error", "warn", "warning")]

    def WaitFor(self, condition, what, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            if condition():
                return
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {timeout} s for {what}; the screen shows:\n"
                                     + "\n".join(self.Text()))
            time.sleep(0.02)

    def WaitForText(self, text, timeout=30):
        self.WaitFor(lambda: any(text in r for r in self.Rows()), repr(text), timeout)

    def WaitForCursor(self, row, col, timeout=30):
        self.WaitFor(lambda: self.Cursor()[:2] == [row, col], f"the cursor at ({row}, {col})",
                     timeout)

    # --- Input, as a person gives it ---

    def Click(self, selector="#screen", pointer="mouse"):
        """A click (or with pointer "touch", a tap) in the middle of the element."""
        left, right, top, bottom = self.Box(selector)[:4]
        self.engine.Tap((left + right) / 2, (top + bottom) / 2, pointer)

    def Type(self, text):
        """Presses the keys for text; "\\n" is Enter, "\\b" Backspace."""
        keys = text.replace("\n", Keys.ENTER).replace("\b", Keys.BACKSPACE)
        actions = []
        for k in keys:
            actions += [("down", k), ("up", k)]
        self.engine.Keys(actions)

    def Press(self, key, *modifiers):
        """Presses key with the modifiers held."""
        self.engine.Keys([("down", m) for m in modifiers] + [("down", key), ("up", key)]
                         + [("up", m) for m in reversed(modifiers)])

    def Paste(self, text):
        """Puts text on the clipboard and pastes it with Ctrl-V (Chromium)."""
        self.engine.Cdp("Browser.grantPermissions", origin=self.url.rstrip("/"),
                        permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        self.engine.driver.execute_async_script(
            "navigator.clipboard.writeText(arguments[0]).then(arguments[1], e => arguments[1](String(e)))",
            text)
        self.Press("v", Keys.CONTROL)
