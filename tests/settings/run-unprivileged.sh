#!/usr/bin/env bash
# Runs the permission cases of the options file as a user the file system can
# refuse: as root every open succeeds, so the cases skip there. Under root the
# program is copied to a folder of its own and started there as nobody.
#   run-unprivileged.sh TEST_PROGRAM GTEST_FILTER
set -euo pipefail
program=$1
filter=$2
if [ "$(id -u)" -ne 0 ]; then
  exec "$program" --gtest_filter="$filter"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 777 "$home"
# A copy, so that the build folder's own permissions do not matter.
cp "$program" "$home/tests"
chmod 755 "$home/tests"
cd "$home"
output=$(setpriv --reuid=65534 --regid=65534 --clear-groups \
  env HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
  "$home/tests" --gtest_filter="$filter" 2>&1) || { echo "$output"; exit 1; }
echo "$output"
# A case that skipped or did not run proves nothing here.
IFS=: read -r -a cases <<<"$filter"
for name in "${cases[@]}"; do
  if ! grep -qF "[       OK ] $name " <<<"$output"; then
    echo "$name did not pass as an unprivileged user" >&2
    exit 1
  fi
done
