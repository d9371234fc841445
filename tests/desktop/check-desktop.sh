#!/usr/bin/env bash
# The real game on a real X server (Xvfb): on a small screen at twice the
# scale its window is placed with the title bar on the screen, and up to its
# first frame it starts no other program.
#   tests/desktop/check-desktop.sh path/to/morvask
# Exits 77 (skipped) when Xvfb, xdotool, xwininfo, strace or dbus-daemon is
# missing.
set -euo pipefail
game=$(realpath "$1")

for tool in Xvfb xdotool xwininfo strace dbus-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/deps --test)"
    exit 77
  fi
done

work=$(mktemp -d)
source "$(dirname "$0")/helpers.sh"

# 800 x 600 at scale 2 leaves 400 x 300 logical pixels: less than the window.
start_xvfb 800x600x24
mkdir -m 0700 "$work/runtime"
# A desktop session has its message bus; without one the D-Bus library would
# try to start one itself.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$work/bus" ] && break
  sleep 0.1
done
[ -s "$work/bus" ] || { echo "dbus-daemon did not start"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM
cd "$work"

# The id of the game's window once it is mapped, or nothing after 10 s.
mapped_window() {
  timeout 10 xdotool search --sync --onlyvisible --pid "$1" --name '^Morvask$' 2>/dev/null | head -n1 || true
}

fail=0

QT_SCALE_FACTOR=2 "$game" >"$work/scaled.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
window=$(mapped_window "$game_pid")
if [ -z "$window" ]; then
  echo "FAIL: the game's window did not show at scale 2"
  cat "$work/scaled.log"
  fail=1
else
  x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p')
  y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p')
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ]; then
    echo "FAIL: at scale 2 on 800x600 the window's top-left corner is at $x,$y, off the screen"
    fail=1
  else
    echo "scale 2 on 800x600: window placed at $x,$y"
  fi
fi
stop "$game_pid"

# Every program started from launch until half a second after the window is
# mapped; the first is the game itself.
# A sanitizer build's leak check stops every thread through ptrace at exit,
# which cannot work under strace; leaks are the plain sanitizer run's business.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -qq -e trace=execve -e signal=none -o "$work/trace" "$game" >"$work/traced.log" 2>&1 &
strace_pid=$!
pids+=("$strace_pid")
game_pid=""
for _ in $(seq 1 50); do
  game_pid=$(pgrep -P "$strace_pid" | head -n1 || true)
  [ -n "$game_pid" ] && break
  sleep 0.1
done
window=$([ -n "$game_pid" ] && mapped_window "$game_pid" || true)
if [ -z "$window" ]; then
  echo "FAIL: the traced game's window did not show"
  cat "$work/traced.log"
  fail=1
else
  sleep 0.5
fi
[ -n "$game_pid" ] && stop "$game_pid"
stop "$strace_pid"
programs=$(grep -c ' execve(' "$work/trace" || true)
if [ "$programs" -ne 1 ]; then
  echo "FAIL: programs started up to the first frame (the game and $((programs - 1)) more):"
  grep ' execve(' "$work/trace"
  fail=1
else
  echo "no program started besides the game up to its first frame"
fi

exit $fail
