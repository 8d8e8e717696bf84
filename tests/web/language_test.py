#!/usr/bin/env python3
"""The web build's language switch in headless Chromium: Italian at first, "English" chosen on
the page starts the game again in English with the page's own words, and the choice is
remembered after a reload; "Italiano" brings the Italian game back.

usage: language_test.py BUILD_WEB_DIR CANVAS_CELLS_HELPER
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import HERE, Check, free_port, press, until  # noqa: E402
from cdp import Browser, BrowserError  # noqa: E402


def choose(browser, code):
    browser.evaluate(f"document.querySelector('#language a[data-lang={code}]').click()")
    browser.wait_for(f"window.brunoltLanguage === '{code}'", 60, f"the page in {code}")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build_web, helper = sys.argv[1], os.path.abspath(sys.argv[2])
    check = Check()
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "..", "web", "serve.py"),
                               build_web, str(port)])
    browser = None
    try:
        browser = Browser()
        browser.open(f"http://127.0.0.1:{port}/")
        browser.wait_for("window.crossOriginIsolated === true", 30, "a cross-origin isolated page")
        browser.wait_for("document.getElementById('language') !== null", 60, "the switch")
        switch = browser.evaluate("document.getElementById('language').textContent")
        check(switch == "Italiano | English", f"the page shows the switch ({switch!r})")
        until(browser, helper, "Premi un Tasto...", 60)
        check(True, "the game is Italian at first")

        choose(browser, "en")
        until(browser, helper, "Press a Key...", 60)
        check(True, "English on the page starts the game in English")
        press(browser, "space")
        shown = until(browser, helper, "I N S T R U C T I O N S", 30)
        check("P L A Y" in shown, "the menu is in English")
        status = browser.evaluate("document.getElementById('status').textContent")
        check(status == "A key or a click turns the sound on.",
              f"the page's status line follows the language ({status!r})")

        browser.reload()
        browser.wait_for("window.brunoltLanguage === 'en'", 60, "the reloaded page")
        until(browser, helper, "Press a Key...", 60)
        check(True, "the choice is remembered after a reload")

        choose(browser, "it")
        until(browser, helper, "Premi un Tasto...", 60)
        check(True, "Italiano brings the Italian game back")
    except BrowserError as error:
        check(False, str(error))
    finally:
        if browser is not None:
            browser.close()
        server.terminate()
        server.wait()
    print(f"{check.passed} passed, {check.failed} failed")
    return 0 if check.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
