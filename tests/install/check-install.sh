#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file stands
# where the freedesktop specifications put it, and that both validators pass.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
expect() {
  if [ ! -e "$prefix/$1" ]; then
    echo "missing: $1"
    fail=1
  fi
}
expect bin/morvask
expect bin/morvask-records
expect share/applications/net.morvask.Morvask.desktop
expect share/metainfo/net.morvask.Morvask.metainfo.xml
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
  expect share/icons/hicolor/$size/apps/net.morvask.Morvask.png
done
[ -x "$prefix/bin/morvask" ] || { echo "bin/morvask is not executable"; fail=1; }

desktop-file-validate "$prefix/share/applications/net.morvask.Morvask.desktop" || fail=1
appstreamcli validate --no-net "$prefix/share/metainfo/net.morvask.Morvask.metainfo.xml" || fail=1

# Each installed PNG has the size its folder names.
for png in "$prefix"/share/icons/hicolor/*/apps/*.png; do
  [ -e "$png" ] || continue
  dir=$(basename "$(dirname "$(dirname "$png")")")
  dims=$(file -b "$png" | sed -n 's/.* \([0-9]*\) x \([0-9]*\).*/\1x\2/p')
  if [ "$dims" != "$dir" ]; then
    echo "$png is $dims, expected $dir"
    fail=1
  fi
done

if [ $fail -ne 0 ]; then
  echo "install layout: FAILED"
  exit 1
fi
echo "install layout: all files in place, validators pass"
