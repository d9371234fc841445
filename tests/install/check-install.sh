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
expect bin/morvask-records-copy
expect bin/morvask-puzzles
expect share/morvask/packs/hardest.pack
expect share/morvask/packs/graded.pack
expect share/applications/net.morvask.Morvask.desktop
expect share/metainfo/net.morvask.Morvask.metainfo.xml
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
  expect share/icons/hicolor/$size/apps/net.morvask.Morvask.png
done
expect share/icons/hicolor/scalable/apps/net.morvask.Morvask.svg
expect share/icons/hicolor/symbolic/apps/net.morvask.Morvask-symbolic.svg
expect share/man/man6/morvask.6
expect share/man/man8/morvask-records.8
expect share/man/man8/morvask-records-copy.8
expect share/man/man6/morvask-puzzles.6
expect lib/systemd/system/morvask-records.socket
expect lib/systemd/system/morvask-records.service
expect lib/morvask/libmorvask_audio.so
expect share/morvask/translations/morvask_de.qm
[ -x "$prefix/bin/morvask" ] || { echo "bin/morvask is not executable"; fail=1; }

# Sound and network libraries are loaded once needed, not with the program:
# the game's own start-up must not bring them in.
if late=$(ldd "$prefix/bin/morvask" | grep -iE 'Qt6(Multimedia|Network)|libpulse'); then
  echo "the game links what it should load later:"
  echo "$late"
  fail=1
fi

# The desktop entry keeps the options in the user's configuration folder.
if ! grep -qx 'Exec=morvask --user-config' "$prefix/share/applications/net.morvask.Morvask.desktop"; then
  echo "the desktop entry does not start the game with --user-config"
  fail=1
fi

# The window finds its launcher: the class it carries is the entry's ID.
if ! grep -qx 'StartupWMClass=net.morvask.Morvask' "$prefix/share/applications/net.morvask.Morvask.desktop"; then
  echo "the desktop entry does not name the window's class net.morvask.Morvask"
  fail=1
fi

# The records site: one system socket on the port of the game's records
# address, and a service that starts the installed server as a user of its
# own in a sandbox. No per-user units.
units="$prefix/lib/systemd/system"
site=$(sed -n 's/^MORVASK_RECORDS_SITE_BASE:[A-Z]*=//p' "$build/CMakeCache.txt")
port=$(printf '%s\n' "$site" | sed -n 's#^http://[^/]*:\([0-9]*\)/.*#\1#p')
if ! grep -qx "ListenStream=127.0.0.1:${port:-80}" "$units/morvask-records.socket"; then
  echo "the records socket does not listen on 127.0.0.1:${port:-80} alone, the port of $site"
  fail=1
fi
if [ -e "$prefix/lib/systemd/user" ]; then
  echo "per-user units are installed: $(find "$prefix/lib/systemd/user")"
  fail=1
fi
if ! grep -q "^ExecStart=$prefix/bin/morvask-records " "$units/morvask-records.service"; then
  echo "the records service does not start $prefix/bin/morvask-records:"
  grep ExecStart "$units/morvask-records.service"
  fail=1
fi
for setting in DynamicUser=yes StateDirectory=morvask-records ProtectSystem=strict NoNewPrivileges=yes; do
  grep -qx "$setting" "$units/morvask-records.service" || { echo "the records service lacks $setting"; fail=1; }
done
if command -v systemd-analyze >/dev/null 2>&1; then
  # The units name their manual page, which verify looks up.
  MANPATH="$prefix/share/man:" systemd-analyze verify "$units/morvask-records.socket" "$units/morvask-records.service" ||
    { echo "systemd-analyze verify failed"; fail=1; }
  # An exposure of 2.0 or less is rated "OK" or better.
  if ! exposure=$(systemd-analyze security --offline=true --threshold=20 "$units/morvask-records.service" 2>&1); then
    echo "the records service is exposed beyond OK:"
    printf '%s\n' "$exposure" | tail -n 3
    fail=1
  fi
else
  echo "systemd-analyze is missing: the units were not verified"
  fail=1
fi

# The copy tool runs from where it is installed, and tells how it is used.
copy_status=0
"$prefix/bin/morvask-records-copy" >/dev/null 2>"$prefix/copy-usage" || copy_status=$?
if [ "$copy_status" -ne 2 ] || ! grep -q "usage: morvask-records-copy" "$prefix/copy-usage"; then
  echo "the installed morvask-records-copy does not run (status $copy_status):"
  cat "$prefix/copy-usage"
  fail=1
fi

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
echo "install layout: all files in place, validators pass (desktop entry, AppStream, systemd units)"
