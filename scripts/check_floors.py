#!/usr/bin/env python3
"""Fails when an include points up or sideways between the launcher's folders.

The folders are floors, lowest first (docs/architecture.md says what each
owns). A file may include its own folder and the folders below it; Dear ImGui
only from ui/ and app/, SDL only from pads/. Prints every offending line as
file:line and exits 1; prints nothing and exits 0 when the floors hold.
Usage: scripts/check_floors.py [root]   (the clone by default)
"""
import os
import re
import sys

FLOORS = ["base", "hashes", "archive", "disc", "config", "process", "search", "state",
          "pads", "update", "support", "ui", "app"]
# Third-party headers by the prefix of their include, and who may use them.
LIBRARIES = {"imgui": {"ui", "app"}, "backends/": {"ui"}, "SDL3/": {"pads"}}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def problems_of(root, folder, name):
    path = os.path.join(root, folder, name)
    level = FLOORS.index(folder)
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            where = f"{folder}/{name}:{number}"
            head = target.split("/", 1)[0]
            if "/" in target and head in FLOORS:
                if FLOORS.index(head) > level:
                    yield f"{where}: includes {target}, from {head}/, a floor above {folder}/"
                continue
            for prefix, users in LIBRARIES.items():
                if target.startswith(prefix) and folder not in users:
                    yield f"{where}: includes {target}, which only {', '.join(sorted(users))}/ may use"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    for folder in FLOORS:
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            problems.append(f"{folder}/: the floor is missing")
            continue
        for name in sorted(os.listdir(directory)):
            if name.endswith((".h", ".cpp", ".inc")):
                problems.extend(problems_of(root, folder, name))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_floors: {len(problems)} include(s) point up or sideways (the floors, lowest first: "
              + " < ".join(FLOORS) + ")")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
