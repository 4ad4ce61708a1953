#!/usr/bin/env bash
# The programs at rest: start-up to connected, CPU over a minute of idling, and resident
# memory, for the window program (Tessaly, offscreen) and tessaly-service, each in a program
# folder of its own with the embedded demo database, both against the provider simulator on
# 127.0.0.1 (demo scenario). Both run at the same time; idle means the demo's three messages
# are sent and delivered, the demo's receipt is printed (into a PDF folder of the program
# folder; tessaly-service prints it through tessaly-receipt beside it) and nothing else is
# queued (the work cycle still ticks every 2 s). RSS is VmRSS; anon and file are its parts
# RssAnon (the process's own memory) and RssFile (mapped files, shared with other processes).
#
#   bash bench/runtime.sh [idle seconds]      (60 unless given)
set -euo pipefail
IDLE="${1:-60}"
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build}"
BIN="$BUILD/bin"
ninja -C "$BUILD" -j2 Tessaly tessaly-service tessaly-receipt tessaly-provider-sim tessaly-dbinit program_folder >/dev/null

WORK="$(mktemp -d)"
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

"$BIN/tessaly-provider-sim" --port 0 --scenario tools/provider-sim/demo-scenario.json >"$WORK/sim.out" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 100); do grep -q "^listening" "$WORK/sim.out" && break; sleep 0.05; done
HOST="$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$WORK/sim.out")"

PROGRAMS=(Tessaly tessaly-service)
declare -A PID START CONNECTED
for prog in "${PROGRAMS[@]}"; do
    d="$WORK/$prog"
    mkdir -p "$d/db" "$d/tmp" "$d/config" "$d/run"
    chmod 700 "$d/run"
    cp "$BIN/$prog" "$d/"
    if [ "$prog" = tessaly-service ]; then cp "$BIN/tessaly-receipt" "$d/"; fi
    cp -r "$BIN/pMedia" "$BIN/pRep" "$BIN/Help" "$BIN/Internet.avi" "$d/"
    cp "$BIN/db/schema.sql" "$BIN/db/demo.sql" "$d/db/"
    "$BIN/tessaly-dbinit" "$d/db/school.sqlite" --demo >/dev/null
    printf '[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=60\r\n[Provider]\r\nHost=http://%s\r\n' \
        "$HOST" >"$d/InitPrg.ini"
done
status() { sqlite3 -readonly "$WORK/$1/db/school.sqlite" "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'" 2>/dev/null || true; }
now() { date +%s.%N; }
for prog in "${PROGRAMS[@]}"; do
    d="$WORK/$prog"
    START[$prog]="$(now)"
    (cd "$d" && exec env QT_QPA_PLATFORM=offscreen TMPDIR="$d/tmp" XDG_CONFIG_HOME="$d/config" XDG_RUNTIME_DIR="$d/run" \
        TESSALY_SILENT=1 TESSALY_PRINT_PDF_DIR="$d/receipts" "./$prog") 2>"$d/stderr.log" &
    PID[$prog]=$!
    PIDS+=($!)
    while [ "$(status "$prog")" != 1 ]; do
        kill -0 "${PID[$prog]}" 2>/dev/null || { echo "$prog ended: $(tail -5 "$d/stderr.log")" >&2; exit 1; }
        sleep 0.01
    done
    CONNECTED[$prog]="$(now)"
done
# Settle: the demo's messages sent and delivered (delivered 5 s after acceptance).
for _ in $(seq 300); do
    done_all=1
    for prog in "${PROGRAMS[@]}"; do
        n="$(sqlite3 -readonly "$WORK/$prog/db/school.sqlite" "SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack = 3" 2>/dev/null || echo 0)"
        [ "$n" = 3 ] || done_all=0
        r="$(sqlite3 -readonly "$WORK/$prog/db/school.sqlite" "SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 0" 2>/dev/null || echo 1)"
        [ "$r" = 0 ] || done_all=0
    done
    [ "$done_all" = 1 ] && break
    sleep 0.1
done
# CPU of the process and of the children it has waited for (tessaly-service's tessaly-receipt runs).
ticks() { awk '{ s = $0; sub(/.*\) /, "", s); split(s, f, " "); print f[12] + f[13] + f[14] + f[15] }' "/proc/$1/stat"; }
rss() { awk -v key="$2" '$1 == key ":" { print $2 }' "/proc/$1/status"; }
declare -A T0
for prog in "${PROGRAMS[@]}"; do T0[$prog]="$(ticks "${PID[$prog]}")"; done
sleep "$IDLE"
HZ="$(getconf CLK_TCK)"
printf '%-16s %12s %18s %10s %10s %10s\n' program "connected" "idle CPU (${IDLE} s)" "RSS" "anon" "file"
for prog in "${PROGRAMS[@]}"; do
    p="${PID[$prog]}"
    t1="$(ticks "$p")"
    awk -v prog="$prog" -v s="${START[$prog]}" -v c="${CONNECTED[$prog]}" -v a="${T0[$prog]}" -v b="$t1" -v hz="$HZ" \
        -v idle="$IDLE" -v rss="$(rss "$p" VmRSS)" -v anon="$(rss "$p" RssAnon)" -v file="$(rss "$p" RssFile)" 'BEGIN {
        printf "%-16s %10.2f s %12.2f %% CPU %7.1f MB %7.1f MB %7.1f MB\n", prog, c - s, 100 * (b - a) / hz / idle,
            rss / 1024, anon / 1024, file / 1024 }'
done
for prog in "${PROGRAMS[@]}"; do kill -TERM "${PID[$prog]}"; done
