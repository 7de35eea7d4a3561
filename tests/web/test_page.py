"""The browser edition in headless Chromium, used as a person would.

Usage: test_page.py PAGE_DIR MEMSCREEN [unittest arguments, e.g. PageTest.test_paste]

PAGE_DIR is the built page (build/web/), served by Python's static server on
127.0.0.1; MEMSCREEN is the tool that runs the same program on the in-memory
device (tests/web/memscreen.cpp). Every test starts its own server and
browser, and ends by checking that the browser's console holds no error or
warning.
"""

import contextlib
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
from harness import accounts  # noqa: E402
from harness.screens import PROMPT, TITLE, WELCOME, Farewell, Greeting, Intro  # noqa: E402,F401
from webpage import ActionChains, Browser, Keys, Page, StaticServer  # noqa: E402

PAGE_DIR = None
MEMSCREEN = None


def InMemory(keys, seed):
    """The program on the in-memory device, given keys (bytes as a terminal
    sends them) and seed: its screen rows, cursor and plain transcript."""
    done = subprocess.run([MEMSCREEN, str(seed)], input=keys, capture_output=True, check=True,
                          timeout=120)
    return json.loads(done.stdout)


class PageTest(unittest.TestCase):
    width, height = 1280, 800

    def setUp(self):
        self.stack = contextlib.ExitStack()
        url = self.stack.enter_context(StaticServer(PAGE_DIR))
        self.driver = self.stack.enter_context(Browser(self.width, self.height))
        self.page = Page(self.driver, url)

    def tearDown(self):
        try:
            problems = [m for m in self.page.ConsoleMessages()
                        if m["level"] in ("SEVERE", "WARNING")]
        finally:
            self.stack.close()
        self.assertEqual(problems, [], "the browser's console")

    def Js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def Cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def Begin(self, name="Ann", fragment=""):
        """Opens the page, leaves the title screen with a key, gives the name."""
        self.page.Open(fragment)
        self.page.Click()
        self.page.Type("x")
        self.page.WaitForText(PROMPT)
        self.page.Type(name + "\n")
        self.page.WaitForText(Intro(name))

    def AwaitReply(self, after, timeout=30):
        """Waits until the line typed as after is answered; returns the reply."""
        def Answered():
            text = self.page.Text()
            return after in text and len(text) >= text.index(after) + 3 \
                and self.page.Cursor()[1] == 0
        self.page.WaitFor(Answered, "the reply to %r" % after, timeout)
        text = self.page.Text()
        return text[text.index(after) + 2]

    # --- A consultation ---

    def test_a_consultation_from_title_to_halt(self):
        page = self.page
        page.Open()
        self.assertEqual([r.rstrip() for r in page.Rows()], TITLE)
        self.assertEqual(self.driver.title, "Dr Vorna")
        self.assertEqual(self.Js("return document.documentElement.lang"), "en")

        page.Click()
        page.Type("x")
        page.WaitForText(PROMPT)
        self.assertEqual(page.Cursor(), [2, len(PROMPT) + 2, True])
        page.Type("Ann\n")
        page.WaitForText(Intro("Ann"))
        self.assertEqual(page.Text(), Greeting("Ann"))

        page.Type("I feel tirex\bd\n")
        reply = self.AwaitReply("I feel tired")
        self.assertRegex(reply, r"^(Ann, )?\S.*tired")
        self.assertEqual(page.Text(), Greeting("Ann") + ["I feel tired", "", reply])

        page.Type("bye\n")
        page.WaitFor(page.Ended, "the end of the consultation")
        self.assertEqual(page.Text()[-6:],
                         ["bye", "", Farewell("Ann"), "", "", "===>  HALT called"])
        self.assertFalse(page.Cursor()[2], "the cursor is gone after the halt")
        self.assertEqual(self.Js("return document.activeElement.id"), "again")

        # The screen reader hears the doctor, not the echo of what was typed.
        said = page.Said()
        for line in [WELCOME, PROMPT, Intro("Ann"), reply, Farewell("Ann"), "===>  HALT called"]:
            self.assertIn(line, said)
        self.assertNotIn("I feel tired", said)
        self.assertNotIn("bye", said)

    def test_ctrl_c_in_a_line_gives_the_warning(self):
        self.Begin()
        self.page.Type("i fe")
        self.page.WaitForText("i fe")
        self.page.Press("c", Keys.CONTROL)
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.assertEqual(self.page.Text()[-2:], ["i fe", "===>  warning"])

    def test_ctrl_c_with_text_selected_copies_it(self):
        self.Begin()
        self.Cdp("Browser.grantPermissions", origin=self.page.url.rstrip("/"),
                 permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        row = self.driver.find_elements("css selector", "#screen .row")[0]
        ActionChains(self.driver).double_click(row).perform()  # selects a word
        selected = self.Js("return getSelection().toString()")
        self.assertIn(selected, WELCOME.split())
        self.page.Press("c", Keys.CONTROL)
        copied = self.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], e => arguments[0](String(e)))")
        self.assertEqual(copied, selected)
        self.assertFalse(self.page.Ended())
        self.page.Click()
        self.page.Type("hello\n")
        self.AwaitReply("hello")

    def test_keys_without_characters_type_their_pc_codes(self):
        # As on the PC, the line editor takes an extended key's scan code as
        # typed: the arrows, Home, End, PgUp, PgDn, Insert, Delete, F1-F10.
        # F11 and F12 have codes above "z" and type nothing.
        self.Begin()
        keys = [Keys.ARROW_UP, Keys.ARROW_DOWN, Keys.ARROW_LEFT, Keys.ARROW_RIGHT, Keys.HOME,
                Keys.END, Keys.PAGE_UP, Keys.PAGE_DOWN, Keys.INSERT, Keys.DELETE, Keys.F1,
                Keys.F2, Keys.F3, Keys.F4, Keys.F5, Keys.F6, Keys.F7, Keys.F8, Keys.F9,
                Keys.F10, Keys.F11, Keys.F12, Keys.TAB]
        self.page.Type("".join(keys))
        want = "HPKMGOIQRS;<=>?@ABCD"
        self.page.WaitForText(want)
        self.assertEqual(self.page.Text()[-1], want)
        self.assertEqual(self.page.Cursor()[:2], [len(Greeting("Ann")), len(want)])

    def test_escape_at_the_name_prompt_gives_no_name(self):
        self.page.Open()
        self.page.Click()
        self.page.Type("x")
        self.page.WaitForText(PROMPT)
        self.page.Press(Keys.ESCAPE)
        self.page.WaitForText(Intro(""))
        self.assertEqual(self.page.Text()[2], PROMPT)

    def test_backspace_on_an_empty_line_rings_the_bell(self):
        self.Begin()
        self.page.Type("\b")
        self.page.WaitFor(lambda: self.Js(
            "return document.getElementById('screen').classList.contains('bell')"), "the bell")

    # --- Pastes ---

    def test_a_paste_types_its_characters(self):
        self.Begin()
        self.page.Paste("I feel tired\n")
        self.assertRegex(self.AwaitReply("I feel tired"), r"tired")

    def test_a_megabyte_paste_keeps_the_page_alive(self):
        # A megabyte of lines, with what a terminal drops (NUL, escape
        # sequences, characters outside code page 437, tabs) among them.
        rng = random.Random(14)
        words = ["I", "feel", "my", "mother", "you", "are", "computer", "dream", "why",
                 "because", "no", "yes", "friend", "\t", "\x00", "\x1b[1;5A", "\u263a", "\u20ac",
                 "\u00e9", "caf\u00e9", "\x1b[200~"]
        lines = []
        size = 0
        while size < 1 << 20:
            # Each line begins with a word: one that begins with what the
            # editor drops, or with blanks, could read as "bye".
            line = rng.choice(["I", "my", "you", "why"]) + " " + " ".join(
                rng.choice(words) for _ in range(rng.randint(1, 30)))
            lines.append(line)
            size += len(line.encode()) + 1
        text = "\n".join(lines) + "\nthat is all\n"

        self.Begin(fragment="#seed=777")
        # Counts the browser's turns and the screen's redraws while the paste is taken.
        self.Js("""
            window.turns = 0; window.redraws = 0;
            const channel = new MessageChannel();
            channel.port1.onmessage = () => { ++window.turns; if (!window.pasteDone) channel.port2.postMessage(0); };
            channel.port2.postMessage(0);
            new MutationObserver(() => ++window.redraws).observe(
                document.getElementById('screen'), {subtree: true, childList: true, characterData: true});
        """)
        self.page.Paste(text)
        self.AwaitReply("that is all", timeout=240)
        self.Js("window.pasteDone = true")
        turns, redraws = self.Js("return [window.turns, window.redraws]")
        self.assertGreater(turns, 20, "the page had turns of its event loop during the paste")
        self.assertGreater(redraws, 20, "the screen showed the paste going on")

        want = InMemory(b"x" + b"Ann\r" + text.encode(), 777)
        self.assertEqual(self.page.Rows(), want["rows"])

    # --- A fixed seed ---

    def test_with_a_seed_the_screen_equals_the_in_memory_device(self):
        lines = ["I feel tired all the time", "My mother says I work too hard",
                 "I dream about computers", "You are not listening to me",
                 "Well, nobody listens to me.", "I am sad", "because you hate me",
                 "Do you remember my friend?", "I can not sleep"]
        # The seed put in the address of the open page starts afresh with it.
        self.Begin(name="Bob")
        self.Begin(fragment="#seed=4321")
        keys = b"x" + b"Ann\r"
        for line in lines:
            self.page.Type(line[:5] + "zz\b\b" + line[5:] + "\n")
            self.AwaitReply(line)
            keys += (line[:5] + "zz\x7f\x7f" + line[5:] + "\r").encode()
        want = InMemory(keys, 4321)
        self.assertEqual(self.page.Rows(), want["rows"])
        self.assertEqual(self.page.Cursor(), [want["row"], want["col"], True])

    def test_save_gives_the_plain_transcript_and_consult_again_starts_afresh(self):
        self.Begin(name="Ann", fragment="#seed=99")
        typed = ["I feel tired", "you are a computer", "bye"]
        for line in typed:
            self.page.Type(line + "\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        # Saved as a person saves it: the link clicked, the file downloaded.
        downloads = self.stack.enter_context(tempfile.TemporaryDirectory())
        self.Cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        self.driver.find_element("id", "save").click()
        path = os.path.join(downloads, "consultation.txt")
        self.page.WaitFor(lambda: os.path.exists(path), "the download")
        with open(path, encoding="utf-8", newline="") as f:
            saved = f.read()
        want = InMemory(("xAnn\r" + "".join(t + "\r" for t in typed)).encode(), 99)
        self.assertEqual(saved, want["transcript"])
        self.assertTrue(saved.endswith("\n===>  HALT called\n"))

        self.driver.find_element("id", "again").click()
        self.page.WaitForText("Hit any key to go.")
        self.assertEqual(self.Js("return location.hash"), "", "a fresh start has a fresh seed")
        self.assertFalse(self.page.Ended())
        self.page.Click()
        self.page.Type("x")
        self.page.WaitForText(PROMPT)

    # --- Behind the reply ---

    LINES = ["I feel you are mean to me", "do you think i am mad", "the weather is nice",
             "can you help me with my work"]

    def Consult(self, seed):
        """A consultation with a seed and LINES; the keys as a terminal sends them."""
        self.Begin(fragment="#seed=%d" % seed)
        keys = b"xAnn\r"
        for line in self.LINES:
            self.page.Type(line + "\n")
            self.AwaitReply(line)
            keys += line.encode() + b"\r"
        return keys

    def ScreenBox(self):
        return self.Js("const r = document.getElementById('screen').getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height];")

    def Accessible(self, node_id):
        """The role, name and expanded state screen readers get for an element."""
        node = self.Cdp("DOM.querySelector", nodeId=self.Cdp("DOM.getDocument")["root"]["nodeId"],
                        selector="#" + node_id)["nodeId"]
        ax = self.Cdp("Accessibility.getPartialAXTree", nodeId=node,
                      fetchRelatives=False)["nodes"][0]
        states = {p["name"]: p["value"]["value"] for p in ax.get("properties", [])}
        return ax["role"]["value"], ax["name"]["value"], states.get("expanded")

    def test_behind_the_reply_opened_by_keyboard_shows_the_last_turn(self):
        keys = self.Consult(2718)
        want = InMemory(keys, 2718)
        rows = self.page.Rows()
        self.assertEqual(rows, want["rows"])
        box = self.ScreenBox()

        # Closed, the panel is one button, and the screen is where and as
        # large as it is without the panel at all.
        self.assertTrue(self.Js("return document.getElementById('behind-panel').hidden"))
        self.assertEqual(self.Accessible("behind-button"), ("button", "Behind the reply", False))
        self.Js("""const b = document.getElementById('behind'), l = document.querySelector('link[href="panel.css"]');
                   window.kept = [b, l]; b.remove(); l.remove();""")
        self.assertEqual(self.ScreenBox(), box, "the screen without the panel")
        self.Js("""document.getElementById('help').after(window.kept[0]);
                   document.head.append(window.kept[1]);""")
        self.page.WaitFor(lambda: self.ScreenBox() == box, "the panel's style back")

        # Opened from the keyboard: Tab from the screen reaches the button.
        self.assertEqual(self.Js("return document.activeElement.id"), "keys")
        self.page.Press(Keys.TAB)
        self.assertEqual(self.Js("return document.activeElement.id"), "behind-button")
        self.page.Press(Keys.ENTER)
        self.page.WaitFor(lambda: not self.Js(
            "return document.getElementById('behind-panel').hidden"), "the panel to open")
        self.assertEqual(self.Accessible("behind-button"), ("button", "Behind the reply", True))
        role, name, _ = self.Accessible("behind-log")
        self.assertEqual((role, name), ("region", "How each reply was made, the latest last"))
        self.assertEqual(self.Js("return document.activeElement.id"), "behind-button")

        # It shows every turn's account, the latest last and in view, each the
        # same as the program writes (the start's says how long the page's
        # title waited); the last one's reply is the one on the screen.
        shown = self.Js("return Array.from(document.querySelectorAll('#behind-log pre'),"
                        " p => Array.from(p.children, s => s.textContent).join('\\n'))")
        shown = accounts.Split("\n\n".join(shown))
        told = accounts.Split(want["accounts"])
        self.assertEqual(shown[1:], told[1:])
        self.assertEqual(told[-1][0], "Turn 4")
        self.assertEqual(shown[0][0], "Start")
        self.assertIn("  Fixed:    #seed=2718 takes its place: the seed is 2718", shown[0])
        self.assertEqual(accounts.Reply(told[-1]).rstrip(), rows[19].rstrip())
        in_view = self.Js("""const log = document.getElementById('behind-log');
            const last = log.lastElementChild.getBoundingClientRect(), r = log.getBoundingClientRect();
            return last.bottom <= r.bottom + 1 && r.bottom <= innerHeight;""")
        self.assertTrue(in_view, "the latest account in view")
        # Keys pressed in the panel are the panel's: the Enter that opened it
        # and a letter typed after it left the screen as it was.
        self.page.Type("x")
        time.sleep(0.3)
        self.assertEqual(self.page.Rows(), rows)

        # Back on the screen, typing goes to the doctor, and the new turn's
        # account comes in as the latest.
        self.page.Press(Keys.TAB, Keys.SHIFT)
        self.assertEqual(self.Js("return document.activeElement.id"), "keys")
        self.page.Type("hello\n")
        self.AwaitReply("hello")
        last = self.Js("return document.querySelector('#behind-log pre:last-child').textContent")
        self.assertTrue(last.startswith("Turn 5  Typed:    \"hello\""), last)

        # Closed again, the screen is as large as before.
        self.page.Press(Keys.TAB)
        self.page.Press(Keys.ENTER)
        self.page.WaitFor(lambda: self.ScreenBox() == box, "the screen back to its size")
        self.assertEqual(self.Accessible("behind-button")[2], False)

    def test_behind_the_reply_saves_the_accounts(self):
        keys = self.Consult(99)
        downloads = self.stack.enter_context(tempfile.TemporaryDirectory())
        self.Cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        self.driver.find_element("id", "behind-button").click()
        # A click with the mouse leaves the keys to the doctor.
        self.assertNotEqual(self.Js("return document.activeElement.id"), "behind-button")
        self.driver.find_element("id", "behind-save").click()
        path = os.path.join(downloads, "accounts.txt")
        self.page.WaitFor(lambda: os.path.exists(path), "the download")
        with open(path, encoding="utf-8", newline="") as f:
            saved = f.read()
        want = InMemory(keys, 99)["accounts"]
        self.assertTrue(saved.startswith("Start\n"), saved[:100])
        self.assertEqual(saved[saved.index("Turn 1\n"):], want[want.index("Turn 1\n"):])
        # The consultation itself is saved as ever, the accounts left out.
        self.page.Type("bye\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.driver.find_element("id", "save").click()
        consultation = os.path.join(downloads, "consultation.txt")
        self.page.WaitFor(lambda: os.path.exists(consultation), "the download")
        with open(consultation, encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), InMemory(keys + b"bye\r", 99)["transcript"])

    # --- The page ---

    def test_waiting_in_the_line_editor_costs_nothing(self):
        # Once the cursor has stopped blinking, nothing runs until a key: the
        # page's main thread is busy for well under 1% of the time.
        self.Begin()
        self.page.WaitFor(lambda: self.Js("return document.getAnimations().length") == 0,
                          "the cursor to stop blinking", timeout=60)
        self.Cdp("Performance.enable")

        def Busy():
            metrics = self.Cdp("Performance.getMetrics")["metrics"]
            return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
        before = Busy()
        time.sleep(3)
        self.assertLess(Busy() - before, 0.03, "seconds of main-thread work in 3 s")
        self.page.Type("I feel tired\n")
        self.AwaitReply("I feel tired")

    def test_nothing_comes_from_elsewhere_and_nothing_is_kept(self):
        self.Begin()
        self.page.Type("hello\n")
        self.AwaitReply("hello")
        loaded = self.Js("return performance.getEntriesByType('resource').map(e => e.name)")
        origin = self.page.url.rstrip("/")
        self.assertTrue(loaded)
        for name in loaded:
            self.assertTrue(name.startswith(origin + "/"), name)
        self.assertEqual(self.Js("return document.cookie"), "")
        self.assertEqual(self.Js("return localStorage.length + sessionStorage.length"), 0)
        databases = self.driver.execute_async_script(
            "indexedDB.databases().then(d => arguments[0](d.length))")
        self.assertEqual(databases, 0)

    def test_the_screen_is_text_one_line_per_row(self):
        self.page.Open()
        rows = self.page.Rows()
        self.assertEqual(len(rows), 25)
        self.assertEqual({len(r) for r in rows}, {80})
        # Copying the screen gives its lines.
        self.Js("getSelection().selectAllChildren(document.getElementById('screen'))")
        selected = self.Js("return getSelection().toString()").split("\n")
        self.assertIn(TITLE[3], [line.rstrip() for line in selected])

    def AssertWholeScreenInView(self):
        box = self.Js("""
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.right, r.top, r.bottom, innerWidth, innerHeight,
                    document.documentElement.scrollWidth];""")
        left, right, top, bottom, width, height, scrollWidth = box
        self.assertGreaterEqual(left, 0)
        self.assertLessEqual(right, width, "all 80 columns in view")
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(bottom, height, "all 25 rows in view")
        self.assertLessEqual(scrollWidth, width, "nothing to scroll sideways")

    def test_at_200_percent_zoom(self):
        # 200% zoom on this window: half the CSS pixels, each two device pixels.
        self.Cdp("Emulation.setDeviceMetricsOverride", width=self.width // 2,
                 height=self.height // 2 - 100, deviceScaleFactor=2, mobile=False)
        self.Begin()
        self.AssertWholeScreenInView()
        self.page.Type("I feel tired\n")
        self.AwaitReply("I feel tired")

    def test_a_phone_held_sideways_with_its_on_screen_keyboard(self):
        self.Cdp("Emulation.setDeviceMetricsOverride", width=844, height=390,
                 deviceScaleFactor=3, mobile=True)
        self.Cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.page.Open()
        self.AssertWholeScreenInView()
        self.Cdp("Input.synthesizeTapGesture", x=400, y=150, tapCount=1, gestureSourceType="touch")
        self.page.WaitFor(lambda: self.Js("return document.activeElement.id") == "keys",
                          "the text area that opens the keyboard to have the focus")
        # An on-screen keyboard sends no key codes: text comes as input.
        self.Cdp("Input.insertText", text="x")
        self.page.WaitForText(PROMPT)
        self.Cdp("Input.insertText", text="Ann")
        self.Cdp("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter",
                 windowsVirtualKeyCode=13, text="\r")
        self.page.WaitForText(Intro("Ann"))
        # A word composed by the keyboard's input method, and its backspace.
        for partial in ["I", "I f", "I fe", "I feel"]:
            self.Cdp("Input.imeSetComposition", text=partial, selectionStart=len(partial),
                     selectionEnd=len(partial))
        self.Cdp("Input.insertText", text="I feel")
        self.Cdp("Input.insertText", text=" tiredd")
        self.Cdp("Input.dispatchKeyEvent", type="rawKeyDown", key="Unidentified",
                 windowsVirtualKeyCode=229, commands=["deleteBackward"])
        self.page.WaitForText("I feel tired")
        self.Cdp("Input.insertText", text="\n")
        self.assertRegex(self.AwaitReply("I feel tired"), "tired")


def main():
    global PAGE_DIR, MEMSCREEN
    PAGE_DIR, MEMSCREEN = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
