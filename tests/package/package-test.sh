#!/usr/bin/env bash
# The Debian packages built from the suite's build (tessaly-common, tessaly-service,
# tessaly-receipt, tessaly, tessaly-sim):
#   - control fields and relations: each package needs only its own libraries (the service
#     no Qt Gui, Widgets or CUPS), the split packages take over from the single 5.22.0;
#   - file lists, conffiles, the systemd unit's sandbox (systemd-analyze), lintian;
#   - installed by dpkg into a scratch root (dpkg --root; the maintainer scripts run with
#     DPKG_ROOT): the owner and mode of everything they make; the installed tessaly-service
#     run against the installed simulator until it has sent and printed; a reinstall and an
#     upgrade keep an edited InitPrg.ini and an edited receipt template, and offer the keys
#     the settings lack as InitPrg.ini.dpkg-dist; removal keeps settings, database and log,
#     purge keeps the database;
#   - the upgrade from an installed 5.22.0 (its file list, an edited template, the settings,
#     databases and log in /opt/tessaly): everything moved out of /opt/tessaly.
#
#   package-test.sh BUILD_DIR VERSION      (as root: owners are set and compared)
set -euo pipefail
BUILD="$1"
VERSION="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
SOURCE="$(cd "$HERE/../.." && pwd)"
SCRATCH="$(mktemp -d)"
source "$HERE/lib.sh"
source "$HERE/old-package.sh"
source "$HERE/service-run.sh"
cleanup() {
    stop_service_run
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
[ "$(id -u)" = 0 ] || fail "run as root: the maintainer scripts set owners"
# In the order apt unpacks them over 5.22.0: the new tessaly first, which the others'
# Breaks ask for.
PACKAGES="tessaly tessaly-common tessaly-service tessaly-receipt tessaly-sim"
SPLIT="tessaly (<< 5.22.0-1)"

# ---- the packages
cpack --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/out" >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log" >&2; fail "cpack failed"; }
declare -A DEB
ALL=()
for p in $PACKAGES; do
    DEB[$p]="$(deb_of "$p" "$SCRATCH/out")"
    ALL+=("${DEB[$p]}")
done
FULL="$(dpkg-deb -f "${DEB[tessaly-common]}" Version)"
case "$FULL" in "$VERSION"-*) ;; *) fail "version $FULL is not $VERSION with a Debian revision" ;; esac

for p in $PACKAGES; do
    deb="${DEB[$p]}"
    [ "$(dpkg-deb -f "$deb" Package)" = "$p" ] || fail "$deb: Package $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$FULL" ] || fail "$p: Version $(dpkg-deb -f "$deb" Version)"
    dpkg-deb -f "$deb" Maintainer | grep '<[^@>]*@[a-z0-9-]*\.[a-z.]*>$' >/dev/null || fail "$p: Maintainer $(dpkg-deb -f "$deb" Maintainer)"
    if dpkg-deb -f "$deb" Maintainer | grep -i localhost >/dev/null; then fail "$p: Maintainer on localhost"; fi
    # The text is one paragraph for all, with its semicolon.
    dpkg-deb -f "$deb" Description | grep "SOAP services; follows" >/dev/null || fail "$p: Description lost its semicolon"
done
[ "$(dpkg-deb -f "${DEB[tessaly-common]}" Architecture)" = all ] || fail "tessaly-common is not Architecture: all"
for p in tessaly-service tessaly-receipt tessaly tessaly-sim; do
    [ "$(dpkg-deb -f "${DEB[$p]}" Architecture)" = amd64 ] || fail "$p: Architecture $(dpkg-deb -f "${DEB[$p]}" Architecture)"
done

# Each package's libraries, and only those: the service never pulls in the desktop.
needs() { for dep in "${@:2}"; do relations "${DEB[$1]}" Depends | grep -x "$dep" >/dev/null || fail "$1 does not depend on $dep: $(dpkg-deb -f "${DEB[$1]}" Depends)"; done; }
avoids() { for dep in "${@:2}"; do if relations "${DEB[$1]}" Depends | grep -x "$dep" >/dev/null; then fail "$1 depends on $dep"; fi; done; }
needs tessaly-common adduser
needs tessaly-service tessaly-common libqt6core6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-odbc \
    tdsodbc libodbc2 libsqlite3-0 libcurl4 libc6
avoids tessaly-service libqt6gui6 libqt6widgets6 libcups2 qt6-qpa-plugins tessaly-receipt libqt6network6 libasound2
needs tessaly-receipt libqt6gui6 libcups2 libqt6core6
avoids tessaly-receipt libqt6widgets6 libqt6sql6 libcurl4
needs tessaly tessaly-common libqt6widgets6 libqt6gui6 libqt6sql6-sqlite qt6-qpa-plugins libasound2
needs tessaly-sim libqt6core6
avoids tessaly-sim libqt6gui6 libqt6sql6
has_relation "${DEB[tessaly-service]}" Depends "tessaly-common (= $FULL)" || fail "tessaly-service: no tessaly-common (= $FULL)"
has_relation "${DEB[tessaly]}" Depends "tessaly-common (= $FULL)" || fail "tessaly: no tessaly-common (= $FULL)"
has_relation "${DEB[tessaly-service]}" Recommends "tessaly-receipt (= $FULL)" || fail "tessaly-service does not recommend tessaly-receipt"
# The packages that take over files of the single package replace it; none works beside it.
for p in tessaly-service tessaly-receipt tessaly-sim; do
    has_relation "${DEB[$p]}" Replaces "$SPLIT" || fail "$p: no Replaces $SPLIT"
done
for p in tessaly-common tessaly-service tessaly-receipt tessaly-sim; do
    has_relation "${DEB[$p]}" Breaks "$SPLIT" || fail "$p: no Breaks $SPLIT"
done

# ---- file lists
files_of() { dpkg-deb -c "${DEB[$1]}" | awk '{print $NF}' | sed 's|^\./|/|' | grep -v '/$'; }
P=/opt/tessaly
ships() { for f in "${@:2}"; do files_of "$1" | grep -x "$f" >/dev/null || fail "$1 lacks $f"; done; }
ships tessaly-common $P/tessaly-paths.ini /etc/tessaly/pRep/BoofeFish.fr3 /usr/share/tessaly/InitPrg.sample.ini \
    /usr/share/doc/tessaly-common/README.Debian
ships tessaly-service $P/tessaly-service $P/tessaly-dbinit $P/db/schema.sql $P/db/demo.sql \
    /lib/systemd/system/tessaly-service.service
ships tessaly-receipt $P/tessaly-receipt
ships tessaly $P/Tessaly $P/pMedia/SendSMSOK.wav $P/pMedia/SendSMSFail.wav $P/pMedia/RecSMS.wav $P/Help/index.html \
    $P/Internet.avi /usr/share/applications/tessaly.desktop /usr/share/icons/hicolor/48x48/apps/tessaly.png
ships tessaly-sim $P/tessaly-provider-sim $P/provider-scenario.sample.json
for p in $PACKAGES; do
    ships "$p" "/usr/share/doc/$p/copyright" "/usr/share/doc/$p/changelog.Debian.gz"
    gzip -dc <(dpkg-deb --fsys-tarfile "${DEB[$p]}" | tar -xOf - "./usr/share/doc/$p/changelog.Debian.gz") |
        sed -n 1p | grep "^tessaly ($FULL)" >/dev/null || fail "$p: changelog.Debian.gz does not start with $FULL"
    # What the administrator and the programs make is never shipped, so dpkg never replaces it.
    if files_of "$p" | grep -E -e '/InitPrg\.ini$' -e '\.sqlite' -e '^/var/' -e '/Logs/'; then fail "$p ships the above"; fi
    if files_of "$p" | grep -v -e "^$P/" -e '^/usr/share/' -e '^/lib/systemd/system/' -e '^/etc/tessaly/'; then
        fail "$p ships the above outside its folders"
    fi
done
# The settings, the paths and the template belong to tessaly-common alone.
for p in tessaly-service tessaly-receipt tessaly tessaly-sim; do
    if files_of "$p" | grep -e '^/etc/' -e 'tessaly-paths.ini'; then fail "$p ships the above"; fi
done
# Every file in /etc is a conffile, so dpkg asks before it replaces an edited one.
mkdir "$SCRATCH/common-control"
dpkg-deb -e "${DEB[tessaly-common]}" "$SCRATCH/common-control"
diff <(files_of tessaly-common | grep '^/etc/' | sort) <(sort "$SCRATCH/common-control/conffiles") >&2 ||
    fail "the files in /etc and the conffiles differ"

# ---- the systemd unit: its sandbox, rated offline (at most 3.5 of 10)
dpkg-deb -x "${DEB[tessaly-service]}" "$SCRATCH/service-files"
UNIT="$SCRATCH/service-files/lib/systemd/system/tessaly-service.service"
systemd-analyze security --offline=yes --threshold=35 "$UNIT" >"$SCRATCH/security.out" 2>&1 ||
    fail "systemd-analyze security rates the unit above 3.5: $(tail -1 "$SCRATCH/security.out")"
for line in User=tessaly ExecStart=$P/tessaly-service ProtectSystem=strict ConfigurationDirectory=tessaly \
    StateDirectory=tessaly StateDirectoryMode=2770 LogsDirectory=tessaly LogsDirectoryMode=2770 UMask=0007; do
    grep -qx "$line" "$UNIT" || fail "the unit lacks $line"
done
if grep -E '^(ReadWritePaths|WorkingDirectory)=/opt' "$UNIT"; then fail "the unit writes or works in /opt"; fi

# ---- lintian: nothing but what Debian says about /opt
if ! command -v lintian >/dev/null; then fail "lintian is not installed (scripts/setup)"; fi
lintian --tag-display-limit 0 "${ALL[@]}" >"$SCRATCH/lintian.out" 2>&1 || true
if grep -E '^[EW]: ' "$SCRATCH/lintian.out" | grep -v -E '^[EW]: [a-z0-9-]+: dir-or-file-in-opt '; then
    fail "lintian reports the above"
fi

# ---- a fresh installation
ROOT="$SCRATCH/root"
new_root "$ROOT"
in_root "$ROOT" -i "${ALL[@]}"
U="$(root_uid "$ROOT")"
G="$(root_gid "$ROOT")"
[ -n "$U" ] && [ -n "$G" ] || fail "no account tessaly in the root"
awk -F: '$1 == "tessaly" { print $6 " " $7 }' "$ROOT/etc/passwd" | grep -x '/var/lib/tessaly /usr/sbin/nologin' >/dev/null ||
    fail "account tessaly: $(grep '^tessaly:' "$ROOT/etc/passwd")"
# Everything under /opt/tessaly is root's and only root writes it.
while read -r mode owner path; do
    [ "$owner" = 0:0 ] || fail "$path belongs to $owner"
    case "$mode" in d755 | f644 | f755) ;; *) fail "$path has mode $mode" ;; esac
done < <(find "$ROOT$P" -printf '%y%m %U:%G %p\n')
expect "$ROOT" /etc/tessaly 0:"$G" 750
expect "$ROOT" /etc/tessaly/InitPrg.ini 0:"$G" 640
expect "$ROOT" /etc/tessaly/pRep 0:0 755
expect "$ROOT" /etc/tessaly/pRep/BoofeFish.fr3 0:0 644
expect "$ROOT" /var/lib/tessaly "$U:$G" 2770
expect "$ROOT" /var/lib/tessaly/db "$U:$G" 2770
expect "$ROOT" /var/log/tessaly "$U:$G" 2770
cmp -s "$ROOT/etc/tessaly/InitPrg.ini" "$ROOT/usr/share/tessaly/InitPrg.sample.ini" ||
    fail "the first installation did not make the settings from the sample"
[ ! -e "$ROOT/etc/tessaly/InitPrg.ini.dpkg-dist" ] || fail "a fresh installation offered new keys"
dpkg-query --root="$ROOT" -W -f='${Conffiles}\n' tessaly-common | grep '^ /etc/tessaly/pRep/BoofeFish.fr3 ' >/dev/null ||
    fail "dpkg did not register the receipt template as a conffile"
for prog in tessaly-service tessaly-receipt tessaly-dbinit; do
    ldd "$ROOT$P/$prog" >"$SCRATCH/ldd.out" || fail "ldd $prog"
    if grep -q "not found" "$SCRATCH/ldd.out"; then fail "unresolved libraries of $prog: $(cat "$SCRATCH/ldd.out")"; fi
done
if ldd "$ROOT$P/tessaly-service" | grep -E 'libQt6(Gui|Widgets)|libcups'; then fail "tessaly-service loads the above"; fi

# ---- the installed service at work (leaves edited settings)
service_run "$ROOT"
cp "$ROOT/etc/tessaly/InitPrg.ini" "$SCRATCH/settings"
sed -i '1i # The heading of our school' "$ROOT/etc/tessaly/pRep/BoofeFish.fr3"
cp "$ROOT/etc/tessaly/pRep/BoofeFish.fr3" "$SCRATCH/template"
cp "$ROOT/var/lib/tessaly/db/school.sqlite" "$SCRATCH/database"

# ---- a reinstall, then an upgrade: the edits stay; the keys the settings lack are offered
kept_edits() {
    cmp -s "$SCRATCH/settings" "$ROOT/etc/tessaly/InitPrg.ini" || fail "$1 changed InitPrg.ini"
    cmp -s "$SCRATCH/template" "$ROOT/etc/tessaly/pRep/BoofeFish.fr3" || fail "$1 replaced the edited template"
    expect "$ROOT" /etc/tessaly/InitPrg.ini 0:"$G" 640
    local dist="$ROOT/etc/tessaly/InitPrg.ini.dpkg-dist"
    [ -f "$dist" ] || fail "$1 did not offer the keys InitPrg.ini lacks"
    expect "$ROOT" /etc/tessaly/InitPrg.ini.dpkg-dist 0:"$G" 640
    # Their values, every line of theirs, and the sample's keys they lack.
    grep -q "^DataBaseName=$ROOT/var/lib/tessaly/db/school.sqlite" "$dist" || fail "InitPrg.ini.dpkg-dist lost DataBaseName"
    [ "$(grep -c -F -x -f "$SCRATCH/settings" "$dist")" = "$(wc -l <"$SCRATCH/settings")" ] ||
        fail "InitPrg.ini.dpkg-dist lacks lines of InitPrg.ini"
    for key in Server= User= SmsNamespace= Level= NeverReceivedAfterSec= RestSec=; do
        grep -q "^$key" "$dist" || fail "InitPrg.ini.dpkg-dist lacks $key"
    done
    [ "$(grep -c '^ReadSec=' "$dist")" = 1 ] || fail "InitPrg.ini.dpkg-dist has ReadSec twice"
    grep -q "InitPrg.ini.dpkg-dist" "$SCRATCH/dpkg.log" || fail "$1 did not say it offered new keys"
}
in_root "$ROOT" -i "${ALL[@]}"
kept_edits "a reinstall"
cpack --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/next" -D CPACK_DEBIAN_PACKAGE_RELEASE=99 >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log" >&2; fail "cpack of the next version failed"; }
NEXT=()
for p in $PACKAGES; do NEXT+=("$(deb_of "$p" "$SCRATCH/next")"); done
has_relation "$(deb_of tessaly-service "$SCRATCH/next")" Depends "tessaly-common (= $VERSION-99)" ||
    fail "the next version's tessaly-service does not depend on its own tessaly-common"
in_root "$ROOT" -i "${NEXT[@]}"
[ "$(dpkg-query --root="$ROOT" -W -f='${Version}' tessaly-common)" = "$VERSION-99" ] || fail "the upgrade did not happen"
kept_edits "an upgrade"

# ---- removal keeps everything; purge keeps the database
echo "a line" >>"$ROOT/var/log/tessaly/kept.log"
in_root "$ROOT" -r $PACKAGES
for f in /etc/tessaly/InitPrg.ini /etc/tessaly/pRep/BoofeFish.fr3 /var/lib/tessaly/db/school.sqlite /var/log/tessaly/kept.log; do
    [ -e "$ROOT$f" ] || fail "removal deleted $f"
done
cmp -s "$SCRATCH/settings" "$ROOT/etc/tessaly/InitPrg.ini" || fail "removal changed InitPrg.ini"
[ ! -e "$ROOT$P/Tessaly" ] || fail "removal left the programs"
in_root "$ROOT" -P $PACKAGES
for f in /etc/tessaly /var/log/tessaly $P; do
    [ ! -e "$ROOT$f" ] || fail "purge left $f: $(find "$ROOT$f" | tr '\n' ' ')"
done
cmp -s "$SCRATCH/database" "$ROOT/var/lib/tessaly/db/school.sqlite" || fail "purge deleted or changed the database"
grep -q "/var/lib/tessaly/db/school.sqlite" "$SCRATCH/dpkg.log" || fail "purge did not say that it left the database"

# ---- the upgrade from the single package 5.22.0
OLD="$SCRATCH/old"
mkdir -p "$OLD"
old_package "$SOURCE" "$OLD"
ROOT="$SCRATCH/old-root"
new_root "$ROOT"
in_root "$ROOT" -i "$OLD/tessaly_5.22.0_amd64.deb"
old_layout "$ROOT"
cp "$ROOT$P/InitPrg.ini" "$SCRATCH/old-settings"
cp "$ROOT$P/pRep/BoofeFish.fr3" "$SCRATCH/old-template"
in_root "$ROOT" -i "${ALL[@]}"
U="$(root_uid "$ROOT")"
G="$(root_gid "$ROOT")"
[ "$(dpkg-query --root="$ROOT" -W -f='${Version}' tessaly)" = "$FULL" ] || fail "tessaly was not upgraded"
cmp -s "$SCRATCH/old-settings" "$ROOT/etc/tessaly/InitPrg.ini" || fail "the settings did not move unchanged to /etc/tessaly"
expect "$ROOT" /etc/tessaly/InitPrg.ini 0:"$G" 640
grep -q '^RestSec=' "$ROOT/etc/tessaly/InitPrg.ini.dpkg-dist" || fail "the keys new since 5.22.0 were not offered"
cmp -s "$SCRATCH/old-template" "$ROOT/etc/tessaly/pRep/BoofeFish.fr3" || fail "the edited template did not move to /etc/tessaly/pRep"
for f in db/school.sqlite db/school.sqlite-wal db/school-2026-11.sqlite; do
    expect "$ROOT" "/var/lib/tessaly/$f" "$U:$G" 660
    [ ! -e "$ROOT$P/$f" ] || fail "$P/$f stayed"
done
[ "$(cat "$ROOT/var/lib/tessaly/db/school.sqlite")" = "the school database" ] || fail "the database changed on its way"
for f in tessaly.log tessaly.log.1; do expect "$ROOT" "/var/log/tessaly/$f" "$U:$G" 660; done
for f in InitPrg.ini Logs pRep BoofeFish.fr3.edited InitPrg.sample.ini; do
    [ ! -e "$ROOT$P/$f" ] || fail "$P/$f stayed"
done
expect "$ROOT" $P 0:0 755
expect "$ROOT" $P/db 0:0 755
awk -F: '$1 == "tessaly" { print $6 }' "$ROOT/etc/passwd" | grep -x /var/lib/tessaly >/dev/null || fail "the home of tessaly stayed /opt/tessaly"
# The moved template is the administrator's edit of the conffile from now on.
in_root "$ROOT" -i "${NEXT[@]}"
cmp -s "$SCRATCH/old-template" "$ROOT/etc/tessaly/pRep/BoofeFish.fr3" || fail "the next upgrade replaced the moved template"

# A database named by its absolute path into /opt/tessaly: moved, and the name rewritten
# (relative to /var/lib/tessaly), every other line of the settings as it was.
ROOT="$SCRATCH/old-root-absolute"
new_root "$ROOT"
in_root "$ROOT" -i "$OLD/tessaly_5.22.0_amd64.deb"
old_layout "$ROOT" /opt/tessaly/data/school.sqlite
in_root "$ROOT" -i "${ALL[@]}"
U="$(root_uid "$ROOT")"
G="$(root_gid "$ROOT")"
for f in data/school.sqlite data/school.sqlite-wal db/school-2026-11.sqlite; do
    expect "$ROOT" "/var/lib/tessaly/$f" "$U:$G" 660
done
[ ! -e "$ROOT$P/data/school.sqlite" ] || fail "the database named by its absolute path stayed"
diff <(sed 's|^DataBaseName=.*|DataBaseName=data/school.sqlite\r|' "$SCRATCH/old-settings") "$ROOT/etc/tessaly/InitPrg.ini" >&2 ||
    fail "DataBaseName was not rewritten to data/school.sqlite alone"
expect "$ROOT" /etc/tessaly/InitPrg.ini 0:"$G" 640

echo "packages $(for p in $PACKAGES; do printf '%s ' "$p"; done)$FULL: control, files, unit, lintian, installation, service run, reinstall, upgrade, removal, purge and the move from 5.22.0 ok"
