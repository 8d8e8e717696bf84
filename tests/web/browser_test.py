#!/usr/bin/env python3
"""The web build played in headless Chromium from a plain static server (no special headers,
no SharedArrayBuffer): a whole won game to the high-score table, the record kept across a
reload, the end prompt and the page's own message; the page inside a frame of another site;
the page offline after one visit; and the player's word for a missing file, a browser without
WebAssembly and refused storage.

usage: browser_test.py BUILD_WEB_DIR CANVAS_CELLS_HELPER [--figures]
       --figures also measures the closing note's figures (cold loads, idle CPU)
"""
# SPDX-License-Identifier: GPL-2.0-or-later
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, BrowserError  # noqa: E402

SAVED_TABLE = "/save/brunolt/tempo.max"
TEST_QUERY = "?brunolt-test"
# Before the page's own scripts: the page must play without shared memory at all.
NO_SHARED_MEMORY = "delete window.SharedArrayBuffer;"

KEYS = {
    "space": (" ", "Space", 32, " "),
    "enter": ("Enter", "Enter", 13, "\r"),
    "right": ("ArrowRight", "ArrowRight", 39, None),
    "left": ("ArrowLeft", "ArrowLeft", 37, None),
    "esc": ("Escape", "Escape", 27, None),
}


class Check:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def __call__(self, ok, what):
        print(("ok     " if ok else "FAILED ") + what, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class StaticServer:
    """A plain static server, as any host is: no headers of its own; stopped and started again
    on the same port for the offline check."""

    def __init__(self, directory, host="127.0.0.1"):
        self.directory, self.host, self.port = directory, host, free_port()
        self.process = None
        self.start()

    def start(self):
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", self.host, "--directory",
             self.directory, str(self.port)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection((self.host, self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise BrowserError("the static server did not start")

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait()
            self.process = None

    def url(self):
        return f"http://{self.host}:{self.port}/"


def screen_text(browser, helper):
    """The canvas's text rows, recognised by the native helper."""
    width, height, rgba = browser.canvas()
    rgb = bytearray(width * height * 3)
    rgb[0::3] = rgba[0::4]
    rgb[1::3] = rgba[1::4]
    rgb[2::3] = rgba[2::4]
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)
    done = subprocess.run([helper], input=ppm, capture_output=True, timeout=30)
    return done.stdout.decode("utf-8", "replace")


def until(browser, helper, text, timeout_s):
    deadline = time.monotonic() + timeout_s
    shown = ""
    while time.monotonic() < deadline:
        try:
            shown = screen_text(browser, helper)
        except BrowserError:  # the page is still loading
            shown = ""
        if text in shown:
            return shown
        time.sleep(0.2)
    raise BrowserError(f"the screen never showed {text!r}; it shows:\n{shown}")


def press(browser, name, times=1):
    key, code, key_code, text = KEYS[name]
    for _ in range(times):
        browser.key(key, code, key_code, text)
        time.sleep(0.1)


def type_text(browser, text):
    for c in text:
        browser.key(c, "Key" + c.upper(), ord(c.upper()), c)
        time.sleep(0.1)


def canvas_has_drawn(browser):
    return browser.evaluate(
        "(() => { const c = document.getElementById('canvas');"
        " if (!c || !c.width) return false;"
        " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        " for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) return true;"
        " return false; })()")


def status(browser):
    return browser.evaluate("document.getElementById('status').textContent")


def game_state(browser):
    """The game's state as the replay driver reads it (the page answers it only on a test URL)."""
    text = browser.evaluate(
        "(() => { const p = Module._BrunoltTestState && Module._BrunoltTestState();"
        " return p ? Module.UTF8ToString(p) : null; })()")
    return json.loads(text) if text else None


def wait_state(browser, accept, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        state = game_state(browser)
        if state is not None and accept(state):
            return state
        time.sleep(0.1)
    raise BrowserError(f"timed out waiting for {what}")


def dial_culprit(browser):
    """Dials the culprit's number digit by digit, each once the dial has taken the one before;
    returns the number and how many different frames the first digit's pulses showed."""
    state = wait_state(browser, lambda s: len(s.get("culpritNumber", "")) == 6 and
                       s["digitCount"] == 0 and not s["callInProgress"], 30, "a ready dial")
    number = state["culpritNumber"]
    press(browser, "left", state["digitValue"])
    frames = set()
    for count, digit in enumerate(number, 1):
        press(browser, "right", int(digit))
        press(browser, "enter")
        # The pulses of a digit move the dial's marker from frame to frame (a 0 takes ten).
        pulses_end = time.monotonic() + 1.5
        while count == 1 and time.monotonic() < pulses_end:
            frames.add(zlib.crc32(browser.canvas()[2]))
            time.sleep(0.05)
        if count < len(number):
            wait_state(browser, lambda s, c=count: s["digitCount"] >= c, 30, f"digit {count}")
    return number, len(frames)


def first_frame_s(browser, url, init_script=None):
    started = time.monotonic()
    browser.open(url, init_script)
    deadline = started + 60
    while not canvas_has_drawn(browser):
        if time.monotonic() > deadline:
            raise BrowserError(f"the canvas stayed black; the page says {status(browser)!r}")
        time.sleep(0.02)
    return time.monotonic() - started


def browser_cpu_seconds(browser):
    """CPU time used so far by the browser and all its processes."""
    total = 0.0
    ticks = os.sysconf("SC_CLK_TCK")
    pending = [browser.process.pid]
    while pending:
        pid = pending.pop()
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / ticks
            with open(f"/proc/{pid}/task/{pid}/children") as children:
                pending += [int(c) for c in children.read().split()]
        except OSError:
            pass
    return total


def idle_cpu_percent(browser, seconds=10.0):
    before = browser_cpu_seconds(browser)
    time.sleep(seconds)
    return (browser_cpu_seconds(browser) - before) / seconds * 100


def won_game(check, browser, server, helper, figures):
    """Disclaimer, menu, telephone, the culprit dialled, the record typed into the table, the
    table kept after a reload; then Esc on the telephone ends with the end prompt."""
    url = server.url() + TEST_QUERY
    started = time.monotonic()
    print(f"figure: first frame {first_frame_s(browser, url, NO_SHARED_MEMORY):.2f} s after the"
          " page was opened (with the wait for the next whole second)")
    check(browser.evaluate("typeof SharedArrayBuffer === 'undefined' && !crossOriginIsolated"),
          "the page runs without shared memory and without isolation")
    until(browser, helper, "Premi un Tasto...", 30)
    audio = "SDL.audioContext && SDL.audioContext.state"
    check(browser.evaluate(audio) == "suspended", "audio stays off before the first key")
    press(browser, "space")
    browser.wait_for(f"({audio}) === 'running'", 10, "the audio after the first key")
    until(browser, helper, "M  E  N  U", 30)
    check(True, "the disclaimer and then the menu are read from the canvas")
    if figures:
        time.sleep(10.0)  # the menu's music ends
        print(f"figure: browser CPU at the menu {idle_cpu_percent(browser):.1f} % of one core")

    press(browser, "right", 2)
    press(browser, "enter")
    until(browser, helper, "Numeri occupati:", 60)
    if figures:
        time.sleep(2.0)
        print(f"figure: browser CPU on the telephone {idle_cpu_percent(browser):.1f} % of one core")
    number, frames = dial_culprit(browser)
    check(frames >= 3, f"the dial pulses ({frames} different frames during the first digit)")
    until(browser, helper, "andate a fa", 90)
    check(True, f"the culprit's number {number}, dialled digit by digit, brings the confession")
    press(browser, "space")
    until(browser, helper, "Inserisci il tuo nome", 30)
    type_text(browser, "WEBWIN")
    press(browser, "enter")
    shown = until(browser, helper, "WEBWIN", 30)
    check("1\u00b0 WEBWIN" in shown, "the won game takes the first place of the high-score table")
    print(f"figure: the whole won game took {time.monotonic() - started:.1f} s in the browser")

    # The record is kept in the browser's storage across a reload.
    browser.wait_for("(() => { try { return Module.FS.readFile("
                     f"'{SAVED_TABLE}', {{encoding: 'utf8'}}).includes('WEBWIN'); }}"
                     " catch (e) { return false; } })()", 30, "the saved table")
    browser.reload()
    browser.wait_for("typeof Module !== 'undefined' && Module.calledRun", 60, "the reloaded page")
    kept = browser.evaluate(
        f"(() => {{ try {{ return Module.FS.readFile('{SAVED_TABLE}', {{encoding: 'utf8'}}); }}"
        " catch (e) { return ''; } })()")
    check("WEBWIN" in kept, "the new record survives a reload")

    until(browser, helper, "Premi un Tasto...", 30)
    press(browser, "space")
    until(browser, helper, "M  E  N  U", 30)
    press(browser, "right", 2)
    press(browser, "enter")
    until(browser, helper, "Numeri occupati:", 60)
    press(browser, "esc")
    until(browser, helper, "Press any key to continue", 30)
    press(browser, "space")
    browser.wait_for("window.brunoltEnded !== undefined", 30, "the page's end message")
    check("terminato" in status(browser), "Esc on the telephone ends with the page's end message")


def framed(check, browser, server, helper, scratch):
    """The page inside a frame of another site (another origin) reaches the menu."""
    with open(os.path.join(scratch, "embed.html"), "w") as page:
        page.write('<!doctype html><title>Portale</title>\n'
                   f'<iframe src="{server.url()}{TEST_QUERY}" width="700" height="500"'
                   ' allow="autoplay; fullscreen"></iframe>\n')
    host = StaticServer(scratch, "localhost")
    try:
        browser.open(host.url() + "embed.html")
        top = browser.session
        browser.session = browser.attach_frame(server.url())
        until(browser, helper, "Premi un Tasto...", 60)
        browser.session = top
        browser.click(100, 100)  # the frame takes the keys
        press(browser, "space")
        browser.session = browser.attach_frame(server.url())
        until(browser, helper, "M  E  N  U", 30)
        check(True, "the page in a frame of another site reaches the menu")
    finally:
        browser.session = top
        host.stop()


def offline(check, browser, server, helper):
    """After one visit the kept files play with the server stopped."""
    browser.open(server.url())
    browser.wait_for("caches.open('brunolt').then(c => c.keys()).then(k => k.length >= 9)", 60,
                     "every file kept")
    server.stop()
    try:
        browser.reload()
        until(browser, helper, "Premi un Tasto...", 60)
        press(browser, "space")
        until(browser, helper, "M  E  N  U", 30)
        check(True, "offline after one visit, the page reaches the menu")
    finally:
        server.start()


def bad_situations(check, browser, build_web, helper, scratch):
    """A missing file, no WebAssembly and refused storage each get the player's word."""
    missing = os.path.join(scratch, "missing")
    os.makedirs(missing)
    for name in os.listdir(build_web):
        if name != "brunolt.data" and os.path.isfile(os.path.join(build_web, name)):
            os.symlink(os.path.abspath(os.path.join(build_web, name)), os.path.join(missing, name))
    host = StaticServer(missing)
    try:
        browser.open(host.url())
        browser.wait_for("document.getElementById('status').textContent.includes('brunolt.data')",
                         30, "the word about the missing file")
        said = status(browser)
        check("ricarica la pagina" in said, f"a missing file is named to the player: {said!r}")
    finally:
        host.stop()
    plain = StaticServer(build_web)
    try:
        browser.open(plain.url(), "delete window.WebAssembly;")
        browser.wait_for("document.getElementById('status').textContent.includes('WebAssembly')",
                         30, "the word about WebAssembly")
        check(True, f"a browser without WebAssembly is told so: {status(browser)!r}")
        browser.open(plain.url(), "Object.defineProperty(window, 'indexedDB', {get() {"
                                  " throw new DOMException('refused', 'SecurityError'); }});")
        until(browser, helper, "Premi un Tasto...", 60)
        said = status(browser)
        check("classifica non verrà conservata" in said,
              f"refused storage: the game plays and the page says so: {said!r}")
    finally:
        plain.stop()


def main():
    args = [a for a in sys.argv[1:] if a != "--figures"]
    figures = "--figures" in sys.argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_web, helper = args[0], os.path.abspath(args[1])
    check = Check()
    scratch = tempfile.mkdtemp(prefix="brunolt-web-")
    server = StaticServer(build_web)
    browser = None
    try:
        if figures:
            for load in range(1, 4):
                cold = Browser()
                try:
                    print(f"figure: cold load {load}: first frame"
                          f" {first_frame_s(cold, server.url()):.2f} s")
                finally:
                    cold.close()
        browser = Browser()
        won_game(check, browser, server, helper, figures)
        framed(check, browser, server, helper, scratch)
        offline(check, browser, server, helper)
        bad_situations(check, browser, build_web, helper, scratch)
    except BrowserError as error:
        check(False, str(error))
    finally:
        if browser is not None:
            browser.close()
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{check.passed} passed, {check.failed} failed")
    return 0 if check.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
