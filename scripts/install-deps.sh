#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs every Debian package the build, the game and the tests need. Safe to run again:
# packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libglm-dev
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libzip-dev
  libstb-dev libjpeg62-turbo-dev libspdlog-dev libfmt-dev libcpp-httplib-dev zlib1g-dev libtinygltf-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils fonts-dejavu-core
  python3
  nginx   # the tests' real web server for the remote services (run as the test's user, never as a service)
  desktop-file-utils appstream file groff-base dpkg-dev
  clang libclang-rt-14-dev llvm   # the instrumented build: fuzz targets and the sanitizer test run
  valgrind                        # the benchmarks' instruction counts (scripts/bench.sh)
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
