#!/usr/bin/env python3
# Random play: plausible replay scripts made from a seed, each run checked by invariants.
# SPDX-License-Identifier: GPL-2.0-or-later
"""Plays the game at random through brunolt-replay in virtual time.

Each seed makes one run: a start clock anywhere in the day (often just before the hour or
midnight), a data folder whose tempo.max may be damaged, and a script that goes through the
menu, the telephone (keys at random moments, dials, the suspect list, conversations, long
waits), the confession and the name entry, answering error boxes at random. Every run must
keep the invariants below; one that does not is reduced to a short script (delta debugging
over its lines) and printed ready for tests/scripts/.

Invariants: every line of the script holds (its `until`s, dials and boxes as the game must
show them, and the exit code it expects); no sanitizer report; no hang (the run ends within its
wall time); tempo.max afterwards is its old bytes or five whole records of a quoted name and a
quoted four-digit time; no other file beside it; every state written is JSON; the elapsed count
is never negative.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

TABLE = "tempo.max"
SHIPPED = b"".join(b'"%s","%s"\r\n' % (n, t) for n, t in [
    (b"COMMISSARIO", b"1000"), (b"ISPETTORE", b"1200"), (b"SERGENTE", b"1330"),
    (b"AGENTE", b"1345"), (b"RECLUTA", b"1359")])
WHOLE_TABLE = re.compile(rb'("[^"]*","[0-9]{4}"\r\n){5}\Z')
SANITIZER = re.compile(r"ERROR: (Address|Leak|Thread)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")
SCRIPT_LINE = re.compile(r":(\d+): ")
# Where a line of the script shows that a screen was reached.
MARKS = {"Numeri occupati:": "telephone", "Elenco sospetti:": "suspect list",
         "andate a fa": "confession", "Inserisci il tuo nome": "name entry",
         "Tempo scaduto!!!": "time out", "Press any key": "end prompt"}
# Keys that do nothing harmful on the telephone screen (Enter and Esc are played on purpose).
TELEPHONE_JUNK = ["right", "left", "up", "down", "backspace", "space", "tab", "f1", "f2", "f3",
                  "home", "pgdn", "delete"]
# Before a dial: `dial` composes from the state, so keys typed before must have been read.
SETTLE = "wait 3000"
# Seeds after which a pass with two or three lines used rolls a free line (5 of INT(RND * 6) + 1).
FREE_LINE_SEEDS = [3, 11, 19, 27, 35]
NAME_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:;<=>?@[]^_`"


# ---- tempo.max: what the game reads from it ----------------------------------------------

def count_fields(data):
    """How many fields the sequential-file reader finds before the end (or a Ctrl-Z)."""
    end = data.find(b"\x1a")
    data = data if end < 0 else data[:end]
    i, fields, n = 0, [], len(data)
    while True:
        while i < n and data[i] in b" \t":
            i += 1
        if i >= n:
            return fields
        field = bytearray()
        if data[i] == ord('"'):
            i += 1
            while i < n and data[i] != ord('"'):
                field.append(data[i])
                i += 1
            while i < n and data[i] not in b",\r\n":
                i += 1
        else:
            while i < n and data[i] not in b",\r\n":
                field.append(data[i])
                i += 1
            field = field.rstrip(b" \t")
        if i < n and data[i] in b"\r\n":
            first = data[i]
            i += 1
            if i < n and data[i] in b"\r\n" and data[i] != first:
                i += 1
        else:
            i += 1
        fields.append(bytes(field))


def stored_time(field):
    """The number the game takes from a time field; 0 for one that is not 1-4 digits."""
    return int(field) if re.fullmatch(rb"[0-9]{1,4}", field) else 0


def damaged_table(rng):
    """(kind, bytes or None for no file, or 'dir'): a tempo.max as a player may have it."""
    kind = rng.choice(["shipped", "shipped", "shipped", "missing", "directory", "empty",
                       "short", "bad times", "long names", "garbage"])
    if kind == "shipped":
        return kind, SHIPPED
    if kind == "missing":
        return kind, None
    if kind == "directory":
        return kind, "dir"
    if kind == "empty":
        return kind, b""
    records = [(b"P%d" % k, b"%04d" % rng.randint(1, 1959)) for k in range(5)]
    records.sort(key=lambda r: int(r[1]))
    if kind == "bad times":
        for k in rng.sample(range(5), rng.randint(1, 5)):
            bad = [b"-4412", b"99999", b"12:00", b"abc", b"", b" 7", b"1e3", b"+100", b"007340"]
            records[k] = (records[k][0], rng.choice(bad))
    if kind == "long names":
        for k in rng.sample(range(5), rng.randint(1, 5)):
            length = rng.randint(40000, 70000) if rng.random() < 0.1 else rng.randint(12, 3000)
            records[k] = (bytes(rng.choice(b"ABCXYZ0189") for _ in range(length)), records[k][1])
    data = b"".join(b'"%s","%s"\r\n' % r for r in records)
    if kind == "short":
        line_end = data.rfind(b"\r\n", 0, rng.randint(0, len(data)))
        cut = line_end + 2 if line_end >= 0 else 0
        tail = data[cut:cut + rng.randint(0, 6)]
        data = data[:cut] + (tail if b'",' not in tail else b"")
    if kind == "garbage":
        alphabet = bytes(b for b in range(33, 255) if b not in b'",\x1a\x7f')
        tokens = [bytes(rng.choice(alphabet) for _ in range(rng.randint(1, 12)))
                  for _ in range(rng.randint(1, 14))]
        data = b"".join(t + rng.choice([b",", b"\r\n", b"\n"]) for t in tokens)[:-1]
    return kind, data


def boxes_reading(table, records):
    """Error boxes of reading `records` records of the table as found."""
    if not isinstance(table, bytes):
        return records + 1  # missing (53) or a folder (70), then 52 for every record
    fields = len(count_fields(table))
    return sum(1 for r in range(1, records + 1) if fields < 2 * r)


def qualifying_time(table):
    """The third record's time. With fewer records the time read last stays (a read past the
    end leaves it, once the box is answered), unless that read was the one that failed."""
    fields = count_fields(table)[:6] if isinstance(table, bytes) else []
    return stored_time(fields[-1]) if fields and len(fields) % 2 == 0 else 0


# ---- The script ---------------------------------------------------------------------------

class Script:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.ended = False  # the script has ended the program

    def add(self, *lines):
        self.lines.extend(lines)

    def clock_text(self, seconds):
        seconds %= 86400
        return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def start_clock(rng):
    """Seconds of the day: anywhere, or in the minutes before an hour, or before midnight."""
    pick = rng.random()
    if pick < 0.3:
        return rng.randrange(86400)
    hour = 23 if pick < 0.6 else rng.randrange(24)
    return hour * 3600 + rng.randint(50, 59) * 60 + rng.randint(0, 20)


def answer_boxes(s, count):
    """Answers `count` boxes; False when one is refused, which ends the program."""
    for _ in range(count):
        if s.rng.random() < 0.15:
            s.add("answer no", "exit 0")
            s.ended = True
            return False
        s.add("answer yes")
    return True


def menu(s, game):
    """Random menu changes from item 1 (the sound switch); then to G I O C O. Returns the
    playing time."""
    rng, item = s.rng, 1
    for _ in range(rng.randint(0, 6)):
        move = rng.choice(["right", "left"])
        s.add("key " + move)
        item = (item % 4) + 1 if move == "right" else (item - 2) % 4 + 1
        if item == 2:  # "Esci al DOS": step off it at once
            s.add("key right")
            item = 3
        if item in (1, 4) and rng.random() < 0.6:
            key = "backspace" if item == 4 and rng.random() < 0.5 else "enter"
            count = rng.randint(1, 20) if item == 4 else 1
            s.add("key %s %d" % (key, count))
            # The keyboard ring takes 15 keys: a long burst outruns the menu's clicks, and the
            # keys typed after it would be lost with the burst's last ones. The menu reads them
            # all before the next move (a click is well under 300 ms however the mixer rounds it).
            if count > 1:
                s.add("wait %d" % (count * 300))
            if item == 4:
                game["minutes"] = min(20, game["minutes"] + count) if key == "enter" \
                    else max(5, game["minutes"] - count)
    s.add(*{1: ["key right", "key right"], 2: ["key right"], 3: [], 4: ["key left"]}[item])


def telephone(s, game, budget_s):
    """Random play on the telephone; returns the game seconds it may have taken at most."""
    rng, used, existing = s.rng, 0, False
    for _ in range(rng.randint(0, 7)):
        action = rng.choice(["junk", "junk", "list", "nonexistent", "existing", "state"])
        if action == "junk":
            cost = 2 * rng.randint(1, 4) + 3
            if used + cost > budget_s:
                break
            for _ in range(rng.randint(1, 4)):
                s.add("key %s %d" % (rng.choice(TELEPHONE_JUNK), rng.randint(1, 3)))
                s.add("wait %d" % rng.randint(0, 2000))
        elif action == "list":
            pause = rng.choice([1, 500, 3000, 30000, 200000])
            cost = pause // 1000 + 10
            if used + cost > budget_s:
                break
            s.add("key f4", "until Elenco sospetti: 60000", "wait %d" % pause, "key space",
                  "until Numeri occupati: 60000")
        elif action == "nonexistent":
            cost = 30
            if used + cost > budget_s:
                break
            s.add(SETTLE, "dial nonexistent", "wait %d" % rng.randint(0, 6000))
        elif action == "existing" and not existing:
            # The first new existing number is busy and takes a line; a seed set while it
            # sounds makes the next pass roll a free line, so the next new number answers and
            # its witness talks until a key (harmless on the telephone when nobody answered).
            # Once only: from the fourth line on, notices come, and `dial` composes no number
            # while one shows.
            talk = rng.random() < 0.7
            cost = 120 if talk else 45
            if used + cost > budget_s:
                break
            existing = True
            s.add(SETTLE, "dial existing")
            if talk:
                s.add("seed %d" % rng.choice(FREE_LINE_SEEDS), "wait 35000", "key space", SETTLE,
                      "dial existing")
            s.add("wait 35000", "key space", "wait 3000", "state existing%d.json" % len(s.lines))
        else:
            cost = 1
            s.add("state state%d.json" % len(s.lines))
        used += cost
    return used


def win(s, game, start_s, used_s, table):
    """The culprit dialled in a minute the script sets; returns False when no minute fits."""
    rng, limit = s.rng, game["minutes"]
    first = used_s // 60 + 2
    minutes = list(range(first, limit))
    rng.shuffle(minutes)
    q = qualifying_time(table)
    for e in minutes:
        qualifies = e * 100 + 59 < q
        if not qualifies and e * 100 < q:
            continue  # the seconds decide: not foreseeable
        minute = start_s // 60 * 60 + e * 60
        s.add(SETTLE, "clock " + s.clock_text(minute + rng.randint(0, 5)), "dial culprit",
              "until andate a fa 60000", "wait %d" % rng.randint(0, 5000), "key space")
        if not qualifies:
            s.add("until M  E  N  U 60000")
            return True
        # A long name read from the table may scroll the prompt away: the state tells.
        s.add("wait 5000")
        if not answer_boxes(s, boxes_reading(table, 5)):
            return True
        game["saved"] = True
        s.add("state name_entry.json")
        for _ in range(rng.randint(0, 5)):
            if rng.random() < 0.7:
                s.add("type " + "".join(rng.choice(NAME_CHARS) for _ in range(rng.randint(1, 8))))
            else:
                s.add("key %s %d" % (rng.choice(["backspace", "space", "left", "f4"]),
                                     rng.randint(1, 3)))
        s.add("key enter", "until Minuti 60000", "wait %d" % rng.randint(0, 3000), "key space",
              "until M  E  N  U 60000")
        return True
    return False


def time_out(s, game, used_s):
    """Waits until the time has run out, over the hour as it falls, on the list or not."""
    rng = s.rng
    lowest = (game["minutes"] + 1) * 60 + 1
    longest = max(lowest, 3500 - used_s)
    on_list = rng.random() < 0.5
    if on_list:
        s.add("key f4", "until Elenco sospetti: 60000")
    # The clock is read once a key has ended the dialling tone; tab does nothing on the menu.
    s.add("wait %d" % (rng.randint(lowest, longest) * 1000), "key space", "wait 2000", "key tab",
          "until M  E  N  U 120000")


def make_run(seed):
    """The run of one seed: (script lines, table kind, table contents)."""
    rng = random.Random(seed)
    s = Script(rng)
    kind, table = damaged_table(rng)
    start = start_clock(rng)
    s.add("clock " + s.clock_text(start), "until Premi un Tasto... 60000", "key space",
          "until M  E  N  U 60000")
    game = {"minutes": 14}
    for _ in range(rng.choice([1, 1, 1, 2])):
        if rng.random() < 0.05:
            s.add("key right", "key enter", "until Press any key 60000", "key space", "exit 0")
            return s.lines, kind, table
        menu(s, game)
        # The game reads its start minute a few seconds after the key: early in a minute.
        begin = (start + rng.randint(0, 300)) // 60 * 60 + rng.randint(0, 20)
        s.add("clock " + s.clock_text(begin), "key enter")
        if not answer_boxes(s, boxes_reading(table, 3)):
            return s.lines, kind, table
        s.add("until Numeri occupati: 60000", "key right", "wait %d" % rng.randint(0, 3000))
        used = 30 + telephone(s, game, game["minutes"] * 60 - 200)
        end = rng.random()
        if end < 0.55 and win(s, game, begin, used, table):
            if s.ended:
                return s.lines, kind, table
            if game.get("saved"):
                break  # the table changed: what a next game qualifies with is not foreseen
        elif end < 0.65:
            s.add("key f4", "until Elenco sospetti: 60000", "key space",
                  "until Numeri occupati: 60000", "key esc", "until Press any key 60000",
                  "key space", "exit 0")
            return s.lines, kind, table
        elif end < 0.7:
            s.add("close", "exit 0")
            return s.lines, kind, table
        else:
            time_out(s, game, used)
        start = begin + game["minutes"] * 60 + 120
    s.add("state state_end.json")
    if rng.random() < 0.8:
        s.add("key right", "key enter", "until Press any key 60000", "key space", "exit 0")
    return s.lines, kind, table


# ---- One run and its invariants -------------------------------------------------------------

def prepare(work, data_dir, table):
    data = os.path.join(work, "data")
    os.makedirs(data)
    for name in os.listdir(data_dir):
        if name.endswith((".grh", ".ogg")):
            shutil.copy(os.path.join(data_dir, name), data)
    if table == "dir":
        os.makedirs(os.path.join(data, TABLE, "inside"))
    elif table is not None:
        with open(os.path.join(data, TABLE), "wb") as out:
            out.write(table)
    for sub in ("home", "out"):
        os.makedirs(os.path.join(work, sub))
    return data


def table_problem(path, table):
    """What is wrong with tempo.max at `path` after a run, or None."""
    if table == "dir":
        if not os.path.isdir(path) or os.listdir(path) != ["inside"]:
            return "the folder tempo.max was changed"
        return None
    if not os.path.exists(path):
        return None if table is None else "tempo.max is gone"
    with open(path, "rb") as f:
        data = f.read()
    if data == table or WHOLE_TABLE.match(data):
        return None
    return "tempo.max is neither its old bytes nor five whole records: %r" % data[:200]


def check(replay, data_dir, lines, table, wall_limit_s):
    """Runs one script; returns (failure or None, set of screens reached, elapsed values)."""
    work = tempfile.mkdtemp(prefix="brunolt-monkey-")
    try:
        data = prepare(work, data_dir, table)
        before = sorted(os.listdir(data))
        script = os.path.join(work, "run.replay")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(os.environ, HOME=os.path.join(work, "home"),
                   XDG_DATA_HOME=os.path.join(work, "home"), SDL_VIDEODRIVER="dummy",
                   SDL_AUDIODRIVER="dummy")
        try:
            done = subprocess.run([replay, "--dir", data, script], cwd=os.path.join(work, "out"),
                                  env=env, capture_output=True, timeout=wall_limit_s)
        except subprocess.TimeoutExpired:
            return "hang: no end within %d s of wall time" % wall_limit_s, set(), [], None
        err = done.stderr.decode("utf-8", "replace")
        failure = None
        if SANITIZER.search(err) or "the game hangs" in err:
            failure = "report: " + err.strip().splitlines()[0][:300]
        elif done.returncode not in (0, 1):
            failure = "exit code %d: %s" % (done.returncode, err.strip()[:300])
        passed = len(lines)
        if done.returncode == 1:
            where = SCRIPT_LINE.search(err)
            passed = int(where.group(1)) - 1 if where else 0
        reached = {MARKS[m] for line in lines[:passed] for m in MARKS
                   if line.startswith("until " + m)}
        elapsed = []
        for name in sorted(os.listdir(os.path.join(work, "out"))):
            try:
                with open(os.path.join(work, "out", name), encoding="utf-8") as f:
                    state = json.load(f)
            except (ValueError, UnicodeDecodeError) as problem:
                failure = failure or "state %s unreadable: %s" % (name, problem)
                continue
            if "typedCount" in state:
                reached.add("name entry")
            if "elapsed" in state:
                elapsed.append(state["elapsed"])
                reached.add("telephone")
                if state.get("commsCount", 0) > 0:
                    reached.add("conversation")
            if str(state.get("resultTime", "")).startswith("-") or min(elapsed, default=0) < 0:
                failure = failure or "negative elapsed count: elapsed %s, resultTime %s in %s" % (
                    state.get("elapsed"), state.get("resultTime"), name)
        for folder in (data, os.path.join(work, "home", "brunolt")):
            problem = table_problem(os.path.join(folder, TABLE),
                                    table if folder == data else None)
            failure = failure or problem
        left = sorted(set(os.listdir(data)) - set(before) - {TABLE})
        if left:
            failure = failure or "left beside tempo.max: %s" % left
        return failure, reached, elapsed, (done.returncode == 1 and err.strip())
    finally:
        shutil.rmtree(work, ignore_errors=True)


def reduce_lines(lines, fails):
    """Delta debugging over lines: a smallest list (1-minimal) for which `fails` holds."""
    n = 2
    while len(lines) >= 2:
        chunk = max(1, len(lines) // n)
        parts = [lines[i:i + chunk] for i in range(0, len(lines), chunk)]
        for k in range(len(parts)):
            rest = [line for j, part in enumerate(parts) if j != k for line in part]
            if rest and fails(rest):
                lines, n = rest, max(n - 1, 2)
                break
        else:
            if n >= len(lines):
                break
            n = min(len(lines), n * 2)
    return lines


def kind_of(failure):
    return failure.split(":")[0]


def self_test():
    """The tool's own parts on known inputs."""
    assert count_fields(SHIPPED)[5] == b"1330" and len(count_fields(SHIPPED)) == 10
    assert count_fields(b'"A","0100"\r\n"B') == [b"A", b"0100", b"B"]
    assert count_fields(b"x y ,z\n\x1aw") == [b"x y", b"z"]
    assert boxes_reading(b'"A","0100"\r\n', 3) == 2 and boxes_reading(None, 3) == 4
    assert qualifying_time(b'"A","0100"\r\n"B","0734"\r\n"C') == 0
    assert qualifying_time(b'"A","0100"\r\n"B","734"\r\n') == 734
    assert qualifying_time(SHIPPED) == 1330 and qualifying_time(SHIPPED.replace(b"1330", b"-4")) == 0
    assert WHOLE_TABLE.match(SHIPPED) and not WHOLE_TABLE.match(SHIPPED.replace(b"1330", b"-4412"))
    found = reduce_lines(list(range(40)), lambda ls: 7 in ls and 31 in ls)
    assert found == [7, 31], found
    for seed in range(200):
        lines, _, _ = make_run(seed)
        assert lines[0].startswith("clock ") and all(line for line in lines)
    # The checks on stand-ins for the driver: (what it does, the failure it must give).
    stand_ins = [
        ("exit 0", None),
        ("echo '==1==ERROR: AddressSanitizer: heap-use-after-free' >&2; exit 1", "report"),
        ("echo 'x.cpp:3:5: runtime error: signed integer overflow' >&2; exit 1", "report"),
        ("kill -ABRT $$", "exit code -6"),
        ("sleep 5", "hang"),
        ("printf '\"A\",\"-4412\"' > \"$2/tempo.max\"", "tempo.max is neither"),
        ("touch \"$2/.tempo.max.tmp\"", "left beside tempo.max"),
        ("echo '{\"elapsed\": -44}' > s.json", "negative elapsed count"),
        ("echo '{\"elapsed\": ' > s.json", "state s.json unreadable"),
    ]
    with tempfile.TemporaryDirectory() as folder:
        for body, expected in stand_ins:
            replay = os.path.join(folder, "replay")
            with open(replay, "w") as f:
                f.write("#!/bin/sh\n" + body + "\n")
            os.chmod(replay, 0o755)
            failure = check(replay, folder, ["clock 10:00:00"], SHIPPED, 2)[0]
            assert (failure is None) if expected is None else \
                (failure or "").startswith(expected), (body, failure)
    print("monkey self-test passed")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--replay", default="build/bin/brunolt-replay")
    parser.add_argument("--data", help="folder of the game's data (default: the replay's)")
    parser.add_argument("--seeds", default="1-100", help="FIRST-LAST (inclusive)")
    parser.add_argument("--minutes", type=float, default=0,
                        help="stop starting new runs after this many minutes (0: no limit)")
    parser.add_argument("--wall", type=int, default=120, help="wall seconds a run may take")
    parser.add_argument("--print", dest="show", type=int, help="print the script of one seed")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                        help="runs at once (default: one per core)")
    parser.add_argument("--verbose", "-v", action="store_true",
                        help="with a script that failed, the screen it saw")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        self_test()
        return 0
    if args.show is not None:
        lines, kind, table = make_run(args.show)
        print("# tempo.max: %s %r" % (kind, table if not isinstance(table, bytes) else table[:120]))
        print("\n".join(lines))
        return 0
    args.replay = os.path.abspath(args.replay)
    data_dir = args.data or os.path.dirname(args.replay)
    first, last = (int(x) for x in args.seeds.split("-"))
    started, runs, failures, screens = time.time(), 0, [], {}

    def play(seed):
        lines, kind, table = make_run(seed)
        return (seed, lines, kind, table) + check(args.replay, data_dir, lines, table, args.wall)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for batch in range(first, last + 1, args.jobs):
            if args.minutes and time.time() - started > args.minutes * 60:
                break
            seeds = range(batch, min(batch + args.jobs, last + 1))
            for seed, lines, kind, table, failure, reached, _, said in pool.map(play, seeds):
                runs += 1
                for screen in reached:
                    screens[screen] = screens.get(screen, 0) + 1
                if failure or said:
                    failures.append(seed)
                    report(args, seed, lines, kind, table, failure, said, data_dir)
    minutes = (time.time() - started) / 60
    print("%d runs in %.1f min (%.0f runs a minute)" % (runs, minutes, runs / minutes))
    print("screens reached: " + ", ".join("%s %d" % (k, screens[k]) for k in sorted(screens)))
    print("failed seeds: %s" % (failures or "none"))
    return 1 if failures else 0


def report(args, seed, lines, kind, table, failure, said, data_dir):
    """Prints a failing run as a script for tests/scripts/. A broken invariant is reduced
    first; a script that the game took another way than it should have is printed whole (cut
    shorter, it would fail earlier for nothing), with the driver's message."""
    if not failure:
        where = SCRIPT_LINE.search(said)
        line = lines[int(where.group(1)) - 1] if where else ""
        message = [m for m in said.splitlines() if not m.startswith("  |")]
        failure = "at '%s': %s" % (line, message[-1].split(": ", 1)[-1] if message else "")
        if args.verbose:
            print(said)
    else:
        wanted = kind_of(failure)

        def fails(candidate):
            if not candidate[0].startswith("clock "):
                return False
            again = check(args.replay, data_dir, candidate, table, args.wall)[0]
            return again is not None and kind_of(again) == wanted

        lines = reduce_lines(lines, fails)
    shown = table if not isinstance(table, bytes) else table[:200]
    print("seed %d FAILED %s" % (seed, failure))
    print("# ---8<--- tests/scripts/monkey_%d.replay" % seed)
    print("# Random play, seed %d: %s" % (seed, failure))
    print("# tempo.max (%s) held %r" % (kind, shown))
    print("\n".join(lines))
    print("# ---8<---")


if __name__ == "__main__":
    sys.exit(main())
