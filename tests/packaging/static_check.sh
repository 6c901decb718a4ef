#!/bin/sh
# Checks the built .deb without installing it: the layout the player and
# probex look for, the desktop entry and AppStream data as validators see
# them, dependencies computed from the binaries, and both commands run from
# the unpacked tree.
# Usage: static_check.sh PACKAGE.deb...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 PACKAGE.deb..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for deb in "$@"; do dpkg-deb -x "$deb" "$work"; done
fail=0
bad() { echo "FAIL: $*" >&2; fail=1; }

for f in usr/bin/vortaq usr/bin/probex \
  usr/lib/vortaq/libprobex.so usr/lib/vortaq/libvrtqtags.so \
  usr/share/vortaq/FORMAT.INI usr/share/vortaq/CODECS.INI usr/share/vortaq/README.TXT \
  usr/share/vortaq/vortaq_en.qm \
  usr/share/applications/vortaq.desktop usr/share/icons/hicolor/scalable/apps/vortaq.svg \
  usr/share/metainfo/vortaq.metainfo.xml \
  usr/share/man/man1/vortaq.1.gz usr/share/man/man1/probex.1.gz \
  usr/share/doc/vortaq/copyright; do
  [ -e "$work/$f" ] || bad "missing /$f"
done
[ ! -e "$work/usr/include" ] || bad "a header is shipped for a private library"

desktop-file-validate "$work/usr/share/applications/vortaq.desktop" || bad "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$work/usr/share/metainfo/vortaq.metainfo.xml" \
  || bad "appstreamcli validate"
for page in vortaq probex; do
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$work/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$out" ] || bad "man page $page(1): $out"
done

# The directories compiled into the player are the ones the package fills
# (UTF-16 literals; probex's data path is checked installed).
player_strings=$(strings -e l "$work/usr/bin/vortaq")
for dir in /usr/lib/vortaq/libvrtqtags.so /usr/lib/vortaq/ /usr/share/vortaq/; do
  printf '%s\n' "$player_strings" | grep -qxF "$dir" || bad "vortaq does not look in $dir"
done
readelf -d "$work/usr/bin/probex" | grep -qF '[$ORIGIN/../lib/vortaq]' || bad "probex run path"

# ${shlibs:Depends} must have been filled from the binaries.
for deb in "$@"; do
  depends=$(dpkg-deb -f "$deb" Depends)
  case $depends in
    *libmpv2*libc6*|*libc6*libmpv2*) ;;
    *) case $(dpkg-deb -f "$deb" Package) in vortaq) bad "Depends lacks libmpv2/libc6: $depends" ;; esac ;;
  esac
done

# The unpacked tree is laid out as installed: probex finds its library
# through its run path and the data files of /usr/share/vortaq only when
# installed there, so only the commands' own answers are checked here.
"$work/usr/bin/probex" --version >/dev/null || bad "probex --version from the package"
QT_QPA_PLATFORM=offscreen "$work/usr/bin/vortaq" --help >/dev/null || bad "vortaq --help from the package"

[ $fail -eq 0 ] && echo "static package check: ok"
exit $fail
