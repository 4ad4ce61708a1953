# The installed tessaly-service started from a scratch root (sourced by the package test)
# against the installed simulator on 127.0.0.1, until it is connected, has sent the demo's
# messages and has printed the demo's receipt through the installed tessaly-receipt (into a
# PDF folder), then stopped with SIGTERM (SMS_Status back to 0).
#
# The installed tessaly-paths.ini points into the scratch root for the run, and the settings
# name the database by its absolute path there. The program folder also gets links to the
# settings and the template, for a program that reads them beside itself; the run's traces in
# /opt/tessaly go afterwards.

SIM_PID=""
SVC_PID=""
stop_service_run() {
    if [ -n "$SVC_PID" ]; then kill "$SVC_PID" 2>/dev/null || true; fi
    if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    SVC_PID=""
    SIM_PID=""
}

# service_run ROOT: leaves the administrator's settings in ROOT/etc/tessaly/InitPrg.ini.
service_run() {
    local root="$1" dir="$1/opt/tessaly" host status
    local settings="$root/etc/tessaly/InitPrg.ini" dbfile="$root/var/lib/tessaly/db/school.sqlite"
    cp "$dir/tessaly-paths.ini" "$SCRATCH/paths.ini"
    cat >"$dir/tessaly-paths.ini" <<EOF
[Paths]
SettingsFile=$settings
StateFolder=$root/var/lib/tessaly
LogFolder=$root/var/log/tessaly
RuntimeFolder=$root/run/tessaly
TemplateFolder=$root/etc/tessaly/pRep
EOF
    ln -s "$settings" "$dir/InitPrg.ini"
    ln -s "$root/etc/tessaly/pRep" "$dir/pRep"

    # As an administrator makes it (sudo keeps a 022 umask): the group's to write all the same.
    (umask 022 && "$dir/tessaly-dbinit" "$dbfile" --demo >/dev/null) || fail "tessaly-dbinit"
    [ "$(stat -c %a "$dbfile")" = 660 ] || fail "a new embedded database is $(stat -c %a "$dbfile"), not 660"
    "$dir/tessaly-provider-sim" --port 0 --scenario "$dir/provider-scenario.sample.json" >"$SCRATCH/sim.out" 2>&1 &
    SIM_PID=$!
    for _ in $(seq 100); do
        grep -q "^listening on" "$SCRATCH/sim.out" && break
        sleep 0.1
    done
    host="$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$SCRATCH/sim.out" | head -1)"
    [ -n "$host" ] || fail "the simulator did not start: $(cat "$SCRATCH/sim.out")"
    printf '[DataBase]\r\nType=SQLITE\r\nDataBaseName=%s\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=60\r\n[Provider]\r\nHost=http://%s\r\n' \
        "$dbfile" "$host" >"$settings"

    mkdir -p "$SCRATCH/tmp" "$SCRATCH/config" "$SCRATCH/run"
    chmod 700 "$SCRATCH/run"
    (cd "$root/var/lib/tessaly" && exec env QT_QPA_PLATFORM=offscreen TMPDIR="$SCRATCH/tmp" \
        XDG_CONFIG_HOME="$SCRATCH/config" XDG_RUNTIME_DIR="$SCRATCH/run" TESSALY_SILENT=1 \
        TESSALY_PRINT_PDF_DIR="$SCRATCH/receipts" "$dir/tessaly-service") 2>"$SCRATCH/service.err" &
    SVC_PID=$!
    db() { sqlite3 -readonly -cmd ".timeout 5000" "$dbfile" "$1" 2>/dev/null || true; }
    # Messages the provider took: accepted (2), and the states its delivery answers put them
    # in soon after (3 delivered, 5 at the centre, 7 pending). A read that fails counts none.
    sent() {
        local n
        n="$(db "SELECT COUNT(*) FROM Sms_Sms WHERE Send_FeedBack IN (2, 3, 5, 7)")"
        echo "${n:-0}"
    }
    status_value() { db "SELECT xDescription FROM Str_Config WHERE xValue = 'SMS_Status'"; }
    printed() { db "SELECT COUNT(*) FROM Ans_BoofeFishes WHERE xPrint = 1"; }
    for _ in $(seq 600); do
        [ "$(status_value)" = 1 ] && [ "$(sent)" != 0 ] && [ "$(printed)" = 1 ] && break
        kill -0 "$SVC_PID" 2>/dev/null || break
        sleep 0.1
    done
    [ "$(status_value)" = 1 ] || fail "the installed service did not connect: $(tail -20 "$SCRATCH/service.err")"
    [ "$(sent)" != 0 ] || fail "the installed service sent nothing: $(tail -20 "$SCRATCH/service.err")"
    [ "$(printed)" = 1 ] ||
        fail "the installed service printed no receipt: $(cat "$root"/var/log/tessaly/tessaly.log "$dir"/Logs/tessaly.log 2>/dev/null | grep -i receipt | tail -5)"
    ls "$SCRATCH/receipts"/*-BoofeFish-*.pdf >/dev/null 2>&1 || fail "no receipt PDF in $SCRATCH/receipts"
    kill -TERM "$SVC_PID"
    status=0
    wait "$SVC_PID" || status=$?
    SVC_PID=""
    [ "$status" = 0 ] || fail "tessaly-service ended with $status on SIGTERM: $(tail -20 "$SCRATCH/service.err")"
    [ "$(status_value)" = 0 ] || fail "SMS_Status not 0 after SIGTERM"
    stop_service_run

    rm -f "$dir/InitPrg.ini" "$dir/pRep"
    rm -rf "$dir/Logs"
    cp "$SCRATCH/paths.ini" "$dir/tessaly-paths.ini"
}
