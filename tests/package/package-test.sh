#!/usr/bin/env bash
# The Debian package built from the suite's build: its file list and control fields; the
# maintainer scripts on a scratch root (the settings from the sample once, an existing
# InitPrg.ini never overwritten, removal keeps settings, database and log, purge removes
# them); and tessaly-service started from the unpacked program folder against the unpacked
# simulator on 127.0.0.1 until it is connected, has sent the demo's messages and has printed
# the demo's receipt through the unpacked tessaly-receipt (into a PDF folder), then stopped
# with SIGTERM (SMS_Status back to 0).
#
#   package-test.sh BUILD_DIR VERSION
set -euo pipefail
BUILD="$1"
VERSION="$2"
SCRATCH="$(mktemp -d)"
SIM_PID=""
SVC_PID=""
cleanup() {
    if [ -n "$SVC_PID" ]; then kill "$SVC_PID" 2>/dev/null || true; fi
    if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- the package
cpack --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/out" >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log" >&2; fail "cpack failed"; }
DEB="$SCRATCH/out/tessaly_${VERSION}_amd64.deb"
[ -f "$DEB" ] || fail "no $DEB; made: $(ls "$SCRATCH/out")"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = tessaly ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
DEPENDS="$(field Depends)"
# Linked libraries (dpkg-shlibdeps) and the drivers loaded at run time.
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6network6 libcurl4 libcups2 \
    libasound2 libodbc2 libsqlite3-0 libc6 libqt6sql6-sqlite libqt6sql6-odbc tdsodbc; do
    echo "$DEPENDS" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$dep" || fail "Depends lacks $dep: $DEPENDS"
done
mkdir "$SCRATCH/control"
dpkg-deb -e "$DEB" "$SCRATCH/control"
for script in postinst prerm postrm; do
    [ -x "$SCRATCH/control/$script" ] || fail "no executable maintainer script $script"
done

dpkg-deb -c "$DEB" | awk '{print $NF}' | sed 's|^\./|/|' >"$SCRATCH/files"
P=/opt/tessaly
for f in $P/Tessaly $P/tessaly-service $P/tessaly-receipt $P/tessaly-provider-sim $P/tessaly-dbinit \
    $P/pMedia/SendSMSOK.wav $P/pMedia/SendSMSFail.wav $P/pMedia/RecSMS.wav $P/pRep/BoofeFish.fr3 \
    $P/Help/index.html $P/db/schema.sql $P/db/demo.sql $P/Internet.avi $P/InitPrg.sample.ini \
    /usr/share/applications/tessaly.desktop /usr/share/icons/hicolor/48x48/apps/tessaly.png \
    /lib/systemd/system/tessaly-service.service; do
    grep -qx "$f" "$SCRATCH/files" || fail "the package lacks $f"
done
# What the program and the administrator make is never shipped, so dpkg never replaces it.
for f in $P/InitPrg.ini $P/db/school.sqlite $P/Logs/; do
    if grep -qx "$f" "$SCRATCH/files"; then fail "the package ships $f"; fi
done
if grep -v -e "^$P/" -e '^/usr/share/applications/' -e '^/usr/share/icons/' -e '^/lib/systemd/system/' \
    -e '^/$' -e '^/opt/$' -e '^/usr/$' -e '^/usr/share/$' -e '^/lib/$' -e '^/lib/systemd/$' "$SCRATCH/files" |
    grep -q .; then
    fail "files outside the program folder, menu, icons and unit: $(grep -v "^$P/" "$SCRATCH/files" | tr '\n' ' ')"
fi

# ---- unpacked into a scratch root; the maintainer scripts there
ROOT="$SCRATCH/root"
dpkg-deb -x "$DEB" "$ROOT"
DIR="$ROOT$P"
grep -q "^Exec=$P/Tessaly$" "$ROOT/usr/share/applications/tessaly.desktop" || fail "desktop entry Exec"
grep -q "^ExecStart=$P/tessaly-service$" "$ROOT/lib/systemd/system/tessaly-service.service" || fail "unit ExecStart"
for prog in tessaly-service tessaly-receipt; do
    if ldd "$DIR/$prog" | grep -q "not found"; then fail "unresolved libraries of $prog: $(ldd "$DIR/$prog")"; fi
done

maint() { DPKG_ROOT="$ROOT" sh "$SCRATCH/control/$1" "${@:2}"; }
maint postinst configure
cmp -s "$DIR/InitPrg.sample.ini" "$DIR/InitPrg.ini" || fail "the first configure did not copy the sample settings"
[ -d "$DIR/db" ] && [ -d "$DIR/Logs" ] || fail "no db/ or Logs/ after configure"

# The administrator's settings, the demo database made by the unpacked tessaly-dbinit from
# the unpacked schema, and the unpacked simulator on a free port of 127.0.0.1.
"$DIR/tessaly-dbinit" "$DIR/db/school.sqlite" --demo >/dev/null || fail "tessaly-dbinit"
"$DIR/tessaly-provider-sim" --port 0 --scenario "$DIR/provider-scenario.sample.json" >"$SCRATCH/sim.out" 2>&1 &
SIM_PID=$!
for _ in $(seq 100); do
    grep -q "^listening on" "$SCRATCH/sim.out" && break
    sleep 0.1
done
HOST="$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$SCRATCH/sim.out" | head -1)"
[ -n "$HOST" ] || fail "the simulator did not start: $(cat "$SCRATCH/sim.out")"
printf '[DataBase]\r\nType=SQLITE\r\nDataBaseName=db/school.sqlite\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=60\r\n[Provider]\r\nHost=http://%s\r\n' \
    "$HOST" >"$DIR/InitPrg.ini"
cp "$DIR/InitPrg.ini" "$SCRATCH/settings"
maint postinst configure 5.0.0
cmp -s "$SCRATCH/settings" "$DIR/InitPrg.ini" || fail "an upgrade's configure overwrote InitPrg.ini"

mkdir -p "$SCRATCH/tmp" "$SCRATCH/config" "$SCRATCH/run"
chmod 700 "$SCRATCH/run"
(cd "$DIR" && exec env QT_QPA_PLATFORM=offscreen TMPDIR="$SCRATCH/tmp" XDG_CONFIG_HOME="$SCRATCH/config" \
    XDG_RUNTIME_DIR="$SCRATCH/run" TESSALY_SILENT=1 TESSALY_PRINT_PDF_DIR="$SCRATCH/receipts" "$DIR/tessaly-service") \
    2>"$SCRATCH/service.err" &
SVC_PID=$!
db() { sqlite3 -readonly -cmd ".timeout 5000" "$DIR/db/school.sqlite" "$1" 2>/dev/null || true; }
# Messages the provider took: accepted (2), and the states its delivery answers put them in
# soon after (3 delivered, 5 at the centre, 7 pending). A read that fails counts none.
sent() {
    local n
    n="$(db "SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack IN (2, 3, 5, 7)")"
    echo "${n:-0}"
}
for _ in $(seq 600); do
    [ "$(db "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'")" = 1 ] && [ "$(sent)" != 0 ] &&
        [ "$(db "SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 1")" = 1 ] && break
    kill -0 "$SVC_PID" 2>/dev/null || break
    sleep 0.1
done
[ "$(db "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'")" = 1 ] ||
    fail "the unpacked service did not connect: $(tail -20 "$SCRATCH/service.err")"
[ "$(sent)" != 0 ] || fail "the unpacked service sent nothing: $(tail -20 "$SCRATCH/service.err")"
[ "$(db "SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 1")" = 1 ] ||
    fail "the unpacked service printed no receipt: $(grep -i receipt "$DIR/Logs/tessaly.log" | tail -5)"
ls "$SCRATCH/receipts"/*-BoofeFish-*.pdf >/dev/null 2>&1 || fail "no receipt PDF in $SCRATCH/receipts"
kill -TERM "$SVC_PID"
status=0
wait "$SVC_PID" || status=$?
SVC_PID=""
[ "$status" = 0 ] || fail "tessaly-service ended with $status on SIGTERM: $(tail -20 "$SCRATCH/service.err")"
[ "$(db "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'")" = 0 ] || fail "SMS_Status not 0 after SIGTERM"
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null || true
SIM_PID=""

# ---- removal as dpkg does it (the shipped files go, then postrm), then purge
mkdir -p "$DIR/Logs" && echo "a line" >"$DIR/Logs/kept.log"
maint prerm remove
grep -v '/$' "$SCRATCH/files" | while read -r f; do rm -f "$ROOT$f"; done
grep '/$' "$SCRATCH/files" | sort -r | while read -r d; do rmdir "$ROOT$d" 2>/dev/null || true; done
maint postrm remove
for f in InitPrg.ini db/school.sqlite Logs/kept.log; do
    [ -e "$DIR/$f" ] || fail "removal deleted $f"
done
cmp -s "$SCRATCH/settings" "$DIR/InitPrg.ini" || fail "removal changed InitPrg.ini"
maint postrm purge
for f in InitPrg.ini db/school.sqlite db/school.sqlite-wal Logs; do
    [ ! -e "$DIR/$f" ] || fail "purge left $f"
done
[ ! -e "$DIR" ] || fail "purge left the program folder: $(find "$DIR" | tr '\n' ' ')"
echo "package tessaly_${VERSION}_amd64.deb: file list, control fields, maintainer scripts, service run and receipt ok"
