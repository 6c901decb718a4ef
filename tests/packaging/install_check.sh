#!/bin/sh
# Installs the built packages into a fresh minimal Debian 12 root the way a
# user would (dpkg -i, then apt-get -f install for the dependencies), runs both
# commands from /usr/bin, removes the packages and checks that nothing they
# brought is left behind.
# A copy of the fresh root, taken before that, gets the same dependencies
# first; there a whole-root listing before the packages and after their purge
# must be identical, which catches what maintainer scripts or triggers leave.
# Needs root, debootstrap and Debian's mirror (MIRROR, default deb.debian.org).
# Downloads are kept in CACHE (default /var/cache/vortaq-deb-check): a second
# run fetches nothing.
# Usage: install_check.sh PACKAGE.deb...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 PACKAGE.deb..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 2; }
MIRROR=${MIRROR:-http://deb.debian.org/debian}
SECURITY=${SECURITY:-http://deb.debian.org/debian-security}
CACHE=${CACHE:-/var/cache/vortaq-deb-check}
mkdir -p "$CACHE/debootstrap" "$CACHE/apt"
work=$(mktemp -d /var/tmp/vortaq-deb-check.XXXXXX)
chmod 755 "$work"
mounted=""
cleanup() {
  for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
step() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# The root the next commands act on.
root=$work/user
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen "$@"; }
# The cache is the host's directory: apt keeps root rather than _apt there.
apt="apt-get -q -y -o APT::Sandbox::User=root -o Dpkg::Use-Pty=0"
quiet() { in_root "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "$*"; }; }
mount_root() {
  mount -t proc proc "$root/proc" && mounted="$root/proc $mounted"
  mount --bind "$CACHE/apt" "$root/var/cache/apt/archives" && mounted="$root/var/cache/apt/archives $mounted"
}
status() { in_root dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true; }
# The whole root but the places that change on their own.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/log \
    -o -path ./var/cache -o -path ./var/lib/apt/lists \) -prune -o -print) | sort
}
names=$(for deb in "$@"; do dpkg-deb -f "$deb" Package; done)

# In the test suite the mirror's absence is no fault of the package: say so and
# skip (OPTIONAL=1); by hand a missing mirror fails.
if ! /usr/lib/apt/apt-helper download-file "$MIRROR/dists/bookworm/Release" "$work/Release" >"$work/log" 2>&1; then
  if [ "${OPTIONAL:-0}" = 1 ]; then echo "SKIP: $MIRROR cannot be reached"; exit 0; fi
  cat "$work/log" >&2
  fail "mirror $MIRROR unreachable"
fi

step "debootstrap bookworm (minbase)"
debootstrap --variant=minbase --cache-dir="$CACHE/debootstrap" bookworm "$root" "$MIRROR" \
  >"$work/log" 2>&1 || { tail -20 "$work/log" >&2; fail debootstrap; }
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb $SECURITY bookworm-security main
SOURCES
mkdir -p "$root/tmp/debs" "$root/tmp/home"
cp "$@" "$root/tmp/debs/"
cp -a "$root" "$work/clean"
mount_root
quiet $apt update

step "dpkg -i, then apt-get -f install"
# dpkg -i fails on the missing dependencies by design; apt-get -f brings them.
in_root sh -c 'dpkg -i /tmp/debs/*.deb' >"$work/log" 2>&1 || true
quiet $apt -f install
for p in $names; do
  [ "$(status "$p")" = installed ] || fail "$p is '$(status "$p")' after apt-get -f install"
done

step "vortaq --help, probex --version from /usr/bin"
in_root /usr/bin/vortaq --help | grep -q 'vortaq' || fail "vortaq --help"
in_root /usr/bin/vortaq --version
in_root /usr/bin/probex --version
# The templates are found in /usr/share/vortaq: without them the audio line
# of the sample would be its raw codes.
samples=$(dirname "$0")/../../samples
cp "$samples/sample.mp3" "$samples/sample.bmp" "$root/tmp/home/"
line=$(in_root /usr/bin/probex --one /tmp/home/sample.mp3)
case $line in
  "MPEG-1 Layer III 44.10kHz JointStereo/MS 128.00kbps"*) ;;
  *) fail "probex --one sample.mp3 printed '$line'" ;;
esac

step "the player starts and loads the library from /usr/lib/vortaq"
# Off screen, stopped after a few seconds: the loader's trace tells what it
# opened. (The tag reader is loaded only with a session bus.)
mkdir -p -m 700 "$root/tmp/run"
in_root env XDG_RUNTIME_DIR=/tmp/run LD_DEBUG=files timeout -s KILL 8 \
  /usr/bin/vortaq /tmp/home/sample.bmp >"$work/player.log" 2>&1 || true
grep -q "file=/usr/lib/vortaq/libprobex.so .*dynamically loaded by /usr/bin/vortaq" "$work/player.log" \
  || { grep -v "^ *[0-9]*:" "$work/player.log" | tail -20 >&2; fail "the player did not load /usr/lib/vortaq/libprobex.so"; }

step "dpkg -r"
files=$(for p in $names; do in_root dpkg -L "$p"; done | sort -u)
# What apt brought, to be installed first in the clean copy.
deps=$(in_root dpkg-query -W -f='${db:Status-Status} ${Package}\n' \
  | awk '$1 == "installed" {print $2}' | grep -vxF "$names" | sort || true)
quiet dpkg -r $names
left=""
for f in $files; do
  [ "$f" = /. ] && continue
  [ -e "$root$f" ] || [ -L "$root$f" ] || continue
  # Directories stay while another package owns them.
  [ -d "$root$f" ] && [ ! -L "$root$f" ] && in_root dpkg -S "$f" >/dev/null 2>&1 && continue
  left="$left $f"
done
[ -z "$left" ] || fail "left behind by dpkg -r:$left"
for p in $names; do
  case $(status "$p") in
    not-installed|"") ;;
    config-files) quiet dpkg --purge "$p" ;;
    *) fail "$p is still '$(status "$p")' after dpkg -r" ;;
  esac
done

step "clean copy: dependencies, then install and purge, the root unchanged"
root=$work/clean
mount_root
quiet $apt update
base=$(in_root dpkg-query -W -f='${Package}\n' | sort)
quiet $apt install $(printf '%s\n' "$deps" | grep -vxF "$base" || true)
snapshot >"$work/before"
quiet sh -c 'dpkg -i /tmp/debs/*.deb'
in_root /usr/bin/probex --version >/dev/null
quiet dpkg --purge $names
snapshot >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the root differs after install and purge (above)"
echo "install check: ok"
