"""A small WebDriver BiDi client for Debian's firefox-esr, headless: the
page's tests run in a second engine through it (Debian packages no
geckodriver; Firefox speaks BiDi itself on --remote-debugging-port).

Only what the tests use: a session, navigation, script evaluation, input
actions (keys, a mouse or a finger), screenshots, the viewport, and the
console's messages. Commands are sent one at a time and answered in order;
events that arrive meanwhile are kept.
"""

import asyncio
import base64
import contextlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websockets

FIREFOX = "/usr/bin/firefox-esr"

# A profile that keeps Firefox quiet: no first-run pages, no updates, no
# network of its own.
PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.autoDisableScopes": 0,
    "browser.download.useDownloadDir": True,
    "ui.caretBlinkTime": -1,
}


class BidiError(RuntimeError):
    pass


class Firefox:
    """One headless Firefox with a profile of its own, and a BiDi session on
    its first tab."""

    def __init__(self, width, height):
        self.profile = tempfile.mkdtemp(prefix="vorna-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in PREFS.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", f"--width={width}", f"--height={height}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.stderr = []
        self.loop = asyncio.new_event_loop()
        self.socket = None
        self.next = 0
        self.events = []
        listening = threading.Event()
        address = []

        def Drain():
            for line in self.process.stderr:
                self.stderr.append(line)
                match = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
                if match and not address:
                    address.append(match.group(1))
                    listening.set()
            listening.set()
        self.drain = threading.Thread(target=Drain, daemon=True)
        self.drain.start()
        if not listening.wait(60) or not address:
            self.Quit()
            raise BidiError("firefox-esr did not start its BiDi server:\n" + "".join(self.stderr[-20:]))
        async def Connect():
            return await websockets.connect(address[0] + "/session", max_size=64 << 20,
                                            ping_interval=None)
        self.socket = self.loop.run_until_complete(Connect())
        self.Command("session.new", capabilities={})
        self.Command("session.subscribe", events=["log.entryAdded"])
        self.context = self.Command("browsingContext.getTree")["contexts"][0]["context"]
        self.Viewport(width, height)

    # --- The protocol ---

    async def _Command(self, method, params):
        self.next += 1
        ask = self.next
        await self.socket.send(json.dumps({"id": ask, "method": method, "params": params}))
        while True:
            message = json.loads(await self.socket.recv())
            if message.get("type") == "event":
                self.events.append(message)
            elif message.get("id") == ask:
                if message.get("type") == "error":
                    raise BidiError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message["result"]

    def Command(self, method, **params):
        return self.loop.run_until_complete(asyncio.wait_for(self._Command(method, params), 120))

    def Quit(self):
        if self.socket is not None:
            with contextlib.suppress(Exception):
                self.Command("browser.close")
            with contextlib.suppress(Exception):
                self.loop.run_until_complete(self.socket.close())
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)
        self.loop.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- What the tests use ---

    def Navigate(self, url):
        self.Command("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def Js(self, body, *args):
        """Runs body (a function body, as Selenium's execute_script takes it)
        in the page with args; returns its value (awaited when a promise)
        through JSON."""
        function = ("function(json) { const r = (function() {" + body + "\n}).apply(null, JSON.parse(json));"
                    " return Promise.resolve(r).then(v => JSON.stringify(v === undefined ? null : v)); }")
        result = self.Command("script.callFunction", functionDeclaration=function,
                              arguments=[{"type": "string", "value": json.dumps(list(args))}],
                              target={"context": self.context}, awaitPromise=True,
                              resultOwnership="none")
        if result["type"] == "exception":
            raise BidiError("script: " + result["exceptionDetails"]["text"])
        return json.loads(result["result"]["value"])

    def Keys(self, actions):
        """actions: ("down" or "up", key) pairs; keys as WebDriver names them
        (Selenium's Keys constants are the same code points)."""
        self.Command("input.performActions", context=self.context, actions=[{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown" if what == "down" else "keyUp", "value": key}
                        for what, key in actions]}])

    def Tap(self, x, y, pointer="mouse", count=1):
        """Presses and releases at (x, y) of the viewport with a mouse or a
        finger ("touch"), count times."""
        steps = [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"}]
        for _ in range(count):
            steps += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.Command("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": pointer, "parameters": {"pointerType": pointer},
            "actions": steps}])
        self.Command("input.releaseActions", context=self.context)

    def Screenshot(self):
        """The viewport as PNG bytes."""
        data = self.Command("browsingContext.captureScreenshot", context=self.context)["data"]
        return base64.b64decode(data)

    def Viewport(self, width, height, scale=None, mobile=False):
        """The viewport's size in CSS pixels, and device pixels to one (a
        phone's touch screen is what Tap with "touch" gives: mobile is
        Chromium's)."""
        params = {"context": self.context, "viewport": {"width": width, "height": height}}
        if scale is not None:
            params["devicePixelRatio"] = scale
        self.Command("browsingContext.setViewport", **params)

    def Messages(self):
        """The console's messages so far, as (level, text)."""
        self.Command("browsingContext.getTree", maxDepth=0)  # takes in the events sent until now
        return [(e["params"].get("level"), e["params"].get("text"))
                for e in self.events if e.get("method") == "log.entryAdded"]


@contextlib.contextmanager
def Browser(width=1280, height=800):
    firefox = Firefox(width, height)
    try:
        yield firefox
    finally:
        firefox.Quit()


if __name__ == "__main__":
    # A try by hand: firefox-esr answers, and shows a page.
    with Browser() as b:
        b.Navigate("data:text/html,<p>hello")
        print(b.Js("return [document.body.textContent, innerWidth, innerHeight]"))
        time.sleep(0.1)
        print(b.Messages())
