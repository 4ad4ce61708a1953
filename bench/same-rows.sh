#!/usr/bin/env bash
# Whether two builds of dispatch_bench write the same rows: each runs one pass over N messages
# (the clock pinned by the bench's fixture) and keeps its database; the two `sqlite3 .dump`s
# must hold the same rows, line for line, but for what names the process (the lease holder's
# host, process ID and start) and the fixture's own log of status writes (test_status_log); the
# tables' and indexes' definitions are left out (two builds may index or constrain the same
# rows differently).
#
#   bash bench/same-rows.sh OLD_DISPATCH_BENCH NEW_DISPATCH_BENCH [N]      (N: 10000)
set -euo pipefail
OLD="$1" NEW="$2" N="${3:-10000}"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing: run bash scripts/setup" >&2; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
for side in old new; do
    bench="$OLD"
    [ "$side" = new ] && bench="$NEW"
    TESSALY_BENCH_KEEP_DB="$WORK/$side.sqlite" "$bench" "$N" >"$WORK/$side.out" 2>/dev/null
    sqlite3 "$WORK/$side.sqlite" .dump | grep '^INSERT INTO ' | grep -v 'test_status_log' |
        sed -E "s/^(INSERT INTO Tessaly_Lease VALUES\(1,)'[^']*'/\1'<holder>'/" >"$WORK/$side.sql"
done
rows="$(grep -c '^INSERT INTO Sms_Sms ' "$WORK/new.sql" || true)"
if cmp -s "$WORK/old.sql" "$WORK/new.sql"; then
    echo "the same rows: $N messages, $rows message rows, every table's rows (.dump) line for line"
else
    diff "$WORK/old.sql" "$WORK/new.sql" | head -20
    echo "the rows differ" >&2
    exit 1
fi
