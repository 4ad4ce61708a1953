# The single package tessaly 5.22.0 as it was installed (sourced by the package test): its
# file list (stand-in programs; the receipt template as shipped), and what its maintainer
# scripts and the programs made in /opt/tessaly: the folder and db/ and Logs/ writable for
# group tessaly, InitPrg.ini 0664, the embedded databases, the log; an account whose home is
# /opt/tessaly.

# old_package SOURCE_DIR OUT_DIR: builds tessaly_5.22.0_amd64.deb into OUT_DIR.
old_package() {
    local src="$1" out="$2" tree="$SCRATCH/old-tree"
    local p="$tree/opt/tessaly"
    mkdir -p "$p/pMedia" "$p/pRep" "$p/Help" "$p/db" "$tree/lib/systemd/system" \
        "$tree/usr/share/applications" "$tree/DEBIAN"
    for prog in Tessaly tessaly-service tessaly-receipt tessaly-provider-sim tessaly-dbinit; do
        printf '#!/bin/sh\necho %s 5.22.0\n' "$prog" >"$p/$prog"
        chmod 0755 "$p/$prog"
    done
    cp "$src/resources/pRep/BoofeFish.fr3" "$p/pRep/"
    cp "$src/resources/pMedia/"*.wav "$p/pMedia/"
    cp "$src/resources/Help/index.html" "$p/Help/"
    cp "$src/resources/db/schema.sql" "$src/resources/db/demo.sql" "$p/db/"
    cp "$src/resources/Internet.avi" "$p/"
    # The sample of 5.22.0 had no section [Retry].
    sed '/^\[Retry\]/,$d' "$src/resources/InitPrg.sample.ini" >"$p/InitPrg.sample.ini"
    cp "$src/tools/provider-sim/demo-scenario.json" "$p/provider-scenario.sample.json"
    printf '[Unit]\nDescription=old\n[Service]\nExecStart=/opt/tessaly/tessaly-service\n' \
        >"$tree/lib/systemd/system/tessaly-service.service"
    cp "$src/packaging/tessaly.desktop" "$tree/usr/share/applications/"
    cat >"$tree/DEBIAN/control" <<'EOF'
Package: tessaly
Version: 5.22.0
Architecture: amd64
Maintainer: Tessaly maintainers <tessaly@localhost>
Depends: adduser
Description: SMS gateway of the school administration database
 The single package before the split.
EOF
    (cd "$tree" && find opt lib usr -type f -exec md5sum {} + >DEBIAN/md5sums)
    chmod -R go-w "$tree"
    dpkg-deb --root-owner-group -b "$tree" "$out/tessaly_5.22.0_amd64.deb" >/dev/null
}

# old_layout ROOT [DATABASE]: what 5.22.0's postinst, an administrator and the running programs
# left; DATABASE is the settings' DataBaseName (db/school.sqlite, relative to /opt/tessaly).
old_layout() {
    local root="$1" name="${2:-db/school.sqlite}" p="$1/opt/tessaly" gid file
    case "$name" in /*) file="$root$name" ;; *) file="$p/$name" ;; esac
    groupadd --prefix "$root" --system tessaly
    useradd --prefix "$root" --system --gid tessaly --home-dir /opt/tessaly --no-create-home \
        --shell /usr/sbin/nologin tessaly
    gid="$(root_gid "$root")"
    mkdir -p "$p/db" "$p/Logs" "$(dirname "$file")"
    chgrp "$gid" "$p" "$p/db" "$p/Logs"
    chmod 2775 "$p" "$p/db" "$p/Logs"
    printf '[DataBase]\r\nType=SQLITE\r\nDataBaseName=%s\r\nPass=secret\r\n[Quorvane]\r\nAutoStart=0\r\nReadSec=45\r\n[Provider]\r\nHost=http://provider.school.example\r\n' \
        "$name" >"$p/InitPrg.ini"
    chgrp "$gid" "$p/InitPrg.ini"
    chmod 0664 "$p/InitPrg.ini"
    printf 'the school database' >"$file"
    printf 'its write-ahead log' >"$file-wal"
    printf 'a backup' >"$p/db/school-2026-11.sqlite"
    printf 'line 1\n' >"$p/Logs/tessaly.log"
    printf 'line 0\n' >"$p/Logs/tessaly.log.1"
    chmod 0644 "$file" "$file-wal" "$p/db/"*.sqlite* "$p/Logs/"*
    # The school's own receipt heading.
    sed -i '1i # The heading of our school' "$p/pRep/BoofeFish.fr3"
}
