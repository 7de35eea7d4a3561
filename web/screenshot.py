"""Takes the picture of the page in the README (docs/web.png): the built page
in headless Chromium at 1280x800, seed 1, the consultation that
scripts/screen.sh types in the terminal.

    screenshot.py PAGE_DIR OUT.png
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from webpage import Browser, Page, StaticServer  # noqa: E402

LINES = ["I feel tired all the time", "My mother says I work too hard",
         "I dream about computers", "You are not listening to me",
         "Well, nobody listens to me."]


def main():
    folder, out = sys.argv[1], sys.argv[2]
    with StaticServer(folder) as url, Browser(1280, 800) as driver:
        page = Page(driver, url)
        page.Open("#seed=1")
        page.Click()
        page.Type("x")
        page.WaitForText("first name")
        page.Type("Ann\n")
        page.WaitForText("bothering you")
        for line in LINES:
            page.Type(line + "\n")
            page.WaitFor(lambda: line in page.Text() and page.Cursor()[1] == 0
                         and page.Text().index(line) + 2 < len(page.Text()), line)
        # The cursor lit, as it stands between blinks.
        driver.execute_script("for (const a of document.getAnimations()) a.finish()")
        driver.save_screenshot(out)


if __name__ == "__main__":
    main()
