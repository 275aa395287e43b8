#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Many browsers at once against one VELTWeb process: each opens its invitation, begins and
answers the seven topics. Prints the p50/p99 of a topic's request (its answer comes once the step is committed to
the journal, so it is the time from the request to the durable write), and the steps lost or written twice, read
back from the journal. With --paced each browser thinks 1 to 3 s before every topic, as a person does (the pauses
drawn from a seeded random sequence, so that runs compare); without it every browser posts as fast as it can.
The browsers are threads of several processes, as many as there are cores up to eight: in one process they would
all wait for its interpreter's lock, and that wait, not the server's, would be what is measured.

With --postgres the journal is a database of the server with-postgres.sh gives.

    VELTJOURNAL=... VELTWEB=... web_benchmark.py [--paced] [--postgres] [SESSIONS]"""

import multiprocessing
import os
import random
import statistics
import sys
import threading
import time

from velt_web_client import Session, TOPICS
from web_journal import Journal, WebServer


def browser(port, link, pauses, timings, failures):
    session = Session(port)
    try:
        opened = session.open(link)
        assert opened[0] == 200, opened
        begun = session.call("begin", {"surname": "Тестов Т. Т."})
        assert begun[0] == 200, begun
        for number in range(1, 8):
            time.sleep(pauses[number - 1])
            started = time.monotonic()
            status, answer = session.topic(number, TOPICS[number - 1])
            timings.append(time.monotonic() - started)
            assert status == 200, (number, status, answer)
    except (AssertionError, OSError) as failure:
        failures.append(repr(failure))


def browsers(port, work, ready, go, results):
    """One process's browsers, started when every process has made its own."""
    timings, failures = [], []
    threads = [threading.Thread(target=browser, args=(port, link, pauses, timings, failures)) for link, pauses in work]
    ready.release()
    go.wait()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    results.put((timings, failures))


def run_browsers(port, links, pauses):
    """Every browser's topic timings and failures, and the seconds from their start to the last one's end."""
    count = min(8, os.cpu_count() or 1, len(links))
    context = multiprocessing.get_context("fork")
    ready, go, results = context.Semaphore(0), context.Event(), context.Queue()
    work = list(zip(links, pauses))
    processes = [context.Process(target=browsers, args=(port, work[index::count], ready, go, results))
                 for index in range(count)]
    for process in processes:
        process.start()
    for _ in processes:
        ready.acquire()
    began = time.monotonic()
    go.set()
    timings, failures = [], []
    for _ in processes:
        done = results.get()
        timings += done[0]
        failures += done[1]
    elapsed = time.monotonic() - began
    for process in processes:
        process.join()
    return timings, failures, elapsed


def main():
    arguments = sys.argv[1:]
    paced = "--paced" in arguments
    engine = "Postgres" if "--postgres" in arguments else "Sqlite"
    counts = [argument for argument in arguments if not argument.startswith("--")]
    sessions = int(counts[0]) if counts else 200
    pacing = random.Random(20261225)
    pauses = [[pacing.uniform(1.0, 3.0) if paced else 0.0 for _ in range(7)] for _ in range(sessions)]
    journal = Journal(engine)
    server = WebServer(journal, page=None)
    try:
        links = journal.invite("--code", "Б-1", "--count", str(sessions))
        timings, failures, elapsed = run_browsers(server.port, links, pauses)
        topics = int(journal.rows("SELECT count(*) FROM topics")[0][0])
        complete = int(journal.rows("SELECT count(*) FROM tests WHERE complete = 1")[0][0])
        numbers = [row[0] for row in journal.rows(
            "SELECT s FROM (SELECT begin_sequence AS s FROM tests UNION ALL SELECT finish_sequence FROM tests UNION "
            "ALL SELECT station_sequence FROM topics) AS steps WHERE s IS NOT NULL")]
        timings.sort()
        print("%s, sessions %d%s, topics answered %d in %.1f s" % (
            engine, sessions, " paced 1-3 s" if paced else "", len(timings), elapsed))
        print("topic request to durable write: p50 %.1f ms, p99 %.1f ms, max %.1f ms" % (
            1000 * statistics.median(timings), 1000 * timings[int(0.99 * (len(timings) - 1))], 1000 * timings[-1]))
        given = set(int(number) for number in numbers)
        print("lost topics %d, complete tests %d of %d, sequence numbers given twice %d, skipped %d, failed browsers "
              "%d" % (sessions * 7 - topics, complete, sessions, len(numbers) - len(given),
                      max(given, default=0) - len(given), len(failures)))
        for failure in failures[:5]:
            print("  " + failure)
    finally:
        server.stop()
        journal.close()


if __name__ == "__main__":
    main()
