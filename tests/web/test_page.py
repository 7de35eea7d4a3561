"""The browser edition in headless Chromium and headless Firefox, used as a
person would.

Usage: test_page.py PAGE_DIR MEMSCREEN AXE_JS [unittest arguments, e.g.
       ChromiumTest.test_a_paste_types_its_characters]

PAGE_DIR is the built page (build/web/), served by Python's static server on
127.0.0.1 (or opened from disk, for the test that does so); MEMSCREEN is the
tool that runs the same program on the in-memory device
(tests/web/memscreen.cpp); AXE_JS is axe-core's axe.min.js. PageTest's cases
run in both engines (ChromiumTest and FirefoxTest); ChromiumTest adds those
that need the DevTools protocol (the clipboard, downloads, CPU figures).
Every test starts its own server and browser, and ends by checking that the
browser's console holds no error or warning.

Input methods differ between the engines' drivers: in Chromium the DevTools
protocol composes as an input method does (Input.imeSetComposition, then
Input.insertText commits), with Chromium's own events and its own edits of
the text area; WebDriver BiDi has no input method, so in Firefox the test
dispatches the events Firefox sends, in Firefox's order (compositionend
before the last input event), and edits the text area as Firefox would.
"""

import contextlib
import io
import json
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
import bidi  # noqa: E402
from harness import accounts  # noqa: E402
from harness.screens import PROMPT, RECORD, TITLE, WELCOME, Farewell, Greeting, Intro  # noqa: E402
from PIL import Image  # noqa: E402
from webpage import ActionChains, Browser, Keys, Page, StaticServer  # noqa: E402

PAGE_DIR = None
MEMSCREEN = None
AXE_JS = None

# The rules of WCAG 2.2 at levels A and AA, as axe-core tags them, and the
# enhanced (AAA) contrast rule.
WCAG_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]
AAA_RULES = ["color-contrast-enhanced"]


def InMemory(keys, seed):
    """The program on the in-memory device, given keys (bytes as a terminal
    sends them) and seed: its screen rows, cursor and plain transcript."""
    done = subprocess.run([MEMSCREEN, str(seed)], input=keys, capture_output=True, check=True,
                          timeout=120)
    return json.loads(done.stdout)


def Trimmed(rows):
    """Rows as the page holds them: without the blanks that pad them to 80."""
    return [r.rstrip(" ") for r in rows]


class PageTest(unittest.TestCase):
    """The cases that run in both engines (run through ChromiumTest and
    FirefoxTest)."""

    engine = None
    width, height = 1280, 800

    @classmethod
    def setUpClass(cls):
        if cls is PageTest:
            raise unittest.SkipTest("run through ChromiumTest and FirefoxTest")

    def setUp(self):
        self.stack = contextlib.ExitStack()
        self.url = self.stack.enter_context(StaticServer(PAGE_DIR))
        if self.engine == "firefox":
            self.browser = self.stack.enter_context(bidi.Browser(self.width, self.height))
            self.page = Page(self.browser, self.url)
        else:
            self.driver = self.stack.enter_context(Browser(self.width, self.height))
            self.page = Page(self.driver, self.url)

    def tearDown(self):
        try:
            problems = self.page.Problems()
        finally:
            self.stack.close()
        self.assertEqual(problems, [], "the browser's console")

    def Js(self, script, *args):
        return self.page.Js(script, *args)

    def Begin(self, name="Ann", fragment=""):
        """Opens the page, leaves the title screen with a key, gives the name."""
        self.page.Open(fragment)
        self.GoIn(name)

    def ToNamePrompt(self):
        """From the title screen shown: a click on the screen and a key, and
        the name asked for."""
        self.page.Click()
        self.page.Type("x")
        self.page.WaitForText(PROMPT)

    def GoIn(self, name="Ann"):
        """From the title screen shown to the doctor's question, the name given."""
        self.ToNamePrompt()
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

    def Compose(self, steps, commit):
        """An input method's composition in the text area: steps are the
        texts it shows as it goes, commit the text it commits."""
        if self.engine == "chromium":
            for s in steps:
                self.page.engine.Cdp("Input.imeSetComposition", text=s, selectionStart=len(s),
                                     selectionEnd=len(s))
            self.page.engine.Cdp("Input.insertText", text=commit)
            return
        self.Js("""
            const [steps, commit] = arguments;
            const t = document.getElementById('keys');
            const start = t.selectionStart;
            let end = t.selectionEnd;
            const put = (text) => { t.setRangeText(text, start, end, 'end'); end = start + text.length; };
            const input = (data, isComposing) => t.dispatchEvent(new InputEvent('input',
                {inputType: 'insertCompositionText', data, isComposing, bubbles: true}));
            t.dispatchEvent(new CompositionEvent('compositionstart', {data: '', bubbles: true}));
            for (const s of steps) {
              t.dispatchEvent(new CompositionEvent('compositionupdate', {data: s, bubbles: true}));
              put(s);
              input(s, true);
            }
            t.dispatchEvent(new CompositionEvent('compositionupdate', {data: commit, bubbles: true}));
            put(commit);
            t.dispatchEvent(new CompositionEvent('compositionend', {data: commit, bubbles: true}));
            input(commit, false);""", steps, commit)

    def Axe(self, what):
        """axe-core's violations of the WCAG 2.2 A and AA rules and of the
        AAA contrast rule, and what it could not decide (it leaves to a
        person, such as an aria-label where no role takes one)."""
        if not self.Js("return typeof axe !== 'undefined'"):
            with open(AXE_JS) as f:
                self.Js(f.read() + "\nreturn true;")
        found = self.Js("""
            const tags = arguments[0], rules = arguments[1];
            const say = (rs) => rs.map((r) => r.id + ': ' + r.nodes.map((n) => n.target.join(' ') +
                ' (' + n.failureSummary + ')').join('; '));
            return axe.run(document, {runOnly: {type: 'tag', values: tags}}).then((a) =>
              axe.run(document, {runOnly: {type: 'rule', values: rules}}).then((b) =>
                [say(a.violations), say(b.violations), say(a.incomplete.concat(b.incomplete))]));
            """, WCAG_TAGS, AAA_RULES)
        self.assertEqual(found, [[], [], []], what)

    # --- A consultation ---

    def test_a_consultation_from_title_to_halt(self):
        page = self.page
        page.Open()
        self.assertEqual(Trimmed(page.Rows()), TITLE)
        self.assertEqual(self.Js("return document.title"), "Dr Vorna")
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

    def test_the_log_holds_what_the_doctor_says_once_and_no_title_nor_typing(self):
        # The screen reader's log: the doctor's lines, each once, in order;
        # not the title screen, nor a key or a line the visitor typed (the
        # text area holds what is being typed, and the reader says it).
        page = self.page
        page.Open()
        self.assertEqual(page.Said(), [], "the title screen is not in the log")
        self.assertEqual(self.Js("return document.getElementById('begin').hidden"), False)
        page.Click()
        page.Type("x")
        page.WaitForText(PROMPT)
        self.assertEqual(self.Js("return document.getElementById('begin').hidden"), True)
        page.Type("An")
        page.WaitForText(PROMPT + "  An")
        self.assertEqual(page.Typed(), "An")
        page.Type("n\n")
        page.WaitForText(Intro("Ann"))
        self.assertEqual(page.Typed(), "")
        page.Type("I feel tirex\b")
        page.WaitFor(lambda: page.Text()[-1] == "I feel tire", "the line typed")
        self.assertEqual(page.Typed(), "I feel tire")
        page.Type("d\n")
        reply = self.AwaitReply("I feel tired")
        page.Type("bye\n")
        page.WaitFor(page.Ended, "the end of the consultation")
        self.assertEqual(page.Said(), [WELCOME, PROMPT, RECORD, Intro("Ann"), reply.strip(),
                                       Farewell("Ann"), "===>  HALT called"])

    def test_the_log_keeps_the_last_fifty_lines_of_a_long_consultation(self):
        self.Begin(fragment="#seed=5")
        lines = [f"I feel tired {n}" for n in range(60)]
        self.page.Type("".join(line + "\n" for line in lines))
        self.AwaitReply(lines[-1], timeout=120)
        said = self.page.Said()
        self.assertEqual(len(said), 50)
        self.assertEqual(said[-1], self.page.Text()[-1].strip(), "the last reply is the log's last")

    def test_ctrl_c_in_a_line_gives_the_warning(self):
        self.Begin()
        self.page.Type("i fe")
        self.page.WaitForText("i fe")
        self.page.Press("c", Keys.CONTROL)
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.assertEqual(self.page.Text()[-2:], ["i fe", "===>  warning"])

    def test_ctrl_d_ends_a_line_that_holds_nothing(self):
        # In a line that holds something Ctrl-D is dropped; once the line is
        # erased it is the end of the input, as at a terminal.
        self.Begin()
        self.page.Type("ab")
        self.page.WaitForText("ab")
        self.page.Press("d", Keys.CONTROL)
        self.page.Type("\b")
        self.page.WaitFor(lambda: self.page.Text()[-1] == "a", "the b erased")
        self.assertFalse(self.page.Ended())
        self.page.Type("\b")
        self.page.Press("d", Keys.CONTROL)
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.assertEqual(self.page.Text()[-1], "===>  warning")

    def test_keys_without_characters_type_their_pc_codes(self):
        # As on the PC, the line editor takes an extended key's scan code as
        # typed: the arrows, Home, End, PgUp, PgDn, Insert, Delete, and the
        # function keys the browser does not use (F2, F4, F8, F9).
        self.Begin()
        keys = [Keys.ARROW_UP, Keys.ARROW_DOWN, Keys.ARROW_LEFT, Keys.ARROW_RIGHT, Keys.HOME,
                Keys.END, Keys.PAGE_UP, Keys.PAGE_DOWN, Keys.INSERT, Keys.DELETE, Keys.F2,
                Keys.F4, Keys.F8, Keys.F9]
        self.page.Type("".join(keys))
        want = "HPKMGOIQRS<>BC"
        self.page.WaitForText(want)
        self.assertEqual(self.page.Text()[-1], want)
        self.assertEqual(self.page.Cursor()[:2], [len(Greeting("Ann")), len(want)])

    def test_the_browsers_own_keys_stay_the_browsers(self):
        # Each key press is seen after the page's own handler: the page takes
        # (prevents) the program's keys and leaves the browser's shortcuts
        # alone. The test itself then keeps the browser from acting on them
        # (a reload would end the test).
        self.Begin()
        self.Js("""
            window.seen = [];
            addEventListener('keydown', (e) => {
              if (['Control', 'Shift', 'Alt'].includes(e.key)) return;
              window.seen.push([(e.ctrlKey ? 'Ctrl+' : '') + (e.shiftKey ? 'Shift+' : '') +
                                (e.altKey ? 'Alt+' : '') + e.key, e.defaultPrevented]);
              e.preventDefault();
            });""")
        ctrl, shift, alt = Keys.CONTROL, Keys.SHIFT, Keys.ALT
        cases = [  # (keys, their name in the event, taken by the page)
            (("f", ctrl), "Ctrl+f", False), (("p", ctrl), "Ctrl+p", False),
            (("s", ctrl), "Ctrl+s", False), (("r", ctrl), "Ctrl+r", False),
            (("h", ctrl), "Ctrl+h", False), (("z", ctrl), "Ctrl+z", False),
            (("i", ctrl, shift), "Ctrl+Shift+I", False), (("d", alt), "Alt+d", False),
            ((Keys.F1,), "F1", False), ((Keys.F3,), "F3", False), ((Keys.F5,), "F5", False),
            ((Keys.F6,), "F6", False), ((Keys.F7,), "F7", False), ((Keys.F10,), "F10", False),
            ((Keys.F11,), "F11", False), ((Keys.F12,), "F12", False), ((Keys.TAB,), "Tab", False),
            ((Keys.TAB, shift), "Shift+Tab", False),
            # Ctrl-D while the line holds the q: taken, and dropped by the program.
            (("q",), "q", True), (("d", ctrl), "Ctrl+d", True),
            ((Keys.BACKSPACE,), "Backspace", True), (("l", ctrl), "Ctrl+l", True),
            ((Keys.F2,), "F2", True), ((Keys.ARROW_LEFT,), "ArrowLeft", True),
        ]
        for keys, _, _ in cases:
            self.page.Press(*keys)
        self.page.WaitForText("<K")
        self.assertEqual([tuple(s) for s in self.Js("return window.seen")],
                         [(name, taken) for _, name, taken in cases])
        self.assertEqual(self.page.Text()[-1], "<K", "q, erased; F2 and the left arrow typed")
        self.assertFalse(self.page.Ended())

    def test_ctrl_l_draws_the_screen_again(self):
        self.Begin()
        self.page.Type("I feel")
        self.page.WaitForText("I feel")
        before = self.page.Rows()
        # Something else writes over the page (a translation, an extension).
        self.Js("""
            const rows = document.querySelectorAll('#screen .row');
            rows[0].textContent = 'Bonjour.';
            rows[8].textContent = '';""")
        self.page.Press("l", Keys.CONTROL)
        self.page.WaitFor(lambda: self.page.Rows() == before, "the screen drawn again")
        self.page.Type(" tired\n")
        self.AwaitReply("I feel tired")

    def test_escape_at_the_name_prompt_gives_no_name(self):
        self.page.Open()
        self.ToNamePrompt()
        self.page.Press(Keys.ESCAPE)
        self.page.WaitForText(Intro(""))
        self.assertEqual(self.page.Text()[2], PROMPT)

    def test_backspace_on_an_empty_line_rings_the_bell(self):
        self.Begin()
        self.page.Type("\b")
        self.page.WaitFor(lambda: self.Js(
            "return document.getElementById('screen').classList.contains('bell')"), "the bell")

    # --- Input methods ---

    def test_compositions_lose_nothing_typed_before_them(self):
        page = self.page
        page.Open()
        self.ToNamePrompt()
        # A dead key: the accent alone, then the accented letter, which the
        # name may hold (code page 437 has it).
        page.Type("Jos")
        page.WaitForText(PROMPT + "  Jos")
        self.Compose(["\u00b4"], "\u00e9")
        page.WaitForText(PROMPT + "  Jos\u00e9")
        # A circumflex composed: the "^" shown meanwhile is what is replaced.
        self.Compose(["^"], "\u00ea")
        page.WaitForText(PROMPT + "  Jos\u00e9\u00ea")
        page.Type("\b\n")
        page.WaitForText(Intro("Jos\u00e9"))
        # A tilde in a line, whose "~" and "\u00f1" the line editor does not
        # take; then a CJK word, which it cannot show.
        page.Type("I feel sa")
        page.WaitForText("I feel sa")
        self.Compose(["~"], "\u00f1")
        page.Type("d")
        page.WaitForText("I feel sad")
        self.Compose(["\u306b", "\u306b\u307b", "\u306b\u307b\u3093", "\u65e5\u672c"],
                     "\u65e5\u672c")
        page.Type(" today\n")
        self.AwaitReply("I feel sad today")
        self.assertEqual(page.Text()[:3], [WELCOME, "", PROMPT + "  Jos\u00e9"])
        self.assertEqual(page.Typed(), "")

    # --- From disk ---

    def test_a_whole_consultation_from_the_folder_opened_from_disk(self):
        self.page = Page(self.page.engine, "file://" + os.path.join(os.path.abspath(PAGE_DIR), "index.html"))
        self.Begin()
        self.page.Type("I feel tired\n")
        self.assertRegex(self.AwaitReply("I feel tired"), "tired")
        self.page.Type("bye\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.assertEqual(self.page.Text()[-1], "===>  HALT called")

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
        self.assertEqual(self.page.Rows(), Trimmed(want["rows"]))
        self.assertEqual(self.page.Cursor(), [want["row"], want["col"], True])

    # --- The page ---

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
        self.assertEqual(self.Js("return indexedDB.databases().then(d => d.length)"), 0)

    def test_the_screen_is_text_one_line_per_row(self):
        self.page.Open()
        rows = self.page.Rows()
        self.assertEqual(len(rows), 25)
        self.assertEqual(rows, Trimmed(TITLE), "no blanks padding a row to 80")
        # Copying the screen gives its lines.
        self.Js("getSelection().selectAllChildren(document.getElementById('screen'))")
        selected = self.Js("return getSelection().toString()").split("\n")
        self.assertIn(TITLE[3].rstrip(), selected)

    def test_axe_finds_nothing_on_the_title_in_a_consultation_and_at_the_end(self):
        self.page.Open()
        self.Axe("the title screen")
        self.GoIn()
        self.page.Type("I feel tired\n")
        self.AwaitReply("I feel tired")
        self.page.Type("I fe")
        self.Axe("in a consultation")
        self.page.Type("\n bye\nbye\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.Axe("at the end")

    def test_the_cursor_is_a_thick_underline_seen_in_a_screenshot(self):
        self.Begin()
        self.Js("for (const a of document.getAnimations()) a.finish()")  # lit, between blinks
        box = self.page.Box("#cursor")
        cell = self.Js("""
            const r = document.querySelector('#screen .row').getBoundingClientRect();
            return [r.height, r.width / 80, devicePixelRatio];""")
        height, width, scale = cell
        self.assertGreaterEqual(box[3] - box[2], height / 5, "at least a fifth of the cell high")
        self.assertAlmostEqual(box[1] - box[0], width, delta=1)
        shot = Image.open(io.BytesIO(self.page.engine.Screenshot())).convert("L")
        # The cell the cursor is in, from the screenshot: lit where the
        # cursor is, as much as the box says.
        left, top = round(box[0] * scale), round((box[3] - height) * scale)
        part = shot.crop((left, top, left + round(width * scale), top + round(height * scale)))
        lit = sum(1 for v in part.getdata() if v > 128) / (part.width * part.height)
        self.assertGreaterEqual(lit, 0.18, "share of the cursor's cell lit in the screenshot")

    def AssertInView(self, selector, what):
        left, right, top, bottom, width, height = self.page.Box(selector)
        self.assertGreaterEqual(left, 0, what)
        self.assertLessEqual(right, width, what)
        self.assertGreaterEqual(top, 0, what)
        self.assertLessEqual(bottom, height, what)

    def AssertWholeScreenInView(self):
        self.AssertInView("#screen", "all 80 columns and 25 rows in view")
        self.assertLessEqual(self.Js("return document.documentElement.scrollWidth"),
                             self.Js("return innerWidth"), "nothing to scroll sideways")

    def test_at_200_percent_zoom(self):
        # 200% zoom on this window: half the CSS pixels, each two device pixels.
        self.page.engine.Viewport(self.width // 2, self.height // 2 - 100, 2)
        self.Begin()
        self.AssertWholeScreenInView()
        self.AssertInView("#help", "the help line in view")
        self.page.Type("I feel tired\n")
        self.AwaitReply("I feel tired")

    def test_a_phone_held_sideways_shows_how_to_begin_and_a_tap_begins(self):
        self.page.engine.Viewport(740, 360, 3, mobile=True)
        self.page.Open()
        self.AssertWholeScreenInView()
        self.AssertInView("#help", "the help line in view")
        self.AssertInView("#begin", "the line that says how to begin in view")
        self.assertIn("tap the screen", self.Js("return document.getElementById('begin').textContent"))
        self.assertEqual(Trimmed(self.page.Rows()), TITLE, "the title as the program draws it")
        self.page.Click(pointer="touch")
        self.page.WaitForText(PROMPT)
        self.assertEqual(self.Js("return document.activeElement.id"), "keys",
                         "the text area, which opens the keyboard, has the focus")
        self.assertFalse(self.Js("return !document.getElementById('begin').hidden"))
        self.assertEqual(self.page.Text()[2], PROMPT, "the tap typed nothing at the prompt")

    def test_behind_the_reply_open_leaves_nothing_to_scroll(self):
        # Beside the screen or below it, however many lines the column's width
        # wraps the help and the panel's own words to, the log gives up the
        # height they take.
        self.Begin()
        self.page.Type("I remember my mother\n")
        self.AwaitReply("I remember my mother")
        self.Js("document.getElementById('behind-button').click()")
        self.page.WaitFor(lambda: not self.Js(
            "return document.getElementById('behind-panel').hidden"), "the panel to open")
        for width, height in [(1280, 800), (1024, 625), (1366, 560), (1920, 940), (800, 1000), (600, 900)]:
            with self.subTest(window=(width, height)):
                self.page.engine.Viewport(width, height, 1)
                self.page.WaitFor(lambda: self.Js(
                    "return document.documentElement.scrollHeight <= innerHeight"),
                    "nothing to scroll at %dx%d" % (width, height))
                self.AssertWholeScreenInView()
                self.AssertInView("#behind-log", "the log in view")
                self.AssertInView("#behind-save", "its button in view")


class ChromiumTest(PageTest):
    engine = "chromium"

    def Cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def Save(self):
        """Saves the consultation as a person does (the link clicked, the
        file downloaded); returns the file's text."""
        downloads = self.stack.enter_context(tempfile.TemporaryDirectory())
        self.Cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        self.driver.find_element("id", "save").click()
        path = os.path.join(downloads, "consultation.txt")
        self.page.WaitFor(lambda: os.path.exists(path), "the download")
        with open(path, encoding="utf-8", newline="") as f:
            return f.read()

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
        self.assertEqual(self.page.Rows(), Trimmed(want["rows"]))

    # --- Saving ---

    def test_save_gives_the_plain_transcript_and_consult_again_starts_afresh(self):
        self.Begin(name="Ann", fragment="#seed=99")
        typed = ["I feel tired", "you are a computer", "bye"]
        for line in typed:
            self.page.Type(line + "\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        saved = self.Save()
        want = InMemory(("xAnn\r" + "".join(t + "\r" for t in typed)).encode(), 99)
        self.assertEqual(saved, want["transcript"])
        self.assertTrue(saved.endswith("\n===>  HALT called\n"))

        self.driver.find_element("id", "again").click()
        self.page.WaitForText("Hit any key to go.")
        self.assertEqual(self.Js("return location.hash"), "", "a fresh start has a fresh seed")
        self.assertFalse(self.page.Ended())
        self.assertEqual(self.page.Said(), [], "a fresh log")
        self.ToNamePrompt()

    def test_a_second_consultation_saves_only_its_own_transcript(self):
        self.Begin(name="Ann")
        self.page.Type("I feel tired\nbye\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        self.driver.find_element("id", "again").click()
        self.page.WaitForText("Hit any key to go.")
        self.GoIn("Bob")
        self.page.Type("I dream about computers\nbye\n")
        self.page.WaitFor(self.page.Ended, "the end of the consultation")
        saved = self.Save()
        self.assertIn("I dream about computers\n", saved)
        self.assertNotIn("I feel tired", saved)
        self.assertNotIn("Ann", saved)
        self.assertEqual(saved.count("===>  HALT called"), 1)
        heading = next(line for line in TITLE if line.strip())
        self.assertTrue(saved.startswith(heading), "the second consultation's title first")
        self.assertEqual(saved.count(heading), 1)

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
        self.assertEqual(rows, Trimmed(want["rows"]))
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
        # axe cannot tell the colours behind accounts scrolled out of the
        # log's view: judged with the log and its column at their full
        # height for the while.
        lift = """for (const id of ['beside', 'behind-log'])
                      document.getElementById(id).style.maxHeight = arguments[0];"""
        self.Js(lift, "none")
        self.Axe("with the panel open")
        self.Js(lift, "")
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

    # --- The page's figures ---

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

    def test_a_phone_keyboard_types_and_composes_words(self):
        self.page.engine.Viewport(844, 390, 3, mobile=True)
        self.page.Open()
        self.AssertWholeScreenInView()
        self.page.Click(pointer="touch")
        self.page.WaitForText(PROMPT)
        self.assertEqual(self.Js("return document.activeElement.id"), "keys")
        # An on-screen keyboard sends no key codes: text comes as input.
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
        self.assertEqual(self.page.Typed(), "I feel tired")
        self.Cdp("Input.insertText", text="\n")
        self.assertRegex(self.AwaitReply("I feel tired"), "tired")


class FirefoxTest(PageTest):
    engine = "firefox"


def main():
    global PAGE_DIR, MEMSCREEN, AXE_JS
    PAGE_DIR, MEMSCREEN, AXE_JS = sys.argv[1], sys.argv[2], sys.argv[3]
    del sys.argv[1:4]
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
