#!/usr/bin/env bash
# The gateway's dispatch beside a well-known open-source peer doing the same job in the same
# run: Gammu SMSD (Debian gammu-smsd) with its SQLite backend and its dummy phone (no modem)
# drains N queued messages; then dispatch_bench sends N due messages against the provider
# simulator on 127.0.0.1; then the floors (sqlite_floor straight on SQLite: the four statements
# per message the gateway once ran; the batch mode: the rows and transactions the gateway writes
# now; the pass mode: those and the due list's read, the whole of the pass's database work),
# and http_floor (the pass's provider calls posted with libcurl alone). Prints the rates, the
# gateway's as a fraction of the floors, and the two floors of the pass taken together: its
# database work and its provider calls, what the gateway's process cannot do without.
#
#   bash bench/peer.sh [N]          (N defaults to 10000; Gammu SMSD needs minutes for that)
#
# Both databases run in WAL mode on the same file system; Gammu SMSD keeps SQLite's default
# synchronous setting, the gateway sets NORMAL. The peer's rate is timed from its first sent
# message to its empty outbox, so its start-up (phone and database connection) is left out.
set -euo pipefail
N="${1:-10000}"
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build}"
for tool in gammu-smsd sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run bash scripts/setup" >&2; exit 2; }
done
ninja -C "$BUILD" -j2 dispatch_bench sqlite_floor http_floor >/dev/null

WORK="$(mktemp -d)"
SMSD_PID=""
cleanup() {
    if [ -n "$SMSD_PID" ]; then kill "$SMSD_PID" 2>/dev/null || true; wait "$SMSD_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# ---- Gammu SMSD
SCHEMA=/usr/share/doc/gammu-smsd/examples/sqlite.sql
if [ -f "$SCHEMA.gz" ]; then zcat "$SCHEMA.gz" >"$WORK/schema.sql"; else cp "$SCHEMA" "$WORK/schema.sql"; fi
mkdir "$WORK/phone"
sqlite3 "$WORK/smsd.db" <"$WORK/schema.sql"
sqlite3 "$WORK/smsd.db" "PRAGMA journal_mode=WAL;" >/dev/null
sqlite3 "$WORK/smsd.db" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $N)
INSERT INTO outbox (DestinationNumber, TextDecoded, CreatorID, Coding)
SELECT printf('0912%07d', i), 'Group ' || (i / 100 + 1) || ': the school''s notice for today', 'bench',
       'Default_No_Compression' FROM n;"
cat >"$WORK/smsdrc" <<CONF
[gammu]
model = dummy
connection = none
device = $WORK/phone/

[smsd]
service = sql
driver = sqlite3
sql = sqlite
database = smsd.db
dbdir = $WORK/
logfile = $WORK/smsd.log
debuglevel = 0
phoneid = bench
loopsleep = 0
commtimeout = 0
statusfrequency = 0
receivefrequency = 3600
checksecurity = 0
checkbattery = 0
checksignal = 0
checknetwork = 0
CONF
left() { sqlite3 -readonly "$WORK/smsd.db" "SELECT COUNT(*) FROM outbox" 2>/dev/null || echo ""; }
now() { date +%s.%N; }
gammu-smsd -c "$WORK/smsdrc" >/dev/null 2>&1 &
SMSD_PID=$!
first="" first_left=""
while :; do
    n="$(left)"
    [ -n "$n" ] || { sleep 0.05; continue; }
    if [ -z "$first" ] && [ "$n" -lt "$N" ]; then first="$(now)"; first_left="$n"; fi
    [ "$n" = 0 ] && break
    kill -0 "$SMSD_PID" 2>/dev/null || { echo "gammu-smsd ended early: $(tail -5 "$WORK/smsd.log")" >&2; exit 1; }
    sleep 0.05
done
last="$(now)"
kill "$SMSD_PID"
wait "$SMSD_PID" 2>/dev/null || true
SMSD_PID=""
sent="$(sqlite3 -readonly "$WORK/smsd.db" "SELECT COUNT(*) FROM sentitems WHERE Status LIKE 'SendingOK%'")"
gammu_rate="$(awk -v n="$first_left" -v a="$first" -v b="$last" 'BEGIN { printf "%.0f", n / (b - a) }')"
echo "Gammu SMSD (SQLite, dummy phone): $sent of $N sent, $gammu_rate messages per second"

# ---- the gateway and the floor
"$BUILD/bench/dispatch_bench" "$N" 100 | tee "$WORK/dispatch.txt"
"$BUILD/bench/sqlite_floor" "$N" | tee "$WORK/floor.txt"
"$BUILD/bench/sqlite_floor" "$N" batch | tee "$WORK/floor-batch.txt"
"$BUILD/bench/sqlite_floor" "$N" pass | tee "$WORK/floor-pass.txt"
"$BUILD/bench/http_floor" "$N" | tee "$WORK/floor-http.txt"
rate() { sed -n "s/^$1 *\([0-9.]*\).*/\1/p" "$2" | head -1; }
floor_cpu() { sed -n 's/^CPU .*(\([0-9]*\) messages per CPU second)/\1/p' "$1"; }
ours="$(rate 'messages per second' "$WORK/dispatch.txt")"
floor="$(rate 'messages per second' "$WORK/floor.txt")"
batch="$(rate 'messages per second' "$WORK/floor-batch.txt")"
pass="$(rate 'messages per second' "$WORK/floor-pass.txt")"
ours_cpu="$(sed -n 's/^gateway CPU .*(\([0-9]*\) messages per CPU second)/\1/p' "$WORK/dispatch.txt")"
both_cpu="$(sed -n 's/^gateway + simulator CPU *\([0-9]*\).*/\1/p' "$WORK/dispatch.txt")"
floor_cpu="$(floor_cpu "$WORK/floor.txt")"
batch_cpu="$(floor_cpu "$WORK/floor-batch.txt")"
pass_cpu="$(floor_cpu "$WORK/floor-pass.txt")"
http_cpu="$(floor_cpu "$WORK/floor-http.txt")"
both_floors="$(awk -v p="$pass_cpu" -v h="$http_cpu" 'BEGIN { printf "%.0f", 1 / (1 / p + 1 / h) }')"

echo
printf '%-52s %10s %14s\n' "messages per second ($N messages)" "wall" "per CPU second"
printf '%-52s %10s %14s\n' "Gammu SMSD, SQLite, dummy phone" "$gammu_rate" ""
printf '%-52s %10s %14s\n' "Tessaly dispatch, end to end (simulator)" "$ours" "$ours_cpu"
printf '%-52s %10s %14s\n' "  the same, per gateway + simulator CPU second" "" "$both_cpu"
printf '%-52s %10s %14s\n' "floor: 4 statements a message, each autocommitted" "$floor" "$floor_cpu"
printf '%-52s %10s %14s\n' "floor, batch: the gateway's rows and transactions" "$batch" "$batch_cpu"
printf '%-52s %10s %14s\n' "floor, pass: the same and the due list read" "$pass" "$pass_cpu"
printf '%-52s %10s %14s\n' "floor, the pass's provider calls (libcurl alone)" "" "$http_cpu"
printf '%-52s %10s %14s\n' "floors of the pass together (database + calls)" "" "$both_floors"
awk -v o="$ours" -v g="$gammu_rate" -v b="$batch" -v p="$pass" -v oc="$ours_cpu" -v bc="$batch_cpu" -v pc="$pass_cpu" 'BEGIN {
    printf "Tessaly / Gammu SMSD          %.1f x\n", o / g
    printf "Tessaly / batch floor         %.2f (wall), %.2f (gateway CPU per message)\n", o / b, oc / bc
    printf "Tessaly / pass floor          %.2f (wall), %.2f (gateway CPU per message)\n", o / p, oc / pc }'
awk -v oc="$ours_cpu" -v f="$both_floors" 'BEGIN {
    printf "Tessaly / floors together     %.2f (gateway CPU per message)\n", oc / f }'
