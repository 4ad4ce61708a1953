# Helpers of the package test (sourced): scratch roots that dpkg installs into, control
# fields, owners and modes. Needs SCRATCH; runs as root (owners are set and compared).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# deb_of PACKAGE DIR: the one .deb of PACKAGE in DIR.
deb_of() {
    local found
    found="$(ls "$2/$1"_*.deb 2>/dev/null)" || true
    [ "$(echo "$found" | grep -c .)" = 1 ] || fail "not exactly one $1 package in $2: $(ls "$2")"
    echo "$found"
}

# relations DEB FIELD: the package names of a relation field, one a line.
relations() {
    dpkg-deb -f "$1" "$2" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep .
}

# has_relation DEB FIELD TEXT: the field holds TEXT (a name with its version, as written).
has_relation() {
    dpkg-deb -f "$1" "$2" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -xF "$3" >/dev/null
}

# A root with what dpkg and the maintainer scripts need of a Debian system: dpkg's database,
# the account files (root only) and login.defs for useradd.
new_root() {
    local root="$1"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
    : >"$root/var/lib/dpkg/status"
    echo 'root:x:0:0:root:/root:/bin/sh' >"$root/etc/passwd"
    echo 'root:x:0:' >"$root/etc/group"
    echo 'root:*::0:99999:7:::' >"$root/etc/shadow"
    echo 'root:*::' >"$root/etc/gshadow"
    chmod 0640 "$root/etc/shadow" "$root/etc/gshadow"
    [ ! -f /etc/login.defs ] || cp /etc/login.defs "$root/etc/login.defs"
}

# in_root ROOT DPKG-ARGS...: dpkg on ROOT, the maintainer scripts run here with DPKG_ROOT
# (the libraries the programs link are this machine's, not the root's). The output goes to
# $SCRATCH/dpkg.log, and with it into a failure message.
in_root() {
    local root="$1"
    shift
    if ! dpkg --root="$root" --force-script-chrootless --force-depends "$@" >"$SCRATCH/dpkg.log" 2>&1 </dev/null; then
        grep -v -e 'depends on' -e 'is not installed' -e 'dependency problems' "$SCRATCH/dpkg.log" >&2
        fail "dpkg --root $*"
    fi
}

# The numeric IDs of the account tessaly in ROOT.
root_uid() { awk -F: '$1 == "tessaly" { print $3 }' "$1/etc/passwd"; }
root_gid() { awk -F: '$1 == "tessaly" { print $3 }' "$1/etc/group"; }

# expect ROOT PATH UID:GID MODE: the owner and the mode (octal, with the set-group-ID bit).
expect() {
    local got
    [ -e "$1$2" ] || fail "no $2"
    got="$(stat -c '%u:%g %a' "$1$2")"
    [ "$got" = "$3 $4" ] || fail "$2 is $got, not $3 $4"
}
