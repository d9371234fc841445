#!/usr/bin/env bash
# Checks the Debian packages scripts/package built: where each file lies, the
# relations, stripped and hardened programs with their symbols apart, the
# private sound module, the system units, and that the packaged game keeps
# its options in the user's configuration folder wherever it is started.
#   tests/install/check-package.sh PACKAGE_DIR
set -uo pipefail
dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
failed() {
  echo "FAIL: $*"
  fail=1
}

deb() {
  ls "$dir"/"$1"_*.deb 2>/dev/null | head -n1
}
for package in morvask morvask-records morvask-dbgsym morvask-records-dbgsym; do
  [ -n "$(deb "$package")" ] || { echo "FAIL: no $package package in $dir"; exit 1; }
  mkdir -p "$work/$package"
  dpkg-deb -x "$(deb "$package")" "$work/$package"
  dpkg-deb -e "$(deb "$package")" "$work/$package/DEBIAN"
done
game="$work/morvask"
records="$work/morvask-records"

for file in usr/games/morvask usr/lib/morvask/libmorvask_audio.so \
            usr/share/applications/net.morvask.Morvask.desktop \
            usr/share/metainfo/net.morvask.Morvask.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/net.morvask.Morvask.svg \
            usr/share/icons/hicolor/symbolic/apps/net.morvask.Morvask-symbolic.svg \
            usr/share/icons/hicolor/256x256/apps/net.morvask.Morvask.png \
            usr/share/man/man6/morvask.6.gz usr/share/doc/morvask/copyright usr/share/doc/morvask/changelog.gz; do
  [ -e "$game/$file" ] || failed "morvask lacks /$file"
done
for file in usr/sbin/morvask-records lib/systemd/system/morvask-records.socket \
            lib/systemd/system/morvask-records.service usr/share/man/man8/morvask-records.8.gz \
            usr/share/doc/morvask-records/copyright; do
  [ -e "$records/$file" ] || failed "morvask-records lacks /$file"
done
[ ! -e "$game/usr/bin" ] || failed "morvask installs into /usr/bin: $(ls "$game/usr/bin")"

recommends=$(dpkg-deb -f "$(deb morvask)" Recommends)
for wanted in morvask-records qt6-wayland; do
  grep -qw "$wanted" <<<"$recommends" || failed "morvask does not recommend $wanted (Recommends: $recommends)"
done

# Stripped, with the debugging symbols in the -dbgsym packages under each
# program's build id; hardened as Debian builds programs.
for program in "$game/usr/games/morvask" "$records/usr/sbin/morvask-records" "$game/usr/lib/morvask/libmorvask_audio.so"; do
  name=${program#"$work"/}
  readelf -S "$program" | grep -q '\.debug_info' && failed "$name still holds its debugging symbols"
  id=$(readelf -n "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -n "$(find "$work"/*-dbgsym -path "*/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug")" ] ||
    failed "$name: no debugging symbols for build id $id in a -dbgsym package"
  dynamic=$(readelf -d "$program")
  grep -qE 'FLAGS.*\bNOW\b|BIND_NOW' <<<"$dynamic" || failed "$name is not linked with -z now"
  readelf -l "$program" | grep -q GNU_RELRO || failed "$name has no read-only relocations"
  readelf -h "$program" | grep -q 'Type:.*DYN' || failed "$name is not position-independent"
done
# Fortified string and print functions where the code calls any (the
# server prints; the game leaves such work to Qt), and the stack protector.
imports() {
  nm -D --undefined-only "$1" | awk '{print $2}' | sed 's/@.*//'
}
imports "$records/usr/sbin/morvask-records" | grep -qE '^__[a-z0-9_]+_chk$' ||
  failed "morvask-records calls no fortified function"
for program in "$game/usr/games/morvask" "$records/usr/sbin/morvask-records"; do
  imports "$program" | grep -qx '__stack_chk_fail' || failed "${program#"$work"/} has no stack protector"
done

# The sound module is the game's own, opened by path: linked against the C
# library like any shared object, and no concern of ldconfig.
readelf -d "$game/usr/lib/morvask/libmorvask_audio.so" | grep -q 'NEEDED.*\[libc\.so\.6\]' ||
  failed "the sound module is not linked against libc"
if grep -rqs ldconfig "$game/DEBIAN"; then
  failed "the morvask package runs ldconfig: $(grep -rl ldconfig "$game/DEBIAN")"
fi

# The service starts the packaged server; the socket is enabled and started
# by the package's scripts.
grep -qx 'ExecStart=/usr/sbin/morvask-records .*' "$records/lib/systemd/system/morvask-records.service" ||
  failed "the service does not start /usr/sbin/morvask-records"
grep -q 'morvask-records.socket' "$records/DEBIAN/postinst" || failed "the package does not enable the socket"

# Started from any folder, the packaged game keeps its options in the user's
# configuration folder and leaves the folder it was started in untouched.
mkdir -m 0700 "$work/runtime"
mkdir "$work/cwd" "$work/home"
(cd "$work/cwd" && exec env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
  XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" "$game/usr/games/morvask" \
  >"$work/game.log" 2>&1) &
pid=$!
for _ in $(seq 1 100); do
  [ -e "$work/home/config/morvask/mv10.cfg" ] && break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -e "$work/home/config/morvask/mv10.cfg" ] || failed "the packaged game keeps no options in \$XDG_CONFIG_HOME/morvask/mv10.cfg"
[ -z "$(ls -A "$work/cwd")" ] || failed "the packaged game writes into the folder it was started from: $(ls -A "$work/cwd")"

[ $fail -eq 0 ] && echo "packages: files, relations, stripping, hardening, units and the options folder as expected"
exit $fail
