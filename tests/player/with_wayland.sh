#!/bin/sh
# Runs a command as a client of a headless Wayland compositor (weston), as a
# Wayland desktop session has it: no X server, no window positions.
set -u
command -v weston >/dev/null 2>&1 || { echo "weston missing: install it (make deps)" >&2; exit 1; }
runtime=$(mktemp -d /tmp/vortaq-wayland.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
weston --backend=headless-backend.so --socket=wayland-test --width=1280 --height=800 \
  --shell=kiosk-shell.so --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
i=0
while [ $i -lt 100 ] && [ ! -S "$runtime/wayland-test" ]; do sleep 0.05; i=$((i + 1)); done
unset DISPLAY
WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland "$@"
status=$?
kill $compositor 2>/dev/null
wait $compositor 2>/dev/null
rm -rf "$runtime"
exit $status
