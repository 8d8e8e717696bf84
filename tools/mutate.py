#!/usr/bin/env python3
# Mutation testing on demand (not in CI): small faults put into game/ and runtime/, one at a time.
# SPDX-License-Identifier: GPL-2.0-or-later
"""Puts one small fault at a time into the sources of game/ and runtime/ and checks that a test
fails on it.

The faults are drawn from a seed: a comparison turned round, a constant moved by one, a
statement dropped, && swapped with ||, true with false. Each runs on a copy of the committed
tree (git archive of REV into WORK/src, built in WORK/src/build, so ccache's base_dir shares the
objects of a worktree's own build/): only the targets whose tests link the changed source are
rebuilt, and only those tests run (CTest, each test with its own timeout, stopping at the first
failure). A mutant that does not compile is stillborn and replaced by the next draw. The report
lists each mutant killed or survived, the diff of every survivor, and the score.

  tools/mutate.py --seed 7 --count 35             # a sample, about a minute a mutant
  tools/mutate.py --seed 7 --count 35 --only 3,12 # the same draws, only mutants 3 and 12
  tools/mutate.py --rev HEAD --work build-mutate  # defaults

Tests that take minutes (every data file broken, the installed tree, twenty whole games, real
windows) are left out by --exclude; the whole sample is meant to stay within an hour on two cores.
"""

import argparse
import difflib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIRS = ["game", "runtime/value", "runtime/screen", "runtime/platform"]
# Sources not built on the desktop, or only what a person at a window would see.
SKIP_SOURCES = re.compile(r"(^|/)(web_[^/]*|main)\.cpp$")
DEFAULT_EXCLUDE = (r"^(datafile_|install_|replay_determinism_test|replay_both_libraries|"
                   r"window_smoke|x_loss|full_screen|startup_signals|monkey_seeds|bad_catalogues)")

# Each operator: a pattern matched outside strings and comments, and what it becomes.
SWAPS = [
    ("flip comparison", r"(?<=\s)(<|>|<=|>=|==|!=)(?=\s)",
     {"<": ">=", ">": "<=", "<=": ">", ">=": "<", "==": "!=", "!=": "=="}),
    ("swap logic", r"(?<=\s)(&&|\|\|)(?=\s)", {"&&": "||", "||": "&&"}),
    ("swap boolean", r"\b(true|false)\b", {"true": "false", "false": "true"}),
]
CONSTANT = re.compile(r"(?<![\w.])(\d+)(?![\w.'])")
# A whole statement on one line that is not a declaration nor a jump: a call or an assignment.
STATEMENT = re.compile(r"^(\s+)(?!return\b|break\b|continue\b|case\b|default\b|const\b|auto\b|"
                       r"static\b|using\b|throw\b|goto\b)[A-Za-z_][\w:.\->\[\]()*]*\s*"
                       r"(\(.*\)|[-+*/|&]?=\s*.+|\+\+|--);\s*$")


def blank_literals(line):
    """The line with string and character literals and comments blanked, same length."""
    out = []
    i = 0
    quote = None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            if c == quote:
                quote = None
                out.append(c)
            else:
                out.append(" ")
        elif line.startswith("//", i):
            out.append(" " * (len(line) - i))
            break
        elif c in "\"'" and not (c == "'" and i > 0 and line[i - 1].isalnum()):
            quote = c
            out.append(c)
        else:
            out.append(c)
        i += 1
    return "".join(out)[:len(line)]


def candidates(path, text):
    """Every mutation of one file: (path, line index, operator, new line)."""
    found = []
    in_block_comment = False
    lines = text.split("\n")
    for index, line in enumerate(lines):
        stripped = line.strip()
        if in_block_comment:
            if "*/" in line:
                in_block_comment = False
            continue
        if stripped.startswith("/*"):
            in_block_comment = "*/" not in stripped
            continue
        if not stripped or stripped.startswith(("#", "//", "static_assert")):
            continue
        plain = blank_literals(line)
        for name, pattern, table in SWAPS:
            for m in re.finditer(pattern, plain):
                new = line[:m.start()] + table[m.group(1)] + line[m.end():]
                found.append((path, index, name, new))
        for m in CONSTANT.finditer(plain):
            value = int(m.group(1))
            for new_value in ([value + 1, value - 1] if value > 0 else [value + 1]):
                new = line[:m.start()] + str(new_value) + line[m.end():]
                found.append((path, index, "constant %+d" % (new_value - value), new))
        m = STATEMENT.match(plain)
        if m and line.count("(") == line.count(")"):
            found.append((path, index, "drop statement", m.group(1) + ";"))
    return found


def run(cmd, cwd, timeout=None, quiet=True):
    return subprocess.run(cmd, cwd=cwd, timeout=timeout, text=True,
                          stdout=subprocess.PIPE if quiet else None,
                          stderr=subprocess.STDOUT if quiet else None)


class Tree:
    """The copied tree, its build, and which tests link which source."""

    def __init__(self, work, rev, jobs):
        self.src = os.path.join(work, "src")
        self.build = os.path.join(self.src, "build")
        self.jobs = jobs
        self._export(rev)
        query = os.path.join(self.build, ".cmake", "api", "v1", "query", "codemodel-v2")
        os.makedirs(os.path.dirname(query), exist_ok=True)
        open(query, "w").close()
        launcher = ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        result = run(["cmake", "-S", ".", "-B", "build", "-DBRUNOLT_WERROR=ON"] + launcher,
                     self.src)
        if result.returncode:
            sys.exit("configure failed:\n" + result.stdout)
        self.targets = self._read_codemodel()
        self.tests = {}

    def read_tests(self):
        """After the build: CTest names a test's program by its path only once it exists."""
        self.tests = self._read_tests()

    def _export(self, rev):
        """REV's files into the copy; a file whose bytes are unchanged keeps its time, so a
        second run rebuilds only what differs."""
        fresh = self.src + ".new"
        shutil.rmtree(fresh, ignore_errors=True)
        os.makedirs(fresh)
        archive = subprocess.run(["git", "-C", ROOT, "archive", rev], check=True,
                                 stdout=subprocess.PIPE).stdout
        subprocess.run(["tar", "-x", "-C", fresh], input=archive, check=True)
        os.makedirs(self.src, exist_ok=True)
        for folder, folders, files in os.walk(self.src):
            if folder == self.src and "build" in folders:
                folders.remove("build")
            kept = os.path.join(fresh, os.path.relpath(folder, self.src))
            for name in files:
                if not os.path.isfile(os.path.join(kept, name)):
                    os.remove(os.path.join(folder, name))
        for folder, _, files in os.walk(fresh):
            target_folder = os.path.join(self.src, os.path.relpath(folder, fresh))
            os.makedirs(target_folder, exist_ok=True)
            for name in files:
                new, old = os.path.join(folder, name), os.path.join(target_folder, name)
                if not (os.path.isfile(old) and open(old, "rb").read() == open(new, "rb").read()):
                    shutil.copyfile(new, old)  # a new time: make rebuilds what it feeds
        shutil.rmtree(fresh)

    def _read_codemodel(self):
        reply = os.path.join(self.build, ".cmake", "api", "v1", "reply")
        index = json.load(open(os.path.join(reply, sorted(
            f for f in os.listdir(reply) if f.startswith("index-"))[-1])))
        model = json.load(open(os.path.join(reply, index["reply"]["codemodel-v2"]["jsonFile"])))
        targets = {}
        for entry in model["configurations"][0]["targets"]:
            data = json.load(open(os.path.join(reply, entry["jsonFile"])))
            targets[data["id"]] = {
                "name": data["name"],
                "deps": [d["id"] for d in data.get("dependencies", [])],
                "sources": {s["path"] for s in data.get("sources", [])},
                "artifacts": [os.path.join(self.build, a["path"])
                              for a in data.get("artifacts", [])],
            }
        return targets

    def _read_tests(self):
        shown = run(["ctest", "--show-only=json-v1"], self.build)
        return {t["name"]: t.get("command", []) for t in json.loads(shown.stdout)["tests"]}

    def _closure(self, target_id):
        seen = set()
        todo = [target_id]
        while todo:
            t = todo.pop()
            if t not in seen:
                seen.add(t)
                todo.extend(self.targets[t]["deps"])
        return seen

    def tests_of(self, source, exclude):
        """The tests whose programs link SOURCE, and the targets to build for them."""
        owners = {tid for tid, t in self.targets.items() if source in t["sources"]}
        by_artifact = {a: tid for tid, t in self.targets.items() for a in t["artifacts"]}
        tests, build_targets = [], set()
        for name, command in self.tests.items():
            if exclude.search(name):
                continue
            used = [by_artifact[arg] for arg in command if arg in by_artifact]
            if any(self._closure(tid) & owners for tid in used):
                tests.append(name)
                build_targets.update(self.targets[tid]["name"] for tid in used)
        return sorted(tests), sorted(build_targets)

    def build_targets(self, targets, timeout=None):
        command = ["cmake", "--build", "build", "-j", str(self.jobs)]
        for t in targets:
            command += ["--target", t]
        return run(command, self.src, timeout)

    def run_tests(self, tests, timeout):
        pattern = "^(" + "|".join(re.escape(t) for t in tests) + ")$"
        return run(["ctest", "-R", pattern, "-j", str(self.jobs), "--timeout", str(timeout),
                    "--stop-on-failure", "--output-on-failure"], self.build)


def run_mutants(tree, pool, args, only, exclude, results):
    """Each drawn mutant built and tested in turn; RESULTS gathers the verdicts."""
    started = results["started"]
    number = 0
    selected = {}  # source -> (tests, targets)
    for path, index, operator, new_line in pool:
        full = os.path.join(tree.src, path)
        with open(full) as f:
            original = f.read()
        lines = original.split("\n")
        mutated = "\n".join(lines[:index] + [new_line] + lines[index + 1:])
        if path not in selected:
            selected[path] = tree.tests_of(path, exclude)
        tests, targets = selected[path]
        if not tests:
            continue
        number += 1  # stable for a seed: stillborn mutants keep their numbers
        if only and number > max(only):
            break
        if only and number not in only:
            continue
        if not only and len(results["killed"]) + len(results["survived"]) >= args.count:
            break
        diff = "".join(difflib.unified_diff(
            [lines[index] + "\n"], [new_line + "\n"], "a/" + path, "b/" + path,
            n=0)).replace("@@ -1 +1 @@", "@@ line %d @@" % (index + 1))
        label = "#%d %s:%d %s" % (number, path, index + 1, operator)
        try:
            with open(full, "w") as f:
                f.write(mutated)
            built = tree.build_targets(targets)
            if built.returncode:
                results["stillborn"] += 1
                print("%s: does not compile, drawn again" % label, flush=True)
                continue
            tested = tree.run_tests(tests, args.test_timeout)
            verdict = "killed" if tested.returncode else "survived"
            failed = re.findall(r"\d+ - (\S+) \(", tested.stdout)
            results[verdict].append((label, diff, failed))
            print("%s: %s (%d tests%s) %.0f s" % (
                label, verdict, len(tests), ", by " + failed[0] if failed else "",
                time.time() - started), flush=True)
        finally:
            with open(full, "w") as f:
                f.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=35)
    parser.add_argument("--only", default="", help="comma-separated mutant numbers to run")
    parser.add_argument("--rev", default="HEAD")
    parser.add_argument("--work", default=os.path.join(ROOT, "build-mutate"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--test-timeout", type=int, default=180, help="seconds a test")
    parser.add_argument("--exclude", default=DEFAULT_EXCLUDE, help="regex of tests left out")
    args = parser.parse_args()
    os.environ.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    # Stopped from outside, the mutant in hand is put back and the score so far printed.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    exclude = re.compile(args.exclude)

    tree = Tree(os.path.abspath(args.work), args.rev, args.jobs)
    print("building %s in %s" % (args.rev, tree.build), flush=True)
    if tree.build_targets([]).returncode:
        sys.exit("the unmutated tree does not build")
    tree.read_tests()
    every = sorted(n for n in tree.tests if not exclude.search(n))
    baseline = tree.run_tests(every, args.test_timeout)
    if baseline.returncode:
        sys.exit("a test fails on the unmutated tree:\n" + baseline.stdout[-3000:])
    print("%d tests pass unmutated" % len(every), flush=True)

    pool = []
    for folder in SOURCE_DIRS:
        for name in sorted(os.listdir(os.path.join(tree.src, folder))):
            path = folder + "/" + name
            if name.endswith(".cpp") and not SKIP_SOURCES.search(path):
                with open(os.path.join(tree.src, path)) as f:
                    pool.extend(candidates(path, f.read()))
    rng = random.Random(args.seed)
    rng.shuffle(pool)
    only = {int(n) for n in args.only.split(",") if n}

    results = {"killed": [], "survived": [], "stillborn": 0, "started": time.time()}
    try:
        run_mutants(tree, pool, args, only, exclude, results)
    except KeyboardInterrupt:
        print("stopped", flush=True)
    started = results.pop("started")
    print("\nSurvivors:")
    for label, diff, _ in results["survived"]:
        print(label)
        print(diff)
    killed, survived = len(results["killed"]), len(results["survived"])
    total = killed + survived
    print("score: %d killed of %d (%.0f%%), %d stillborn drawn again, %.0f min" % (
        killed, total, 100.0 * killed / total if total else 0, results["stillborn"],
        (time.time() - started) / 60))


if __name__ == "__main__":
    main()
