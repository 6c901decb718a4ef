#!/bin/sh
# probex.dll and probex.exe, cross-built, checked here: the export and import
# tables of both targets, then the 64-bit programs under Wine in a prefix of
# their own that is thrown away afterwards (no display needed).
# Usage: tests/win/run.sh WIN64_BUILD WIN32_BUILD LINUX_BUILD
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
win64=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
linux=$(cd "$3" && pwd)
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The exports that probex.h declares, and nothing else.
expected=$(sed -n 's/^PROBEX_API .*PROBEX_CALL \**\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$root/probe/include/probex.h" | sort | tr '\n' ' ')
[ "$(echo "$expected" | wc -w)" -ge 10 ] || fail "probex.h declares only: $expected"

check_tables() {  # objdump, file, allowed imports (regular expression)
  exports=$($1 -p "$2" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort | tr '\n' ' ')
  [ "$exports" = "$expected" ] || fail "$2 exports: $exports; probex.h declares: $expected"
  for dll in $($1 -p "$2" | sed -n 's/^\s*DLL Name: //p'); do
    echo "$dll" | grep -Eiq "$3" || fail "$2 imports $dll"
  done
}
system='^(KERNEL32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
check_tables x86_64-w64-mingw32-objdump "$win64/bin/probex.dll" "$system"
check_tables i686-w64-mingw32-objdump "$win32/bin/probex.dll" "$system"
for exe in "$win64/bin/probex.exe" "$win32/bin/probex.exe"; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
    echo "$dll" | grep -Eiq "$system|^probex\.dll$" || fail "$exe imports $dll"
  done
done

# Wine: a fresh prefix, its server stopped and the prefix removed at the end.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/probex-wine.XXXXXX")
work=$(mktemp -d "${TMPDIR:-/tmp}/probex-win-work.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= WAYLAND_DISPLAY=
wine=$(command -v wine || echo /usr/lib/wine/wine64)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT INT TERM
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
# A hang is a failure, not a stuck CI job.
run() { timeout 300 "$wine" "$@"; }

# The prefix is made here, quietly (without wine32 it reports a missing
# 32-bit rundll32, which nothing here needs).
"$wine" wineboot -i >/dev/null 2>&1 || true

run "$win64/bin/probex_c_abi.exe" "$(winpath "$win64/bin")\\" "$(winpath "$root/samples/sample.bmp")" >/dev/null ||
  fail "probex_c_abi.exe"
media=
[ -d "$root/../shared/public-media" ] && media=$(winpath "$(cd "$root/../shared/public-media" && pwd)")
mkdir -p "$work/dll"
run "$win64/bin/probex_dll_test.exe" "$(winpath "$root")" "$(winpath "$work/dll")" $media || fail "probex_dll_test.exe"

# probex.exe against the Linux command: the same records in JSON, the same
# summaries, the same exit codes; paths aside but for their file names,
# which must come through as UTF-8 however they are spelt.
mkdir -p "$work/names"
cp "$root/samples/sample.mp3" "$work/names/日本語のファイル.mp3"
cp "$root/samples/sample.jpg" "$work/names/絵文字🎵.jpg"
cp "$root/tests/fixtures/audio/flac_24bit.flac" "$work/names/ﾃｽﾄ〜①.flac"
for mode in --json --one; do
  for folder in "$root/tests/fixtures" "$work/names"; do
    "$linux/bin/probex" $mode -r "$folder" >"$work/linux.out" 2>/dev/null || true
    run "$win64/bin/probex.exe" $mode -r "$(winpath "$folder")" >"$work/wine.out" 2>/dev/null || true
    python3 - "$mode" "$work/linux.out" "$work/wine.out" <<'EOF' || fail "probex.exe $mode -r $folder differs from the Linux command"
import json, sys
mode, linux, wine = sys.argv[1], open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()
def name(path):
    return path.replace('\\', '/').rsplit('/', 1)[-1]
if mode == '--json':
    a, b = json.loads(linux), json.loads(wine)
    for r in a + b:
        r['path'] = name(r['path'])
else:
    a = [l.split(b'\t')[0] + b'\t' + name(l.split(b'\t')[1].decode()).encode() for l in linux.splitlines()]
    b = [l.split(b'\t')[0] + b'\t' + name(l.split(b'\t')[1].decode()).encode() for l in wine.splitlines()]
if len(a) < 3 or a != b:
    for x, y in zip(a, b):
        if x != y:
            print('  linux:', x, '\n  wine: ', y)
            break
    print('  %d records on Linux, %d under Wine' % (len(a), len(b)))
    sys.exit(1)
EOF
  done
done
for args in "--one $(winpath "$work/none.mp3")" "--bogus" ""; do
  set +e
  run "$win64/bin/probex.exe" $args >/dev/null 2>&1
  got=$?
  "$linux/bin/probex" $(echo "$args" | sed 's/^--one .*/--one none.mp3/') >/dev/null 2>&1
  want=$?
  set -e
  [ "$got" = "$want" ] || fail "probex.exe $args: exit $got, Linux $want"
done

[ "$status" = 0 ] && echo "Windows checks passed"
exit "$status"
