#!/usr/bin/env bash
# Shows each dialog, and the game's main window, under a private Xvfb and
# accessibility bus and reads what a screen reader is told about it
# (read-atspi.py).
#   check-atspi.sh SHOW_DIALOG READ_ATSPI_PY GAME
set -euo pipefail
show=$(realpath "$1")
reader=$(realpath "$2")
game=$(realpath "$3")
for tool in Xvfb dbus-run-session xdotool /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool (scripts/deps --test)"
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "missing python3-pyatspi (scripts/deps --test)"
  exit 1
fi

work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$display XDG_RUNTIME_DIR=$work LANG=C.UTF-8 LANGUAGE=
# The suite runs on the offscreen platform, which has no accessibility bridge:
# these windows are real X11 windows.
export QT_QPA_PLATFORM=xcb
# The game keeps its options and bests here, not in the user's home.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
cd "$work"

status=0
for dialog in config about win main; do
  echo "== $dialog"
  if [ "$dialog" = main ]; then program=$game; else program=$show; fi
  timeout 60 dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
    sleep 1
    # The game itself takes no argument; the dialog program is told which dialog.
    if [ "$2" = main ]; then set -- "$1" "" "$3"; fi
    QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" ${2:+"$2"} >dialog.log 2>&1 &
    dialog=$!
    status=0
    /usr/bin/python3 "$3" "${2:-main}" || status=$?
    kill "$dialog" "$bus" 2>/dev/null || true
    wait "$dialog" 2>/dev/null || true
    exit $status
  ' check "$program" "$dialog" "$reader" || status=1
done
exit $status
