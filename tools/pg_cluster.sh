#!/usr/bin/env bash
# A PostgreSQL server of the tests' own: a temporary cluster in DIR that listens on a Unix socket
# in DIR only (no TCP port), run by the postgres user when started as root.
#   tools/pg_cluster.sh start DIR [--durable]   starts it and prints its URI (for PT_TEST_PG)
#   tools/pg_cluster.sh stop DIR                stops it and removes DIR
# Without --durable the server does not wait for the disk (fsync off): for tests only.
set -euo pipefail
command=${1:?start or stop}
dir=$(realpath -m "${2:?the cluster folder}")
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$bin" ] || { echo "pg_cluster: no PostgreSQL server installed (tools/deps.sh)" >&2; exit 1; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case $command in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    cd "$dir"  # the server's user may not be allowed into the caller's folder
    options="-k $dir -c listen_addresses= -c max_connections=300"
    [ "${3:-}" = "--durable" ] || options="$options -c fsync=off -c synchronous_commit=off"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$options" start \
      >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql://postgres@/postgres?host=$dir"
    ;;
  stop)
    cd /
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
