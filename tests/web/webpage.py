"""The built page (build/web/) served by Python's own static server on
127.0.0.1 and driven in headless Chromium through chromium-driver, as a
person would: clicks, key presses and pastes are the browser's own input
events (the DevTools protocol's Input domain), not calls into the page.
Shared by the tests (tests/web/) and the figures (bench/web_bench.py)."""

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


class Page:
    """One visit of the page in a browser."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def Open(self, fragment=""):
        self.driver.get(self.url + fragment)
        self.WaitForText("Hit any key to go.")

    # --- Reading ---

    def Rows(self):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#screen .row'), r => r.textContent)")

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
        return self.driver.execute_script("""
            const s = document.getElementById('screen').style;
            return [Number(s.getPropertyValue('--row')), Number(s.getPropertyValue('--col')),
                    !document.getElementById('cursor').classList.contains('off')];""")

    def Said(self):
        """The lines given to screen readers so far."""
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#said p'), p => p.textContent)")

    def Ended(self):
        return self.driver.execute_script("return !document.getElementById('end').hidden")

    def ConsoleMessages(self):
        return self.driver.get_log("browser")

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

    def Click(self):
        self.driver.find_element("id", "screen").click()

    def Type(self, text):
        """Presses the keys for text; "\\n" is Enter, "\\b" Backspace."""
        keys = text.replace("\n", Keys.ENTER).replace("\b", Keys.BACKSPACE)
        ActionChains(self.driver).send_keys(keys).perform()

    def Press(self, key, modifier=None):
        chain = ActionChains(self.driver)
        if modifier:
            chain.key_down(modifier)
        chain.send_keys(key)
        if modifier:
            chain.key_up(modifier)
        chain.perform()

    def Paste(self, text):
        """Puts text on the clipboard and pastes it with Ctrl-V."""
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.driver.execute_async_script(
            "navigator.clipboard.writeText(arguments[0]).then(arguments[1], e => arguments[1](String(e)))",
            text)
        self.Press("v", Keys.CONTROL)
