#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every include of the project names its folder from the project's root, and that each folder
includes only the folders below it in the house: the plain libraries nothing of Qt's programs, the station
nothing of the conductor's program, the conductor's window nothing of its command line. The tests may
include what they test."""
import pathlib
import re
import subprocess
import sys

BELOW = {
    "content": set(),
    "testlogic": {"content"},
    "analysis": {"content", "testlogic"},
    "common": {"content", "testlogic"},
    "journal": {"content", "testlogic", "common"},
    "chart": {"content", "testlogic", "common"},
    "desktop": set(),
    "ui": {"content", "testlogic", "chart", "common", "desktop", "journal"},
    "conductor/core": {"content", "testlogic", "analysis", "journal", "common"},
    "conductor/report": {"content", "testlogic", "analysis", "journal", "common", "chart", "conductor/core"},
    "conductor/cli": {"content", "testlogic", "analysis", "journal", "common", "conductor/core", "conductor/report"},
    "conductor/window": {"content", "testlogic", "analysis", "journal", "common", "chart", "conductor/core",
                         "conductor/report"},
    "conductor": {"common", "conductor/cli", "conductor/window"},
    "web/wasm": {"content", "testlogic"},
    "web/server": {"content", "testlogic", "common", "journal"},
}
# Made by the build next to the sources that include them.
GENERATED = re.compile(r"^(ui_\w+\.h|\w+\.moc|moc_\w+\.cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    parent = str(pathlib.PurePosixPath(path).parent)
    return parent if parent in BELOW else None


def problems(root):
    files = subprocess.run(["git", "ls-files", "*.h", "*.cpp"], cwd=root, capture_output=True, text=True,
                           check=True).stdout.split()
    for path in files:
        text = (root / path).read_text(encoding="utf-8")
        for included in INCLUDE.findall(text):
            if GENERATED.match(included):
                continue
            if "/" not in included or not (root / included).is_file():
                yield f"{path}: #include \"{included}\" does not name a file by its folder from the project's root"
                continue
            own = folder_of(path)
            target = str(pathlib.PurePosixPath(included).parent)
            if own is not None and target != own and target not in BELOW[own]:
                yield f"{path}: {own}/ may not include {included}"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    found = list(problems(root))
    for problem in found:
        print(problem, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
