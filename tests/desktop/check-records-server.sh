#!/usr/bin/env bash
# scripts/records-server starts a server that outlives it, and --stop stops
# that one again: on a free port, with the pid file and log in a temporary
# state folder.
#   tests/desktop/check-records-server.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" MORVASK_BUILD_DIR="$build"
cleanup() {
  "$root/scripts/records-server" --stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$MORVASK_RECORDS_PORT") 2>/dev/null; }
for _ in $(seq 1 20); do
  export MORVASK_RECORDS_PORT=$((20000 + RANDOM % 20000))
  answers || break
done

fail=0
timeout 30 "$root/scripts/records-server" >"$work/start.log" 2>&1 || { cat "$work/start.log"; exit 1; }
grep -q -- '--stop' "$work/start.log" || { echo "starting does not say how to stop it"; fail=1; }
answers || { echo "nothing answers on $MORVASK_RECORDS_PORT after the start"; fail=1; }
pid=$(cat "$XDG_STATE_HOME/morvask/records-server-$MORVASK_RECORDS_PORT.pid")

timeout 10 "$root/scripts/records-server" --stop
if kill -0 "$pid" 2>/dev/null || answers; then
  echo "the server (process $pid) still runs after --stop"
  fail=1
fi
[ ! -e "$XDG_STATE_HOME/morvask/records-server-$MORVASK_RECORDS_PORT.pid" ] || { echo "the pid file stays"; fail=1; }
# Once more: nothing to stop, and no failure.
timeout 10 "$root/scripts/records-server" --stop | grep -q 'no records server' || { echo "a second --stop"; fail=1; }

# A pid file that names another program must not make --stop kill it.
sleep 30 &
other=$!
mkdir -p "$XDG_STATE_HOME/morvask"
echo "$other" >"$XDG_STATE_HOME/morvask/records-server-$MORVASK_RECORDS_PORT.pid"
timeout 10 "$root/scripts/records-server" --stop >/dev/null
kill -0 "$other" 2>/dev/null || { echo "--stop killed a process that is not a records server"; fail=1; }
kill "$other" 2>/dev/null || true

[ $fail -eq 0 ] && echo "records-server: started, stopped with --stop, nothing else stopped"
exit $fail
