#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser's questionnaire through VELTWeb's API, with a real HTTP client against a real process, on invitations
VELTJournal invite made, read back with VELTJournal export: on both engines."""

import gzip
import json
import os
import sys
import threading
import unittest

from velt_web_client import Session, TOPICS, fetched
from web_journal import EngineCase, WebServer, on_both_engines, self_signed_certificate, veltweb


def finish(session, first=1):
    answer = None
    for number in range(first, 8):
        status, answer = session.topic(number, TOPICS[number - 1])
        assert status == 200, (number, status, answer)
    return answer


def exported_row(journal, test_id):
    rows, code = journal.exported()
    return next(row for row in rows if row["id"] == test_id), code


def totals_of(row):
    """The eight role totals, the columns right after complete."""
    names = list(row)
    first = names.index("complete") + 1
    return [int(row[name]) for name in names[first:first + 8]]


def test_id_of(journal, link_index):
    return journal.rows("SELECT test_id FROM invitations WHERE id = %d" % link_index)[0][0]


class WholeTests(EngineCase):
    def test_a_self_test_through_the_api_is_exported_with_the_totals_it_was_given_and_verified(self):
        [link] = self.journal.invite("--code", "К-1")
        invitation = int(self.journal.rows("SELECT max(id) FROM invitations")[0][0])
        session = Session(self.server.port)
        status, opened = session.open(link)
        self.assertEqual((status, opened["kind"], opened["code"], opened["state"]), (200, "self", "К-1", "new"))
        self.assertEqual(session.call("begin", {"surname": "Иванова А. Б."}), (200, {"next_topic": 1}))
        answer = finish(session)
        self.assertTrue(answer["done"])
        row, code = exported_row(self.journal, test_id_of(self.journal, invitation))
        self.assertEqual(code, 0)
        self.assertEqual((row["code"], row["surname"], row["complete"], row["verified"]),
                         ("К-1", "Иванова А. Б.", "1", "1"))
        self.assertEqual(totals_of(row), answer["totals"])
        self.assertEqual(session.open(link)[0], 410)

    def test_an_observers_assessment_keeps_the_person_assessed_and_the_observer_typed(self):
        [link] = self.journal.invite("--observer-of", "К-2")
        invitation = int(self.journal.rows("SELECT max(id) FROM invitations")[0][0])
        session = Session(self.server.port)
        status, opened = session.open(link)
        self.assertEqual((status, opened["kind"], opened["code"]), (200, "observer", "К-2"))
        self.assertEqual(session.call("begin", {"observer_code": "Н-7"})[0], 200)
        self.assertEqual(finish(session), {"done": True})
        row, code = exported_row(self.journal, test_id_of(self.journal, invitation))
        self.assertEqual((code, row["code"], row["surname"], row["verified"]), (0, "Н-7", "", "1"))
        self.assertEqual(self.journal.rows("SELECT kind FROM tests WHERE id = '%s'" % row["id"]), [("observer",)])
        listed = self.journal.conductor(["invite", "--list"]).stdout
        self.assertIn("%d\tнаблюдатель\t\tК-2\t" % invitation, listed)

    def test_a_session_broken_off_continues_from_the_next_topic_after_a_reload_and_a_restart(self):
        [link] = self.journal.invite("--code", "К-3")
        session = Session(self.server.port)
        session.open(link)
        session.call("begin", {"surname": "Петров П. П."})
        for number in (1, 2, 3):
            self.assertEqual(session.topic(number, TOPICS[number - 1])[0], 200)
        reloaded = Session(self.server.port)
        reloaded.cookie = session.cookie
        status, opened = reloaded.open(link)
        self.assertEqual((status, opened["state"], opened["next_topic"]), (200, "in_progress", 4))
        self.assertEqual(reloaded.call("state", {})[1]["next_topic"], 4)
        other = WebServer(self.journal)
        try:
            reloaded.port = other.port
            self.assertIn("totals", finish(reloaded, first=4))
        finally:
            other.stop()


class RefusedTokens(EngineCase):
    def refused(self, link, code):
        before = self.journal.written()
        status, answer = Session(self.server.port).open(link)
        self.assertEqual((status, answer["error"]), code)
        self.assertTrue(answer["message"])
        self.assertEqual(self.journal.written(), before)

    def test_a_token_opened_in_one_browser_is_refused_in_another(self):
        [link] = self.journal.invite("--code", "К-4")
        self.assertEqual(Session(self.server.port).open(link)[0], 200)
        self.refused(link, (409, "used"))
        forger = Session(self.server.port)
        forger.cookie = "A" * 43
        self.assertEqual(forger.open(link)[1]["error"], "used")

    def test_an_expired_invitation_is_refused(self):
        [link] = self.journal.invite("--code", "К-5", "--expires", "1m")
        self.journal.run("UPDATE invitations SET expires_at = '2020-01-01T00:00:00.000+00:00' WHERE id = "
                         "(SELECT max(id) FROM invitations)")
        self.refused(link, (410, "expired"))
        self.assertIn("истекло", self.journal.conductor(["invite", "--list"]).stdout)

    def test_a_withdrawn_invitation_is_refused_even_in_its_own_session(self):
        [link] = self.journal.invite("--code", "К-6")
        session = Session(self.server.port)
        session.open(link)
        invitation = self.journal.rows("SELECT max(id) FROM invitations")[0][0]
        self.journal.conductor(["invite", "--withdraw", invitation])
        self.refused(link, (410, "withdrawn"))
        self.assertEqual(session.call("begin", {"surname": "Сидоров С. С."})[0], 410)
        self.assertEqual(self.journal.conductor(["invite", "--withdraw", invitation], check=False).returncode, 8)

    def test_a_finished_test_is_done(self):
        [link] = self.journal.invite("--code", "К-7")
        session = Session(self.server.port)
        session.open(link)
        session.call("begin", {"surname": "Кузнецова К. К."})
        finish(session)
        self.refused(link, (410, "done"))
        status, answer = session.open(link)
        self.assertEqual((status, answer["message"]), (410, "Этот тест уже пройден"))

    def test_a_made_up_token_is_unknown(self):
        self.refused("http://x/#" + "A" * 43, (404, "unknown"))
        self.refused("http://x/#short", (404, "unknown"))


class HostileRequests(EngineCase):
    """Each request refused with a 4xx and a short reason, and nothing written."""

    def in_progress(self, topics_done):
        [link] = self.journal.invite("--code", "К-8")
        session = Session(self.server.port)
        session.open(link)
        session.call("begin", {"surname": "Орлова О. О."})
        for number in range(1, topics_done + 1):
            self.assertEqual(session.topic(number, TOPICS[number - 1])[0], 200)
        return session

    def test_hostile_requests_are_refused_and_change_nothing(self):
        def topic(number, points, struck=None):
            return json.dumps({"topic": number, "points": points, "struck": struck or [False] * 8}).encode()

        cases = [
            # (what, topics answered before, path, body, headers, status, error)
            ("a replayed topic with other values", 2, "/api/topic", topic(2, TOPICS[0]), {}, 409, "replayed"),
            ("a topic out of order", 2, "/api/topic", topic(4, TOPICS[3]), {}, 409, "order"),
            ("a topic before the test began", -1, "/api/topic", topic(1, TOPICS[0]), {}, 409, "order"),
            ("a second beginning", 0, "/api/begin", b'{"surname": "X Y"}', {}, 409, "order"),
            ("a surname longer than a page allows", -1, "/api/begin",
             json.dumps({"surname": "Ф" * 201}).encode(), {}, 422, "fields"),
            ("a blank surname", -1, "/api/begin", b'{"surname": " \\t "}', {}, 422, "fields"),
            ("points that do not sum to ten", 0, "/api/topic", topic(1, [9, 0, 0, 0, 0, 0, 0, 0]), {}, 422,
             "rules"),
            ("points on a struck statement", 0, "/api/topic", topic(1, TOPICS[0], [True] + [False] * 7), {}, 422,
             "rules"),
            ("negative points", 0, "/api/topic", topic(1, [11, -1, 0, 0, 0, 0, 0, 0]), {}, 422, "rules"),
            ("fractional points", 0, "/api/topic", topic(1, [9.5, 0.5, 0, 0, 0, 0, 0, 0]), {}, 400, "malformed"),
            ("seven points", 0, "/api/topic", topic(1, [10, 0, 0, 0, 0, 0, 0]), {}, 400, "malformed"),
            ("topic eight", 0, "/api/topic", topic(8, TOPICS[0]), {}, 400, "malformed"),
            ("malformed JSON", 0, "/api/topic", b'{"topic": 1, "points": [', {}, 400, "malformed"),
            ("an array for an object", 0, "/api/topic", b'[1, 2]', {}, 400, "malformed"),
            ("another content type", 0, "/api/topic", topic(1, TOPICS[0]), {"Content-Type": "text/plain"}, 400,
             "malformed"),
            ("an oversized body", 0, "/api/topic", b'{"x": "' + b"a" * 3000 + b'"}', {}, 413, "too_large"),
            ("oversized headers", 0, "/api/topic", topic(1, TOPICS[0]), {"X-Padding": "p" * 5000}, 431,
             "headers_too_large"),
            ("a missing CSRF token", 0, "/api/topic", topic(1, TOPICS[0]), {"X-CSRF-Token": None}, 403, "csrf"),
            ("a forged CSRF token", 0, "/api/topic", topic(1, TOPICS[0]), {"X-CSRF-Token": "A" * 43}, 403, "csrf"),
            ("a forged session", 0, "/api/topic", topic(1, TOPICS[0]), {"Cookie": "velt_session=" + "B" * 43}, 401,
             "session"),
            ("no session", 0, "/api/state", b"{}", {"Cookie": None}, 401, "session"),
            ("a topic for a finished test", 7, "/api/topic", topic(7, TOPICS[0]), {}, 409, "replayed"),
            ("a begin for a finished test", 7, "/api/begin", b'{"surname": "X Y"}', {}, 410, "done"),
            ("an unknown verb", 0, "/api/finish", b"{}", {}, 404, "not_found"),
        ]
        for what, done, path, body, headers, status, error in cases:
            with self.subTest(what):
                session = self.in_progress(max(done, 0))
                if done < 0:
                    self.journal.run("UPDATE invitations SET state = 'new', next_topic = NULL WHERE id = "
                                     "(SELECT max(id) FROM invitations)")
                before = self.journal.written()
                answered, answer_headers, answer = session.raw(path, body, headers)
                self.assertEqual((answered, answer and answer.get("error")), (status, error))
                self.assertTrue(answer["message"])
                self.assertEqual(answer_headers.get("cache-control"), "no-store")
                self.assertEqual(self.journal.written(), before)

    def test_a_topic_sent_again_with_its_values_answers_as_before_and_writes_it_once(self):
        session = self.in_progress(2)
        before = self.journal.written()
        self.assertEqual(session.topic(2, TOPICS[1]), (200, {"next_topic": 3}))
        self.assertEqual(self.journal.written(), before)

    def test_every_answer_keeps_the_page_to_its_own_origin(self):
        session = Session(self.server.port)
        status, headers, _ = session.raw("/", None, method="GET")
        self.assertEqual(status, 200)
        policy = headers["content-security-policy"]
        self.assertIn("default-src 'none'", policy)
        self.assertNotIn("http", policy)
        self.assertEqual(headers["x-content-type-options"], "nosniff")
        for path in ("/index.html", "/../journal.sqlite", "/signing-key", "/api/open"):
            with self.subTest(path):
                self.assertEqual(session.raw(path, None, method="GET")[0], 404)

    def test_the_session_cookie_is_strict_and_hidden_from_scripts(self):
        [link] = self.journal.invite("--code", "К-9")
        session = Session(self.server.port)
        status, headers, _ = session.raw("/api/open", json.dumps({"token": link.rsplit("#", 1)[1]}).encode())
        self.assertEqual(status, 200)
        cookie = headers["set-cookie"]
        self.assertIn("HttpOnly", cookie)
        self.assertIn("SameSite=Strict", cookie)
        self.assertIn("Path=/", cookie)


class TwoProcesses(EngineCase):
    def test_a_session_broken_off_by_a_killed_process_is_finished_on_another_of_the_same_station(self):
        second = WebServer(self.journal)
        [link] = self.journal.invite("--code", "К-10")
        invitation = int(self.journal.rows("SELECT max(id) FROM invitations")[0][0])
        session = Session(second.port)
        session.open(link)
        session.call("begin", {"surname": "Волков В. В."})
        for number in (1, 2, 3):
            self.assertEqual(session.topic(number, TOPICS[number - 1])[0], 200)
        second.kill()
        second.stop()
        session.port = self.server.port
        self.assertEqual(session.call("state", {})[1]["next_topic"], 4)
        # The topic the killed process wrote, sent again to the other, is the same topic, written once.
        self.assertEqual(session.topic(3, TOPICS[2]), (200, {"next_topic": 4}))
        answer = finish(session, first=4)
        row, code = exported_row(self.journal, test_id_of(self.journal, invitation))
        self.assertEqual((code, row["verified"], totals_of(row)), (0, "1", answer["totals"]))
        stations = self.journal.rows("SELECT count(*) FROM stations")
        self.assertEqual(stations, [("1",)])
        numbers = self.journal.rows(
            "SELECT s FROM (SELECT begin_sequence AS s FROM tests UNION ALL SELECT finish_sequence FROM tests UNION "
            "ALL SELECT station_sequence FROM topics) AS steps WHERE s IS NOT NULL")
        self.assertEqual(len(numbers), len(set(numbers)))


class JournalAwayPostgres(EngineCase):
    """The server journal out of reach of the web server mid-session: its role may no longer log in and its
    connections are cut, as when the server restarts or the network between them fails."""

    engine = "Postgres"

    def web_role(self, change):
        role = self.journal.database + "_web"
        self.journal.sql_on(self.journal.database, "ALTER ROLE %s %s" % (role, change))
        self.journal.sql_on(self.journal.database,
                            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%s'" % role)

    def test_a_topic_sent_while_the_journal_is_away_is_refused_for_a_retry_and_written_once_it_is_back(self):
        [link] = self.journal.invite("--code", "К-20")
        invitation = int(self.journal.rows("SELECT max(id) FROM invitations")[0][0])
        session = Session(self.server.port)
        session.open(link)
        session.call("begin", {"surname": "Орлова О. О."})
        for number in (1, 2):
            self.assertEqual(session.topic(number, TOPICS[number - 1])[0], 200)
        written = self.journal.written()
        self.web_role("NOLOGIN")
        try:
            status, answer = session.topic(3, TOPICS[2])
            self.assertEqual((status, answer["error"]), (503, "journal"))
            self.assertIn("подождите минуту и повторите", answer["message"])
            self.assertEqual(session.call("state", {})[0], 503)
        finally:
            self.web_role("LOGIN")
        self.assertEqual(self.journal.written(), written)
        # The page keeps the topic and the person presses the button again: each thread of the server finds its
        # connection cut once, and opens it anew for the next request.
        answers = [session.topic(3, TOPICS[2]) for _ in range(40)]
        accepted = next(index for index, (status, _) in enumerate(answers) if status == 200)
        self.assertTrue(all(answer == (503, "journal") for answer in
                            [(status, body["error"]) for status, body in answers[:accepted]]))
        self.assertTrue(all(answer == (200, {"next_topic": 4}) for answer in answers[accepted:]))
        answer = finish(session, first=4)
        row, code = exported_row(self.journal, test_id_of(self.journal, invitation))
        self.assertEqual((code, row["verified"], totals_of(row)), (0, "1", answer["totals"]))
        self.assertEqual(len(self.journal.rows("SELECT topic FROM topics t JOIN invitations i ON i.test_id = t.test_id "
                                               "WHERE i.id = %d" % invitation)), 7)


class CommandLines(EngineCase):
    def test_the_conductor_is_told_what_an_invitation_needs(self):
        cases = [
            ("no code", ["invite", "--base-url", "https://t.example"]),
            ("no address", ["invite", "--code", "К-1"]),
            ("an address with a fragment", ["invite", "--code", "К-1", "--base-url", "https://t.example/#x"]),
            ("a lifetime without its unit", ["invite", "--code", "К-1", "--base-url", "https://t", "--expires", "7"]),
            ("no invitation", ["invite", "--code", "К-1", "--base-url", "https://t", "--count", "0"]),
            ("two actions", ["invite", "--list", "--withdraw", "1"]),
            ("a withdrawal of no number", ["invite", "--withdraw", "первое"]),
        ]
        before = self.journal.written()
        for what, arguments in cases:
            with self.subTest(what):
                done = self.journal.conductor(arguments, check=False)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn("--", done.stderr)
        self.assertEqual(self.journal.written(), before)

    def test_the_links_go_into_a_file_for_a_mail_merge(self):
        output = self.journal.path / "mail.csv"
        self.journal.conductor(["invite", "--code", "К-11", "--count", "3", "--base-url", "https://t.example/",
                                "--output", str(output)])
        lines = output.read_text(encoding="utf-8").splitlines()
        self.assertEqual(lines[0], "id,code,link")
        self.assertEqual(len(lines), 4)
        self.assertTrue(all(",К-11,https://t.example/#" in line for line in lines[1:]))
        self.assertEqual(len({line.rsplit("#", 1)[1] for line in lines[1:]}), 3)

    def test_the_server_speaks_plain_http_only_on_the_loopback_address(self):
        code, said = veltweb(["--listen", "0.0.0.0:8080", "--journal", self.journal.server_location, "--page-dir",
                              str(self.server.page)])
        self.assertEqual(code, 2)
        self.assertIn("HTTPS", said)

    def test_over_https_the_cookie_is_secure_and_the_browser_told_to_keep_to_https(self):
        secure = WebServer(self.journal, tls=self_signed_certificate(self.journal.path))
        try:
            [link] = self.journal.invite("--code", "К-12")
            session = Session(secure.port, secure=True)
            status, headers, _ = session.raw("/api/open", json.dumps({"token": link.rsplit("#", 1)[1]}).encode())
            self.assertEqual(status, 200)
            self.assertIn("Secure", headers["set-cookie"])
            self.assertIn("max-age=", headers["strict-transport-security"])
        finally:
            secure.stop()


class ManyBrowsersAtOnce(EngineCase):
    def test_browsers_answering_at_once_are_all_written_each_step_once(self):
        links = self.journal.invite("--code", "М-1", "--count", "40")
        failures = []

        def browser(link):
            session = Session(self.server.port)
            answers = [session.open(link), session.call("begin", {"surname": "Многих М. М."})]
            answers += [session.topic(number, TOPICS[number - 1]) for number in range(1, 8)]
            failures.extend(answer for answer in answers if answer[0] != 200)

        threads = [threading.Thread(target=browser, args=(link,)) for link in links]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])
        rows, code = self.journal.exported()
        ours = [row for row in rows if row["code"] == "М-1"]
        self.assertEqual((code, len(ours), {row["verified"] for row in ours}), (0, 40, {"1"}))


    def test_a_step_refused_among_steps_written_together_leaves_the_others_written(self):
        # Each topic sent twice at once, as a browser that retries too early does: both copies find the topic
        # expected, so the copy that comes second is refused inside the transaction that holds other browsers'
        # steps, and only its own request may learn of it.
        links = self.journal.invite("--code", "М-2", "--count", "30")
        unexpected = []

        def browser(link):
            session = Session(self.server.port)
            opened = [session.open(link), session.call("begin", {"surname": "Дважды Д. Д."})]
            unexpected.extend(answer for answer in opened if answer[0] != 200)
            for number in range(1, 8):
                copies = []
                senders = [threading.Thread(target=lambda: copies.append(session.topic(number, TOPICS[number - 1])))
                           for _ in range(2)]
                for sender in senders:
                    sender.start()
                for sender in senders:
                    sender.join()
                unexpected.extend(copy for copy in copies if copy[0] != 200 and copy[1].get("error") != "order")
                if all(copy[0] != 200 for copy in copies):
                    unexpected.append((number, copies))

        threads = [threading.Thread(target=browser, args=(link,)) for link in links]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(unexpected, [])
        rows, code = self.journal.exported()
        ours = [row for row in rows if row["code"] == "М-2"]
        self.assertEqual((code, len(ours), {row["verified"] for row in ours}), (0, 30, {"1"}))
        numbers = [row[0] for row in self.journal.rows(
            "SELECT s FROM (SELECT begin_sequence AS s FROM tests UNION ALL SELECT finish_sequence FROM tests UNION "
            "ALL SELECT station_sequence FROM topics) AS steps WHERE s IS NOT NULL")]
        self.assertEqual(len(numbers), len(set(numbers)))


class OpeningLimit(EngineCase):
    def test_an_address_that_opens_too_often_waits_a_minute(self):
        limited = WebServer(self.journal, openings_per_minute=2)
        try:
            statuses = [Session(limited.port).open("http://x/#" + "C" * 43)[0] for _ in range(3)]
            self.assertEqual(statuses, [404, 404, 429])
        finally:
            limited.stop()

    def test_no_session_opens_while_as_many_as_allowed_go_on_in_the_journal(self):
        going_on = int(self.journal.rows("SELECT count(*) FROM invitations WHERE session_hash IS NOT NULL AND state "
                                         "IN ('new', 'in_progress')")[0][0])
        limited = WebServer(self.journal, most_sessions=going_on + 1)
        try:
            first, second = self.journal.invite("--code", "Л-1", "--count", "2")
            self.assertEqual(Session(limited.port).open(first)[0], 200, limited.output())
            before = self.journal.written()
            status, answer = Session(limited.port).open(second)
            self.assertEqual((status, answer["error"]), (503, "busy"))
            self.assertEqual(self.journal.written(), before)
            self.journal.run("UPDATE invitations SET active_at = '2020-01-01T00:00:00.000+00:00'")
            self.assertEqual(Session(limited.port).open(second)[0], 200)
        finally:
            limited.stop()


class NothingInTheClear(EngineCase):
    def test_no_code_surname_or_token_is_kept_or_logged_in_the_clear(self):
        [link] = self.journal.invite("--code", "ШИФР-42")
        session = Session(self.server.port)
        session.open(link)
        session.call("begin", {"surname": "Засекреченная З. З."})
        finish(session)
        if self.engine == "Sqlite":
            stored = b"".join(path.read_bytes() for path in self.journal.path.glob("journal.sqlite*"))
        else:
            stored = "\n".join("|".join(row) for table in ("invitations", "tests", "topics")
                               for row in self.journal.rows("SELECT * FROM %s" % table)).encode()
        for secret in ("ШИФР-42", "Засекреченная", link.rsplit("#", 1)[1], session.cookie):
            with self.subTest(secret):
                self.assertNotIn(secret.encode(), stored)
                self.assertNotIn(secret, self.server.output())


class PageFilesSqlite(EngineCase):
    """The page's files as VELTWeb serves them, whatever journal it writes: on a journal file only."""

    engine = "Sqlite"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page = cls.journal.path / "page-with-module"
        cls.page.mkdir()
        (cls.page / "index.html").write_text("<!doctype html><title>VELT</title>" + "<p>VELT</p>" * 200,
                                             encoding="utf-8")
        # A module's magic number and version, then code-like bytes: as compressible as a real module, and some
        # bytes no pattern gives.
        cls.module = b"\0asm\1\0\0\0" + bytes(range(256)) * 200 + os.urandom(4096)
        (cls.page / "belbin.wasm").write_bytes(cls.module)
        cls.served = WebServer(cls.journal, page=cls.page)

    @classmethod
    def tearDownClass(cls):
        cls.served.stop()
        super().tearDownClass()

    def test_the_module_is_sent_gzipped_where_the_request_accepts_gzip_and_as_it_is_otherwise(self):
        cases = [
            ("gzip", True),
            ("gzip, deflate, br, zstd", True),
            ("deflate, gzip;q=0.5", True),
            ("GZip", True),
            ("x-gzip", True),
            ("*", True),
            ("gzip;q=0", False),
            ("gzip;q=0.000, *", False),
            ("*, gzip;q=0", False),
            ("identity", False),
            ("br", False),
            ("", False),
            (None, False),
        ]
        for accepted, gzipped in cases:
            with self.subTest(accepted):
                status, headers, body = fetched(self.served.port, "/belbin.wasm",
                                                {} if accepted is None else {"Accept-Encoding": accepted})
                self.assertEqual(status, 200)
                self.assertEqual(headers["content-type"], "application/wasm")
                self.assertEqual(headers["vary"], "Accept-Encoding")
                self.assertEqual(headers["cache-control"], "no-cache")
                self.assertIn("default-src 'none'", headers["content-security-policy"])
                self.assertEqual(headers["x-content-type-options"], "nosniff")
                self.assertEqual(int(headers["content-length"]), len(body))
                if gzipped:
                    self.assertEqual(headers["content-encoding"], "gzip")
                    self.assertLess(len(body), len(self.module))
                    self.assertEqual(gzip.decompress(body), self.module)
                else:
                    self.assertNotIn("content-encoding", headers)
                    self.assertEqual(body, self.module)

    def test_the_text_files_are_compressed_once_as_before(self):
        page = (self.page / "index.html").read_bytes()
        status, headers, body = fetched(self.served.port, "/", {"Accept-Encoding": "gzip"})
        self.assertEqual((status, headers["content-type"], headers["content-encoding"]),
                         (200, "text/html; charset=utf-8", "gzip"))
        self.assertEqual(gzip.decompress(body), page)
        self.assertEqual(fetched(self.served.port, "/")[2], page)


globals().update(on_both_engines(WholeTests))
globals().update(on_both_engines(RefusedTokens))
globals().update(on_both_engines(HostileRequests))
globals().update(on_both_engines(NothingInTheClear))
globals().update(on_both_engines(OpeningLimit))
globals().update(on_both_engines(TwoProcesses))
globals().update(on_both_engines(CommandLines))
globals().update(on_both_engines(ManyBrowsersAtOnce))
del WholeTests, RefusedTokens, HostileRequests, NothingInTheClear, OpeningLimit, TwoProcesses, CommandLines
del ManyBrowsersAtOnce

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
