# Shared by the desktop checks, sourced after `work` (a temporary folder) is
# set: starting and ending the processes a check needs, each bounded in time.

pids=()
# Ends a process: asked first, then forced, so that no wait can hang the check.
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 30); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  for pid in "${pids[@]}"; do
    stop "$pid"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb with the given screen (WxHxD) on a free display and exports
# DISPLAY; ends the check when it does not start.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Waits up to five seconds for a child process to end and sets `status` to
# its exit status; leaves it empty, and kills the process, when it does not
# end. (A command substitution could not wait: it runs in a subshell.)
wait_for_exit() {
  status=""
  for _ in $(seq 1 50); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}
