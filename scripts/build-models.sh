#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Rebuilds every bus model (assets/models/*.glb) from the Blender scripts beside them, then the
# garage's and the gameplay scene's visual prefabs (assets/scenes/buses/look_N.json) from the
# models. Needs Blender 3.4 from Debian and numpy for its glTF exporter; the game's build and tests
# never do (the .glb files are committed).
#   scripts/build-models.sh            every model
#   scripts/build-models.sh coach ...  only those
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
models="$root/assets/models"

need=()
for p in blender python3-numpy; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "build-models: installing ${need[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need[@]}"
fi

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for f in "$models"/*.py; do
    n="$(basename "$f" .py)"
    [ "$n" = bus_kit ] || names+=("$n")
  done
fi

for n in "${names[@]}"; do
  script="$models/$n.py"
  [ -f "$script" ] || { echo "build-models: no script $script" >&2; exit 2; }
  # The scripts import the kit beside them; no byte code is left in the assets.
  if ! PYTHONDONTWRITEBYTECODE=1 blender -b --factory-startup --python-exit-code 1 --python "$script" >"/tmp/build-models.$n.log" 2>&1; then
    echo "build-models: $n failed; see /tmp/build-models.$n.log" >&2
    exit 1
  fi
  grep '^wrote ' "/tmp/build-models.$n.log"
done

python3 "$root/scripts/models/write_looks.py"
python3 "$root/scripts/format-scenes.py" "$root"/assets/scenes/buses/look_*.json >/dev/null
