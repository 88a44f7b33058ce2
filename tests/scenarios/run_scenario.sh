#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one driver scenario with a fresh data directory and checks its exit code: 0 unless the
# script says otherwise with a line "# exit: N". On a mismatch the replies are shown.
set -u
game="$1"
script="$2"
expected=$(sed -n 's/^# exit: *\([0-9]\+\).*/\1/p' "$script" | head -n 1)
expected="${expected:-0}"
# Scripts name their files relative to the project's root.
cd "$(dirname "$0")/../.." || exit 1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
out=$("$game" --headless --data-dir "$data" --fresh --script "$script" 2>"$data/stderr")
code=$?
if [ "$code" != "$expected" ]; then
  echo "scenario $(basename "$script"): exit $code, expected $expected"
  echo "$out" | tail -n 30
  tail -n 20 "$data/stderr"
  exit 1
fi
# A scenario that expects a failure names the reply it expects with "# reply: TEXT".
while IFS= read -r want; do
  if ! grep -qF -- "$want" <<<"$out"; then
    echo "scenario $(basename "$script"): no reply contains: $want"
    echo "$out" | tail -n 30
    exit 1
  fi
done < <(sed -n 's/^# reply: *//p' "$script")
exit 0
