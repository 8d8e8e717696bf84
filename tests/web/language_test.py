#!/usr/bin/env python3
"""The web build's language switch in headless Chromium from a plain static server: Italian at
first; "English" chosen on the page starts the game again in English with the page's own words
(status line, buttons, names of the touch keys, the end cover); the choice is remembered after a
reload, a browser that refuses its storage plays Italian, and "Italiano" brings Italian back.

usage: language_test.py BUILD_WEB_DIR CANVAS_CELLS_HELPER [SCREENSHOT_DIR]
"""
# SPDX-License-Identifier: GPL-2.0-or-later
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Check, StaticServer, press, status, until  # noqa: E402
from cdp import Browser, BrowserError  # noqa: E402

NO_STORAGE = ("Object.defineProperty(window, 'localStorage', {get() {"
              " throw new DOMException('refused', 'SecurityError'); }});")
# The page's words that a player reads or hears before the first key.
PAGE_WORDS = ("[document.documentElement.lang, document.getElementById('status').textContent,"
              " document.getElementById('mute').textContent,"
              " document.getElementById('canvas').getAttribute('aria-label'),"
              " document.getElementById('typing').placeholder,"
              " document.querySelector('#keys button[data-key=\"F4\"]').textContent,"
              " document.querySelector('#keys button[data-key=\"ArrowRight\"]')"
              ".getAttribute('aria-label')]")
ITALIAN = ["it", "Un tasto, un clic o un tocco accende il suono.", "Audio: sì",
           "Lo schermo del gioco", "Scrivi qui il nome", "F4 Sospetti", "Freccia destra"]
ENGLISH = ["en", "A key, a click or a touch turns the sound on.", "Sound: on",
           "The game's screen", "Type the name here", "F4 Suspects", "Right arrow"]


def choose(browser, code):
    browser.evaluate(f"document.querySelector('#language a[data-lang={code}]').click()")
    browser.wait_for(f"window.brunoltLanguage === '{code}'", 60, f"the page in {code}")


def loaded(browser, helper, prompt):
    """Waits for the game's first prompt; the page's words read before any key."""
    until(browser, helper, prompt, 60)
    browser.wait_for("document.getElementById('status').textContent !== '' &&"
                     " !document.getElementById('status').textContent.endsWith('...')", 30,
                     "the end of loading")
    return browser.evaluate(PAGE_WORDS)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    build_web, helper = sys.argv[1], os.path.abspath(sys.argv[2])
    shots = sys.argv[3] if len(sys.argv) == 4 else None
    check = Check()
    server = StaticServer(build_web)
    browser = None
    try:
        browser = Browser()
        browser.open(server.url())
        browser.wait_for("document.getElementById('language') !== null", 60, "the switch")
        switch = browser.evaluate("document.getElementById('language').textContent")
        check(switch == "Italiano | English", f"the page shows the switch ({switch!r})")
        words = loaded(browser, helper, "Premi un Tasto...")
        check(words == ITALIAN, f"the game and the page are Italian at first ({words})")

        choose(browser, "en")
        words = loaded(browser, helper, "Press a Key...")
        check(words == ENGLISH, f"English starts the game and the page in English ({words})")
        press(browser, "space")
        shown = until(browser, helper, "M  E  N  U", 30)
        check("I N S T R U C T I O N S" in shown or "P L A Y" in shown,
              "the menu is in English")
        if shots:
            browser.screenshot(os.path.join(shots, "english_menu.png"))
        press(browser, "right", 2)
        press(browser, "enter")
        until(browser, helper, "Busy numbers:", 60)
        press(browser, "esc")
        until(browser, helper, "Press any key to continue", 30)
        press(browser, "space")
        browser.wait_for("!document.getElementById('ended').hidden", 30, "the end cover")
        cover = browser.evaluate("document.getElementById('ended').innerText")
        said = status(browser)
        check(cover.split() == "The program has ended. Play again".split() and
              said == "The program has ended. Reload the page to play again.",
              f"the end is told in English ({cover!r}, {said!r})")

        browser.reload()
        browser.wait_for("window.brunoltLanguage === 'en'", 60, "the reloaded page")
        until(browser, helper, "Press a Key...", 60)
        check(True, "the choice is remembered after a reload")

        browser.open(server.url(), NO_STORAGE)
        words = loaded(browser, helper, "Premi un Tasto...")
        check(words == ITALIAN, f"a browser that refuses its storage plays Italian ({words})")

        browser.open(server.url())
        until(browser, helper, "Press a Key...", 60)
        choose(browser, "it")
        words = loaded(browser, helper, "Premi un Tasto...")
        check(words == ITALIAN, f"Italiano brings the Italian game and page back ({words})")
    except BrowserError as error:
        check(False, str(error))
    finally:
        if browser is not None:
            browser.close()
        server.stop()
    print(f"{check.passed} passed, {check.failed} failed")
    return 0 if check.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
