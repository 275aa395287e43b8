#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page in Chromium against a real VELTWeb over a new journal of the engine given, serving the page's files and
the WebAssembly build from one folder as the installed server does; its station approved as a conductor would.
Arguments: the engine (Sqlite or Postgres), the page's folder, the folder of belbin.js + belbin.wasm, the folder for
the pictures. Exits 77 (skipped) without the WebAssembly build, Chromium, the npm packages or the PostgreSQL server."""

import os
import pathlib
import shutil
import subprocess
import sys

from web_journal import PASSPHRASE, Journal, WebServer, postgres_server

HERE = pathlib.Path(__file__).resolve().parent
SKIPPED = 77


def missing(module_folder):
    chromium = os.environ.get("BELBIN_CHROMIUM", "/usr/bin/chromium")
    needed = [(module_folder / "belbin.wasm", "the WebAssembly build (cmake --preset wasm)"), (chromium, "Chromium"),
              (HERE / "node_modules" / "playwright-core", "the npm packages of the browser tests (npm ci)")]
    return next((what for file, what in needed if not os.path.exists(file)), None)


def assembled_page(page_folder, module_folder, into):
    """The page's files and the module side by side, as they are installed."""
    shutil.rmtree(into, ignore_errors=True)
    shutil.copytree(page_folder, into)
    for name in ("belbin.js", "belbin.wasm"):
        shutil.copy(module_folder / name, into / name)
    return into


def main(engine, page_folder, module_folder, pictures):
    absent = missing(module_folder)
    if absent:
        print("skipped: no " + absent)
        return SKIPPED
    if engine == "Postgres" and not postgres_server():
        print("skipped: no PostgreSQL test server")
        return SKIPPED
    pictures.mkdir(parents=True, exist_ok=True)
    journal = Journal(engine)
    try:
        server = WebServer(journal, page=assembled_page(page_folder, module_folder, pictures / "page"))
        try:
            journal.conductor(["stations", "approve", "--all-pending"])
            environment = dict(os.environ, BELBIN_TEST_JOURNAL=journal.location, BELBIN_TEST_PASSPHRASE=PASSPHRASE)
            done = subprocess.run([os.environ.get("BELBIN_NODE", "node"), str(HERE / "veltweb-browser-tests.mjs"), "http://127.0.0.1:%d" % server.port,
                                   str(module_folder), str(pictures)], env=environment)
            if done.returncode != 0:
                print(server.output())
            return done.returncode
        finally:
            server.stop()
    finally:
        journal.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], *map(pathlib.Path, sys.argv[2:5])))
