#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a PostgreSQL 15 server of its own: a new cluster in a temporary folder, listening on
# 127.0.0.1 at a free port, owned by the postgres user when run as root (the server refuses to run as root).
# The server is stopped and its folder removed when the command ends, however it ends.
#   bash tests/postgres/with-postgres.sh COMMAND [ARGUMENTS...]
# The command sees:
#   BELBIN_TEST_POSTGRES          postgresql://postgres@127.0.0.1:PORT/  (a database name is appended)
#   BELBIN_TEST_POSTGRES_CONTROL  a script taking stop (immediately, as a crash would) or start
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
if [ ! -x "$bin/pg_ctl" ]; then
    echo "with-postgres: PostgreSQL 15 is not installed (package postgresql)" >&2
    exit 1
fi

dir=$(mktemp -d)
chmod 777 "$dir"
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
stop_server() {
    as_owner "$bin/pg_ctl" -D "$dir/pg" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# A port nothing listens on now: the system picks one for a socket bound to port 0.
port=$(perl -MIO::Socket::INET -e 'print IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1:0")->sockport')

as_owner "$bin/initdb" -D "$dir/pg" -A trust -U postgres --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
# Commits wait for the disk as on a real server; the checkpoints and the connection count suit 20 stations.
cat >>"$dir/pg/postgresql.conf" <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/pg'
max_connections = 100
fsync = on
synchronous_commit = on
CONF

cat >"$dir/control.sh" <<CONTROL
#!/bin/sh
# stop: the server ends at once, as in a crash; start: it comes back on the same port.
case "\$1" in
stop) $( [ "$(id -u)" -eq 0 ] && echo "runuser -u postgres --" ) "$bin/pg_ctl" -D "$dir/pg" -m immediate -w stop >/dev/null ;;
start) $( [ "$(id -u)" -eq 0 ] && echo "runuser -u postgres --" ) "$bin/pg_ctl" -D "$dir/pg" -w -l "$dir/pg.log" start >/dev/null ;;
*) echo "usage: \$0 stop|start" >&2; exit 2 ;;
esac
CONTROL
chmod 755 "$dir/control.sh"

sh "$dir/control.sh" start || { cat "$dir/pg.log" >&2; exit 1; }
export BELBIN_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$port/"
export BELBIN_TEST_POSTGRES_CONTROL="$dir/control.sh"
echo "with-postgres: PostgreSQL 15 on 127.0.0.1:$port" >&2
status=0
"$@" || status=$?
exit "$status"
