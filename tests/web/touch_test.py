#!/usr/bin/env python3
"""The web build on an emulated phone, by touch alone, and on desktop screens: the game played
from the disclaimer to the telephone and its end with the page's keys and taps (portrait and
landscape, no key over the screen), the typing field, the screen's whole-pixel size, the tab's
title, Tab leaving the canvas, the mute button, and the idle browser's CPU as a figure.

usage: touch_test.py BUILD_WEB_DIR CANVAS_CELLS_HELPER [SCREENSHOT_DIR]
"""
# SPDX-License-Identifier: GPL-2.0-or-later
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import (TEST_QUERY, Check, StaticServer, browser_cpu_seconds,  # noqa: E402
                          until, wait_state)
from cdp import Browser, BrowserError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PHONE_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko)"
               " Chrome/120.0.0.0 Mobile Safari/537.36")
# Counts the canvas's uploads, to show that an unchanged screen uploads nothing.
COUNT_UPLOADS = ("window.brunoltUploads = 0; (() => { const put ="
                 " CanvasRenderingContext2D.prototype.putImageData;"
                 " CanvasRenderingContext2D.prototype.putImageData = function() {"
                 " window.brunoltUploads++; return put.apply(this, arguments); }; })();")


def start(url, width, height, ratio, phone):
    browser = Browser()
    browser.open("about:blank")
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": phone})
    if phone:
        browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        browser.send("Emulation.setUserAgentOverride", {"userAgent": PHONE_AGENT})
    browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_UPLOADS})
    browser.send("Page.navigate", {"url": url + TEST_QUERY})
    return browser


def tap(browser, x, y):
    point = {"x": x, "y": y, "id": 1}
    browser.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    browser.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
    time.sleep(0.15)


def rect(browser, selector):
    return browser.evaluate(f"(() => {{ const r = document.querySelector({selector!r})"
                            ".getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()")


def tap_on(browser, selector, times=1):
    left, top, right, bottom = rect(browser, selector)
    for _ in range(times):
        tap(browser, (left + right) / 2, (top + bottom) / 2)


def key(browser, name, times=1):
    tap_on(browser, f'#keys button[data-key="{name}"]', times)


def keys_clear_of_canvas(browser):
    canvas = rect(browser, "#canvas")
    boxes = browser.evaluate("[...document.querySelectorAll('#keys button')].map(b => {"
                             " const r = b.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })")
    inside = browser.evaluate("(() => { const r = document.getElementById('keys').getBoundingClientRect();"
                              " return r.width > 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5; })()")
    overlap = [b for b in boxes if b[0] < canvas[2] and canvas[0] < b[2] and b[1] < canvas[3] and canvas[1] < b[3]]
    return len(boxes) == 11 and inside and not overlap


def to_telephone(browser, helper):
    until(browser, helper, "Premi un Tasto...", 60)
    tap_on(browser, "#canvas")
    until(browser, helper, "M  E  N  U", 30)
    key(browser, "ArrowRight", 2)
    key(browser, "Enter")
    until(browser, helper, "Numeri occupati:", 60)


def dial(browser, helper, number):
    """Dials a number digit by digit: the digit chosen, then dialled once it shows."""
    shown = ""
    for i, digit in enumerate(number):
        key(browser, "ArrowRight", int(digit))
        until(browser, helper, "Scelta N\u00b0" + digit, 30)
        key(browser, "Enter")
        shown += ("-" if i in (2, 4) else "") + digit
        if i < 5:
            until(browser, helper, "Numero di telefono:" + shown + " ", 60)


def idle_cpu(browser, what):
    """Prints the browser's CPU over 10 s and says whether the canvas took any upload."""
    uploads = browser.evaluate("window.brunoltUploads")
    before = browser_cpu_seconds(browser)
    time.sleep(10.0)
    used = (browser_cpu_seconds(browser) - before) / 10 * 100
    print(f"figure: browser CPU {what} {used:.1f} % of one core", flush=True)
    return browser.evaluate("window.brunoltUploads") - uploads


def phone_portrait(check, url, helper, shots):
    browser = start(url, 390, 844, 3, True)
    try:
        to_telephone(browser, helper)
        check(browser.evaluate("SDL.audioContext.brunoltUnlocked === true"),
              "portrait: the first touch starts the sound")
        check(browser.evaluate("matchMedia('(pointer: coarse)').matches && !document.getElementById('keys').hidden"),
              "portrait: the keys are shown on a touch screen")
        check(keys_clear_of_canvas(browser), "portrait: no key lies over the screen")
        labels = browser.evaluate("[...document.querySelectorAll('#keys button')].map(b => b.getAttribute('aria-label'))")
        check("Invio" in labels and "Freccia destra" in labels, f"portrait: keys named {labels}")
        if shots:
            browser.screenshot(os.path.join(shots, "touch_portrait.png"))
        key(browser, "F4")
        until(browser, helper, "Elenco sospetti:", 30)
        tap_on(browser, "#canvas")
        until(browser, helper, "Numeri occupati:", 30)
        check(True, "portrait: the suspect list opens with F4 and a tap closes it")

        # The culprit's number, dialled with the keys, ends the game with his confession.
        number = wait_state(browser, lambda s: len(s.get("culpritNumber", "")) == 6, 30,
                            "the culprit's number")["culpritNumber"]
        dial(browser, helper, number)
        until(browser, helper, "Mi avete scoperto", 60)
        check(True, "portrait: the culprit's number is dialled by touch and he confesses")
        tap_on(browser, "#canvas")

        # The name: the game waits for typed characters, the field opens with the focus, and
        # what the phone's keyboard types there reaches the game as keys.
        until(browser, helper, "Inserisci il tuo nome:", 60)
        browser.wait_for("!document.getElementById('typing-box').hidden &&"
                         " document.activeElement.id === 'typing'", 10, "the typing field")
        check(True, "portrait: the typing field opens when the game asks for the name")
        browser.send("Input.insertText", {"text": "Tocco"})
        until(browser, helper, "Tocco", 30)
        key(browser, "Enter")
        shown = until(browser, helper, "Minuti", 30)
        check("Tocco" in shown, "portrait: the name typed on the phone is in the table")
        key(browser, "Enter")
        browser.wait_for("document.getElementById('typing-box').hidden", 10,
                         "the typing field to close")
        check(True, "portrait: the field closes when the game stops waiting")
        until(browser, helper, "M  E  N  U", 60)
        key(browser, "ArrowRight", 2)
        key(browser, "Enter")
        until(browser, helper, "Numeri occupati:", 60)
        key(browser, "Escape")
        until(browser, helper, "Press any key to continue", 30)
        tap_on(browser, "#canvas")
        browser.wait_for("!document.getElementById('ended').hidden", 30, "the end cover")
        check(browser.evaluate("document.getElementById('canvas').classList.contains('ended')"),
              "portrait: after the end the screen is dimmed under the page's message")
    finally:
        browser.close()


def phone_landscape(check, url, helper, shots):
    browser = start(url, 844, 390, 3, True)
    try:
        to_telephone(browser, helper)
        check(True, "landscape: the telephone is reached by touch")
        check(keys_clear_of_canvas(browser), "landscape: no key lies over the screen")
        if shots:
            browser.screenshot(os.path.join(shots, "touch_landscape.png"))
        # A held arrow repeats (after half a second, every tenth), and stops when let go.
        browser.evaluate("window.arrows = 0; document.addEventListener('keydown',"
                         " e => { if (e.keyCode === 39) window.arrows++; })")
        left, top, right, bottom = rect(browser, '#keys button[data-key="ArrowRight"]')
        point = {"x": (left + right) / 2, "y": (top + bottom) / 2, "id": 1}
        browser.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        time.sleep(1.0)
        browser.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        held = browser.evaluate("window.arrows")
        time.sleep(0.5)
        check(held >= 3 and browser.evaluate("window.arrows") == held,
              f"landscape: a held arrow repeats and stops when let go ({held} presses in 1 s)")
    finally:
        browser.close()


def desktop(check, url, helper, width, height, measure, shots=None):
    browser = start(url, width, height, 1, False)
    titles = set()
    try:
        until(browser, helper, "Premi un Tasto...", 60)
        titles.add(browser.evaluate("document.title"))
        check(browser.evaluate("document.getElementById('keys').hidden"),
              f"{width}x{height}: no touch keys with a mouse")
        size = browser.evaluate("(() => { const c = document.getElementById('canvas');"
                                " const r = c.getBoundingClientRect();"
                                " return [r.width, r.height, c.width, c.height]; })()")
        check(size[2:] in ([640, 480], [320, 200]) and size[0] % size[2] == 0 and
              size[0] * size[3] == size[1] * size[2] and size[0] > size[2],
              f"{width}x{height}: the screen is a whole multiple (above 1) of the game's ({size})")
        browser.evaluate("document.getElementById('canvas').focus()")
        browser.key("Tab", "Tab", 9)
        check(browser.evaluate("document.activeElement.id") not in ("canvas", None, ""),
              f"{width}x{height}: Tab moves the focus out of the canvas")
        browser.evaluate("document.getElementById('canvas').focus()")
        browser.key(" ", "Space", 32, " ")
        until(browser, helper, "M  E  N  U", 30)
        titles.add(browser.evaluate("document.title"))
        if shots:
            browser.screenshot(os.path.join(shots, "browser.png"))
        if measure:
            # The menu's music: heard, then silenced by the page's button.
            browser.wait_for("BrunoltPage.audio.level() > 0.01", 10, "the menu's music")
            check(True, "the menu's music reaches the page's output")
            browser.evaluate("document.getElementById('mute').click()")
            time.sleep(0.3)
            levels = [browser.evaluate("BrunoltPage.audio.level()") for _ in range(10)]
            playing = browser.evaluate("SDL.audioContext.voices")
            check(max(levels) == 0 and playing > 0,
                  f"the mute button silences the music while it plays ({max(levels)}, {playing} voices)")
            check(browser.evaluate("localStorage.getItem('brunolt-muted')") == "1",
                  "the mute button is remembered")
            browser.evaluate("document.getElementById('mute').click()")
            browser.wait_for("SDL.audioContext.state === 'suspended'", 120, "the end of the music")
            check(True, "the audio rests when the music has ended")
            check(idle_cpu(browser, "at the menu after its music") == 0,
                  "an unchanged menu uploads nothing to the canvas")
            browser.key("ArrowRight", "ArrowRight", 39)
            browser.key("ArrowRight", "ArrowRight", 39)
            browser.key("Enter", "Enter", 13, "\r")
            until(browser, helper, "Numeri occupati:", 60)
            browser.key("ArrowRight", "ArrowRight", 39)
            time.sleep(2.0)
            idle_cpu(browser, "on the telephone between keys")
            titles.add(browser.evaluate("document.title"))
        check(titles == {"Brunolt"}, f"{width}x{height}: the tab's title stays Brunolt ({titles})")
    finally:
        browser.close()


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    build_web, helper = sys.argv[1], os.path.abspath(sys.argv[2])
    shots = sys.argv[3] if len(sys.argv) == 4 else None
    check = Check()
    server = StaticServer(build_web)
    url = server.url()
    try:
        for run in (lambda: phone_portrait(check, url, helper, shots),
                    lambda: phone_landscape(check, url, helper, shots),
                    lambda: desktop(check, url, helper, 1366, 768, True, shots),
                    lambda: desktop(check, url, helper, 1920, 1080, False)):
            try:
                run()
            except BrowserError as error:
                check(False, str(error))
    finally:
        server.stop()
    print(f"{check.passed} passed, {check.failed} failed")
    return 0 if check.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
