#!/usr/bin/env bash
# The running window carries the desktop entry's ID, so that docks and task
# switchers tie it to its launcher and icon: as its X11 class (under Xvfb) and
# as its Wayland app_id (under a headless weston, read from the compositor's
# own log of the protocol). Under weston the game also shows its first frame
# and, asked to stop, ends with status 0 and no complaint about the
# connection.
#   tests/desktop/check-identity.sh GAME x11|wayland
# Exits 77 (skipped) when a tool it needs is missing.
set -uo pipefail
game=$(realpath "$1")
platform=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

case $platform in
  x11) tools=(Xvfb xdotool xprop) ;;
  wayland) tools=(weston weston-debug) ;;
  *) echo "usage: $0 GAME x11|wayland" >&2; exit 2 ;;
esac
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/deps --test)"
    exit 77
  fi
done
if [ "$platform" = wayland ] && ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  echo "SKIPPED: Qt's Wayland platform is not installed (qt6-wayland)"
  exit 77
fi

work=$(mktemp -d)
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
source "$(dirname "$0")/helpers.sh"
cd "$work"
fail=0
failed() {
  echo "FAIL: $*"
  fail=1
}

# The window's identity must name a desktop entry of ours whose
# StartupWMClass names the same.
check_entry() {
  local kind=$1 id=$2 entry="$root/data/$2.desktop"
  if [ ! -f "$entry" ]; then
    failed "the window's $kind '$id' names no desktop entry (no data/$id.desktop)"
  elif ! grep -qx "StartupWMClass=$id" "$entry"; then
    failed "data/$id.desktop does not say StartupWMClass=$id"
  else
    echo "$kind '$id' is the ID of data/$id.desktop"
  fi
}

if [ "$platform" = x11 ]; then
  start_xvfb 1024x768x24
  "$game" >"$work/game.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$game_pid" --name '^Morvask$' 2>/dev/null | head -n1)
  if [ -z "$window" ]; then
    failed "the game's window did not show"
    cat "$work/game.log"
    exit 1
  fi
  # WM_CLASS(STRING) = "instance", "class"
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  check_entry "X11 class" "$class"
  # Every size of the icon set reaches the window manager, not one alone.
  # xprop cuts a long property short unless told its length.
  sizes=$(xprop -len 1000000 -id "$window" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)):.*/\1x\2/p' |
    sort -n | tr '\n' ' ')
  expected=$(cd "$root/resources/icons/hicolor" && ls -d [0-9]*x[0-9]* | sort -n | tr '\n' ' ')
  [ "$sizes" = "$expected" ] || failed "the window icon comes in '$sizes', the icon set in '$expected'"
else
  socket="morvask-test-$$"
  weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --debug >"$work/weston.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "weston did not start"; cat "$work/weston.log"; exit 1; }
  export WAYLAND_DISPLAY=$socket
  # The compositor's log of every request and event of its clients.
  weston-debug proto >"$work/proto.log" 2>&1 &
  pids+=($!)
  # Subscribed once the log holds its own first request.
  for _ in $(seq 1 100); do
    [ -s "$work/proto.log" ] && break
    sleep 0.1
  done
  QT_QPA_PLATFORM=wayland "$game" >"$work/game.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  # The first frame: a buffer attached to the top-level window's surface and
  # committed. The surface is the one the game's xdg_surface was made for.
  first_frame() {
    awk '
      match($0, /xdg_wm_base@[0-9]+\.get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
        split(substr($0, RSTART, RLENGTH), p, /wl_surface@/); sub(/\).*/, "", p[2]); top = p[2]
      }
      top != "" && index($0, "wl_surface@" top ".attach(wl_buffer@") { attached = 1 }
      attached && index($0, "wl_surface@" top ".commit()") { print "yes"; exit }
    ' "$work/proto.log"
  }
  for _ in $(seq 1 60); do
    [ -n "$(first_frame)" ] && break
    sleep 0.5
  done
  app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$work/proto.log" | tail -n1)
  if [ -z "$(first_frame)" ]; then
    failed "no frame of the game reached weston within 30 s"
    cat "$work/game.log"
  fi
  check_entry "Wayland app_id" "$app_id"
  kill -TERM "$game_pid"
  wait_for_exit "$game_pid"
  if [ "$status" != 0 ]; then
    failed "the game did not end cleanly when asked to stop (status '${status:-still running}')"
    cat "$work/game.log"
  elif grep -iE 'wayland|wl_|protocol error' "$work/game.log"; then
    failed "the game's connection to the compositor did not end cleanly (above)"
  fi
fi

[ $fail -eq 0 ] && echo "$platform: the window is the desktop entry's"
exit $fail
