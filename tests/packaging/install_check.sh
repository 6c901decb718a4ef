#!/bin/sh
# Installs the built packages into a fresh minimal Debian 12 root, the way a
# user would: dpkg -i, then apt-get -f install for the dependencies. Runs both
# commands from /usr/bin, removes and purges, and checks that nothing the
# package brought is left behind.
# Needs root, debootstrap and Debian's mirror (MIRROR, default deb.debian.org).
# Downloads are kept in CACHE (default /var/cache/vortaq-deb-check) so that a
# second run fetches nothing.
# Usage: install_check.sh PACKAGE.deb...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 PACKAGE.deb..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 2; }
MIRROR=${MIRROR:-http://deb.debian.org/debian}
SECURITY=${SECURITY:-http://deb.debian.org/debian-security}
CACHE=${CACHE:-/var/cache/vortaq-deb-check}
mkdir -p "$CACHE/debootstrap" "$CACHE/apt"
root=$(mktemp -d /var/tmp/vortaq-root.XXXXXX)
mounted=""
cleanup() {
  for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
  rm -f "$root.before" "$root.after"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
step() { echo "== $*"; }
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen "$@"; }

step "debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase --cache-dir="$CACHE/debootstrap" bookworm "$root" "$MIRROR" \
  >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb $SECURITY bookworm-security main
SOURCES
mount -t proc proc "$root/proc" && mounted="$root/proc $mounted"
mount --bind "$CACHE/apt" "$root/var/cache/apt/archives" && mounted="$root/var/cache/apt/archives $mounted"
mkdir -p "$root/tmp/debs" "$root/tmp/home"
cp "$@" "$root/tmp/debs/"
names=$(for deb in "$@"; do dpkg-deb -f "$deb" Package; done)

step "dpkg -i, then apt-get -f install"
in_root apt-get update -q >/dev/null
# dpkg -i fails on the missing dependencies by design; apt-get -f brings them.
in_root sh -c 'dpkg -i /tmp/debs/*.deb' >/dev/null 2>&1 || true
in_root apt-get -f install -y -q -o Dpkg::Use-Pty=0 >/dev/null
for p in $names; do
  status=$(in_root dpkg-query -W -f='${Status}' "$p")
  [ "$status" = "install ok installed" ] || { echo "FAIL: $p is '$status'" >&2; exit 1; }
done

step "vortaq --help and probex --version from /usr/bin"
in_root /usr/bin/vortaq --help | grep -q vortaq || { echo "FAIL: vortaq --help" >&2; exit 1; }
in_root /usr/bin/vortaq --version
in_root /usr/bin/probex --version
# The templates are found in /usr/share/vortaq: a sample gets its full line.
sample=$(dirname "$0")/../../samples/sample.bmp
if [ -f "$sample" ]; then
  cp "$sample" "$root/tmp/home/sample.bmp"
  line=$(in_root /usr/bin/probex --one /tmp/home/sample.bmp)
  case $line in
    "Windows 24Bit 64x48 RAW"*) ;;
    *) echo "FAIL: probex --one sample.bmp printed '$line'" >&2; exit 1 ;;
  esac
fi

# Every path a package owned except the directories shared with others.
owned() { for p in $names; do in_root dpkg -L "$p"; done | sort -u; }
# The whole root but the places that change on their own.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/log \
    -o -path ./var/cache -o -path ./var/lib/apt/lists \) -prune -o -print) | sort
}

step "dpkg -r"
files=$(owned)
in_root dpkg -r $names >/dev/null
left=""
for f in $files; do
  [ -e "$root$f" ] || [ -L "$root$f" ] || continue
  [ -d "$root$f" ] && [ ! -L "$root$f" ] && in_root dpkg -S "$f" >/dev/null 2>&1 && continue
  left="$left $f"
done
[ -z "$left" ] || { echo "FAIL: left behind by dpkg -r:$left" >&2; exit 1; }
in_root dpkg --purge $names >/dev/null

step "install again over the dependencies, purge, compare the whole root"
snapshot >"$root.before"
in_root sh -c 'dpkg -i /tmp/debs/*.deb' >/dev/null
in_root /usr/bin/probex --version >/dev/null
in_root dpkg --purge $names >/dev/null
snapshot >"$root.after"
if ! diff "$root.before" "$root.after" >&2; then
  echo "FAIL: the root differs after install and purge (above)" >&2; exit 1
fi
echo "install check: ok"
