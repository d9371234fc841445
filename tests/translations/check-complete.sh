#!/usr/bin/env bash
# The German translation is complete: it holds every text the sources pass
# through Qt's translation functions, each one translated, and nothing else.
#   check-complete.sh LUPDATE SOURCE_DIR
set -euo pipefail
lupdate=$1
source_dir=$2
ts=$source_dir/translations/morvask_de.ts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$ts" "$work/morvask_de.ts"
"$lupdate" -silent -locations none -no-obsolete "$source_dir/src" -ts "$work/morvask_de.ts"
fail=0
if ! diff -u "$ts" "$work/morvask_de.ts"; then
  echo "translations/morvask_de.ts is behind the sources: build update_translations and translate the new texts"
  fail=1
fi
if grep -n 'type="unfinished"\|type="vanished"\|type="obsolete"' "$ts"; then
  echo "translations/morvask_de.ts has texts without a finished German translation"
  fail=1
fi
exit $fail
