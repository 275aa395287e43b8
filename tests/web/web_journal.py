# SPDX-License-Identifier: GPL-3.0-or-later
"""A journal for the web server's tests on either engine, made and read through the real programs, and VELTWeb
processes over it."""

import csv
import io
import os
import pathlib
import socket
import sqlite3
import subprocess
import tempfile
import time
import unittest
import uuid

PASSPHRASE = "correct horse battery staple"
VELTJOURNAL = os.environ.get("VELTJOURNAL", "VELTJournal")
VELTWEB = os.environ.get("VELTWEB", "VELTWeb")


def postgres_server():
    """The test server's address, or None; a test run that requires it fails without it."""
    server = os.environ.get("BELBIN_TEST_POSTGRES")
    if not server and os.environ.get("BELBIN_REQUIRE_POSTGRES") == "1":
        raise RuntimeError("BELBIN_REQUIRE_POSTGRES is set but no test server is: run under with-postgres.sh")
    return server


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Journal:
    """A new journal: a file in a temporary folder, or a database of its own on the test server whose web server
    connects as the journal's web server role, with the rights that role has."""

    def __init__(self, engine):
        self.engine = engine
        self.folder = tempfile.TemporaryDirectory()
        self.path = pathlib.Path(self.folder.name)
        if engine == "Postgres":
            self.server = postgres_server()
            self.database = "belbin_web_" + uuid.uuid4().hex[:12]
            self.sql_on("postgres", "CREATE DATABASE " + self.database)
            self.location = self.server + self.database
            self.server_location = self.server.replace("postgres@", self.database + "_web@") + self.database
            self.conductor(["init", "--create-roles"])
        else:
            self.location = str(self.path / "journal.sqlite")
            self.server_location = self.location
            self.conductor(["init"])

    def close(self):
        if self.engine == "Postgres":
            self.sql_on("postgres", "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.database)
            for role in ("station", "conductor", "web"):
                self.sql_on("postgres", "DROP ROLE IF EXISTS %s_%s" % (self.database, role))
        self.folder.cleanup()

    def sql_on(self, database, statement):
        out = subprocess.run(["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", self.server + database, "-c",
                              statement], capture_output=True, text=True, check=True)
        return out.stdout

    def rows(self, statement):
        """The rows of a query on the journal as raw SQL sees them, each a tuple of texts."""
        if self.engine == "Postgres":
            out = self.sql_on(self.database, statement)
            return [tuple(line.split("|")) for line in out.splitlines() if line]
        with sqlite3.connect(self.location) as connection:
            return [tuple("" if value is None else str(value) for value in row)
                    for row in connection.execute(statement).fetchall()]

    def run(self, statement):
        if self.engine == "Postgres":
            self.sql_on(self.database, statement)
        else:
            with sqlite3.connect(self.location) as connection:
                connection.execute(statement)

    def conductor(self, arguments, check=True):
        """VELTJournal with the journal and the passphrase on standard input."""
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([VELTJOURNAL] + arguments + ["--journal", self.location, "--passphrase-stdin"],
                              input=PASSPHRASE + "\n", capture_output=True, text=True, env=environment)
        if check and done.returncode != 0:
            raise AssertionError("VELTJournal %s: %d %s" % (arguments[0], done.returncode, done.stderr))
        return done

    def invite(self, *options, base="http://127.0.0.1:1"):
        """The links of new invitations."""
        done = self.conductor(["invite", "--base-url", base] + list(options))
        return done.stdout.split()

    def exported(self):
        """The tests as VELTJournal export writes them, each a dict of its columns, and its exit code."""
        output = self.path / ("export-%s.csv" % uuid.uuid4().hex[:8])
        done = self.conductor(["export", "--format", "csv", "--output", str(output)], check=False)
        text = output.read_text(encoding="utf-8-sig") if output.exists() else ""
        return list(csv.DictReader(io.StringIO(text), delimiter=";")), done.returncode

    def written(self):
        """Everything a request could have written: the steps and the invitations' rows."""
        return (self.rows("SELECT id, complete, finish_sequence FROM tests ORDER BY id"),
                self.rows("SELECT test_id, topic, station_sequence FROM topics ORDER BY test_id, topic"),
                self.rows("SELECT id, state, next_topic, test_id, last_step_hash, session_hash FROM invitations "
                          "ORDER BY id"))


class WebServer:
    """A VELTWeb process on a free loopback port, serving the journal as a station."""

    def __init__(self, journal, key_file=None, page=None, openings_per_minute=10000, tls=None,
                 most_sessions=10000):
        self.port = free_port()
        if page is None:
            page = journal.path / "page"
            page.mkdir(exist_ok=True)
            (page / "index.html").write_text("<!doctype html><title>VELT</title>", encoding="utf-8")
        self.page = page
        key = key_file or journal.path / "signing-key"
        self.log = open(journal.path / ("veltweb-%d.log" % self.port), "w+b")
        self.process = subprocess.Popen(
            [VELTWEB, "--listen", "127.0.0.1:%d" % self.port, "--journal", journal.server_location, "--page-dir",
             str(self.page), "--station-key", str(key), "--openings-per-minute", str(openings_per_minute),
             "--most-sessions", str(most_sessions)] +
            (["--cert", str(tls[0]), "--key", str(tls[1])] if tls else []), stdout=self.log, stderr=self.log)
        self.wait_until_listening()

    def wait_until_listening(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("VELTWeb ended: " + self.output())
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise AssertionError("VELTWeb did not listen: " + self.output())

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def kill(self):
        """Ends the process at once, as a crash would."""
        self.process.kill()
        self.process.wait()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        self.log.close()


def self_signed_certificate(folder):
    """A certificate and its key for 127.0.0.1, made for one test."""
    certificate, key = folder / "cert.pem", folder / "key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-keyout", str(key), "-out", str(certificate)], capture_output=True, check=True)
    return certificate, key


def veltweb(arguments):
    """VELTWeb run with arguments that make it end at once: its exit code and what it said."""
    done = subprocess.run([VELTWEB] + arguments, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stderr


class EngineCase(unittest.TestCase):
    """A case run on each engine: its journal made once for the class, a VELTWeb process over it."""

    engine = None

    @classmethod
    def setUpClass(cls):
        if cls.engine is None:
            raise unittest.SkipTest("the engines' cases run in their subclasses")
        if cls.engine == "Postgres" and not postgres_server():
            raise unittest.SkipTest("no PostgreSQL test server")
        cls.journal = Journal(cls.engine)
        cls.server = WebServer(cls.journal)
        cls.journal.conductor(["stations", "approve", "--all-pending"])

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.journal.close()


def on_both_engines(case):
    """The case's subclasses for SQLite and PostgreSQL, named after the engine."""
    made = {}
    for engine in ("Sqlite", "Postgres"):
        made[case.__name__ + engine] = type(case.__name__ + engine, (case,), {"engine": engine})
    return made
