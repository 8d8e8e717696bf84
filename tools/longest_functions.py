#!/usr/bin/env python3
# Lists the longest C++ functions of the tracked sources, to find the ones to split.
# SPDX-License-Identifier: GPL-2.0-or-later
"""Lists the longest C++ functions of the tracked sources.

Asks Universal Ctags for every function's first and last line (lambdas are part of
the function that holds them) in the C++ files git tracks below the folders given
(the whole tree when none), and prints the longest, one a line:
LINES  FILE:FIRST-LAST  NAME.  The generated font data is left out.
"""

import argparse
import subprocess
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".cc", ".hpp")
GENERATED = ("runtime/screen/font_data.cpp", "runtime/screen/font_data.h")


def tracked_sources(folders):
    listed = subprocess.run(["git", "ls-files", "--", *folders], check=True,
                            capture_output=True, text=True).stdout.split()
    return [f for f in listed if f.endswith(SOURCE_ENDINGS) and f not in GENERATED]


def functions(files):
    # One tag a line: name, file, pattern, then tab-separated fields such as line: and end:.
    tags = subprocess.run(["ctags", "--languages=C++", "--c++-kinds=f", "--fields=+ne",
                           "-o", "-", *files], check=True, capture_output=True,
                          text=True).stdout
    for row in tags.splitlines():
        parts = row.split("\t")
        fields = dict(p.split(":", 1) for p in parts[3:] if ":" in p)
        if "line" in fields and "end" in fields:
            first, last = int(fields["line"]), int(fields["end"])
            yield last - first + 1, parts[1], first, last, parts[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--most", type=int, default=15, help="how many rows (15)")
    parser.add_argument("folders", nargs="*", help="folders to read (the whole tree)")
    args = parser.parse_args()
    files = tracked_sources(args.folders)
    if not files:
        sys.exit("no C++ sources found")
    ranked = sorted(functions(files), key=lambda f: (-f[0], f[1], f[2]))
    for lines, path, first, last, name in ranked[:args.most]:
        print(f"{lines:5d}  {path}:{first}-{last}  {name}")


if __name__ == "__main__":
    main()
