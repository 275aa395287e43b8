# SPDX-License-Identifier: GPL-3.0-or-later
"""A browser's side of the questionnaire's API, as the page speaks it, over a real HTTP connection."""

import http.client
import json
import ssl


class Session:
    """One browser: its own cookie jar (the session's cookie) and the CSRF token the server gave."""

    def __init__(self, port, host="127.0.0.1", secure=False):
        self.host = host
        self.port = port
        self.secure = secure
        self.cookie = None
        self.csrf = None

    def raw(self, path, body, headers=None, method="POST"):
        """Sends body (bytes) as given; returns (status, headers, parsed JSON or None)."""
        if self.secure:
            # The test's own certificate, made for it: trusted as it is.
            context = ssl.create_default_context()
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
            connection = http.client.HTTPSConnection(self.host, self.port, timeout=30, context=context)
        else:
            connection = http.client.HTTPConnection(self.host, self.port, timeout=30)
        sent = {"Content-Type": "application/json"}
        if self.cookie:
            sent["Cookie"] = "velt_session=" + self.cookie
        if self.csrf:
            sent["X-CSRF-Token"] = self.csrf
        sent.update(headers or {})
        sent = {name: value for name, value in sent.items() if value is not None}
        connection.request(method, path, body=body, headers=sent)
        response = connection.getresponse()
        data = response.read()
        answer_headers = {name.lower(): value for name, value in response.getheaders()}
        connection.close()
        cookie = answer_headers.get("set-cookie", "")
        if cookie.startswith("velt_session="):
            self.cookie = cookie.split(";")[0].split("=", 1)[1]
        try:
            parsed = json.loads(data) if data else None
        except ValueError:
            parsed = None
        return response.status, answer_headers, parsed

    def call(self, verb, fields):
        status, headers, answer = self.raw("/api/" + verb, json.dumps(fields).encode("utf-8"))
        if status == 200 and answer and "csrf" in answer:
            self.csrf = answer["csrf"]
        return status, answer

    def open(self, link):
        return self.call("open", {"token": link.rsplit("#", 1)[1]})

    def topic(self, number, points, struck=None):
        return self.call("topic", {"topic": number, "points": points, "struck": struck or [False] * 8})


def fetched(port, path, headers=None, host="127.0.0.1"):
    """A page's file as a browser gets it, with only the headers given: (status, headers, the body's bytes as they
    came over the wire)."""
    connection = http.client.HTTPConnection(host, port, timeout=30)
    # http.client adds no Accept-Encoding of its own, and decodes nothing.
    connection.request("GET", path, headers=headers or {})
    response = connection.getresponse()
    body = response.read()
    answer_headers = {name.lower(): value for name, value in response.getheaders()}
    connection.close()
    return response.status, answer_headers, body


# Seven topics of points a page can give: each sums to ten, a struck statement has none.
TOPICS = [
    [10, 0, 0, 0, 0, 0, 0, 0],
    [0, 5, 5, 0, 0, 0, 0, 0],
    [1, 1, 1, 1, 1, 1, 2, 2],
    [0, 0, 0, 0, 0, 0, 0, 10],
    [2, 2, 2, 2, 2, 0, 0, 0],
    [0, 3, 0, 3, 0, 4, 0, 0],
    [4, 0, 0, 0, 0, 0, 6, 0],
]
