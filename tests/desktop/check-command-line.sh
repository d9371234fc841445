#!/usr/bin/env bash
# The command line of both programs: --help and --version print and leave
# nothing behind, an unknown option or a stray argument prints the usage and
# ends with status 2, and the game keeps its options where it is told to and
# ends cleanly when asked to stop.
#   tests/desktop/check-command-line.sh GAME SERVER
set -uo pipefail
game=$(realpath "$1")
server=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
# The version the project declares, read from the build description itself.
version=$(sed -n 's/^project(Morvask VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

work=$(mktemp -d)
source "$(dirname "$0")/helpers.sh"
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
fail=0
failed() {
  echo "FAIL: $*"
  fail=1
}

# Runs a program in an empty folder with an empty home, so that any file it
# writes shows; prints its exit status. Output in $work/out and $work/err.
run() {
  rm -rf "$work/cwd" "$work/home"
  mkdir "$work/cwd" "$work/home"
  (cd "$work/cwd" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_STATE_HOME="$work/home/state" XDG_CACHE_HOME="$work/home/cache" \
    timeout 10 "$@" >"$work/out" 2>"$work/err")
  echo $?
}
left_behind() {
  find "$work/cwd" "$work/home" -mindepth 1 | sed "s#^$work/##"
}

#  program   arguments          status  stream  what it prints
cases=(
  "$game|--help|0|out|^Usage: .*morvask"
  "$game|-h|0|out|--user-config"
  "$game|--version|0|out|^morvask $version\$"
  "$game|-v|0|out|^morvask $version\$"
  "$game|-platform offscreen --version|0|out|^morvask $version\$"
  "$game|--help --bogus|0|out|--user-config"
  "$game|--bogus|2|err|Unknown option 'bogus'"
  "$game|--bogus|2|err|^Usage: "
  "$game|--user-configs|2|err|Unknown option 'user-configs'"
  "$game|puzzle.txt|2|err|puzzle.txt"
  "$server|--help|0|out|^usage: morvask-records"
  "$server|--version|0|out|^morvask-records $version\$"
  "$server|-v|0|out|^morvask-records $version\$"
  "$server|--bogus|2|err|^usage: morvask-records"
  "$server|9090|2|err|^usage: morvask-records"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r program arguments status stream pattern <<<"$entry"
  name="$(basename "$program") $arguments"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  got=$(run "$program" $arguments)
  [ "$got" = "$status" ] || failed "$name: exit status $got, expected $status"
  grep -qE -- "$pattern" "$work/$stream" || failed "$name: no line matching '$pattern' on std$stream"
  if [ "$status" = 0 ] && [ -s "$work/err" ]; then
    failed "$name: writes to stderr: $(head -n 3 "$work/err")"
  fi
  files=$(left_behind)
  [ -z "$files" ] || failed "$name: leaves files behind: $files"
done

# Started with no option, the game keeps its options in the folder it was
# started from; with --user-config, in the user's configuration folder.
# Asked to stop (SIGTERM, SIGINT), it ends with status 0.
for option in "" --user-config; do
  for signal in TERM INT; do
    name="morvask $option (SIG$signal)"
    rm -rf "$work/cwd" "$work/home"
    mkdir "$work/cwd" "$work/home"
    (cd "$work/cwd" && exec env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
      XDG_DATA_HOME="$work/home/data" "$game" $option >"$work/out" 2>"$work/err") &
    pid=$!
    if [ -z "$option" ]; then
      expected="cwd/mv10.cfg"
    else
      expected="home/config/morvask/mv10.cfg"
    fi
    for _ in $(seq 1 100); do
      [ -e "$work/$expected" ] && break
      sleep 0.1
    done
    kill -"$signal" "$pid"
    wait_for_exit "$pid"
    if [ -z "$status" ]; then
      failed "$name: still runs 5 s after SIG$signal"
    elif [ "$status" != 0 ]; then
      failed "$name: exit status $status after SIG$signal: $(head -n 3 "$work/err")"
    fi
    files=$(find "$work/cwd" "$work/home/config" -type f 2>/dev/null | sed "s#^$work/##")
    [ "$files" = "$expected" ] || failed "$name: options files '$files', expected '$expected'"
  done
done

[ $fail -eq 0 ] && echo "command line: help, version, mistakes, options file and stopping as expected"
exit $fail
