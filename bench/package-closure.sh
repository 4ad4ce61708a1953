#!/usr/bin/env bash
# What installing the server's packages adds to a minimal Debian 12: builds the packages
# (scripts/package), makes a `debootstrap --variant=minbase bookworm` root in a temporary
# folder, and asks apt in it, without installing anything, what
#   apt-get -s --no-install-recommends install ./tessaly-service_*.deb ./tessaly-common_*.deb
# would install. Prints the base's package count, the new packages and their count.
# Needs root (debootstrap) and the network to a Debian mirror; about five minutes.
#
#   bash bench/package-closure.sh [MIRROR]
set -euo pipefail
cd "$(dirname "$0")/.."
MIRROR="${1:-http://deb.debian.org/debian}"
command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
bash scripts/package "$WORK/dist" >/dev/null
debootstrap --variant=minbase bookworm "$WORK/root" "$MIRROR" >"$WORK/debootstrap.log" 2>&1 ||
    { tail -20 "$WORK/debootstrap.log" >&2; exit 1; }
mkdir -p "$WORK/root/tmp/debs"
cp "$WORK"/dist/tessaly-service_*.deb "$WORK"/dist/tessaly-common_*.deb "$WORK/root/tmp/debs/"
echo "base: $(chroot "$WORK/root" dpkg-query -f '${db:Status-Abbrev}\n' -W | grep -c '^ii') packages (debootstrap --variant=minbase bookworm)"
cp /etc/resolv.conf "$WORK/root/etc/resolv.conf"
chroot "$WORK/root" apt-get update -qq
chroot "$WORK/root" sh -c 'apt-get -s --no-install-recommends install /tmp/debs/*.deb' >"$WORK/plan.txt" 2>&1 ||
    { cat "$WORK/plan.txt" >&2; exit 1; }
NEW="$(grep '^Inst ' "$WORK/plan.txt" | grep -v '^Inst [^ ]* \[' | awk '{print $2}' | sort || true)"
echo "new packages:"
echo "$NEW" | sed 's/^/  /'
echo "added: $(echo "$NEW" | grep -c .) packages, tessaly-service and tessaly-common among them"
