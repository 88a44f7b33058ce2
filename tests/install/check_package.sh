#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Debian package as a user gets it: built from this build tree, its files and dependencies
# checked, then unpacked in a temporary folder and the game run from there headless. Also an
# install under another prefix, --assets, the desktop entry, metainfo and man pages. Needs no root
# and installs nothing on the machine.
#
# Usage: check_package.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build="$1" source="$2" version="$3"
here="$(cd "$(dirname "$0")" && pwd)"

# Outside the build tree on purpose: a program inside it would read the source tree's assets.
work="$(mktemp -d /tmp/busdrive-package-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
unset BUSDRIVE_ASSETS BUSDRIVE_SERVICES BUSDRIVE_SERVICES_BIN BUSDRIVE_RENDER DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check DESCRIPTION COMMAND...: runs the command, a failure is counted and the run goes on.
check() { local what="$1"; shift; "$@" >"$work/check.out" 2>&1 || { fail "$what"; sed 's/^/  /' "$work/check.out" | head -n 30; }; }

echo "== the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/pkg/busdrive_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single busdrive_*.deb in $work/pkg"; ls -l "$work/pkg"; exit 1; }
deb="${debs[0]}"
arch="$(dpkg --print-architecture)"
[ "$(basename "$deb")" = "busdrive_${version}_${arch}.deb" ] || fail "package file is $(basename "$deb"), not busdrive_${version}_${arch}.deb"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/busdrive /usr/bin/busdrive-services \
         /usr/share/busdrive/scenes/startup.json /usr/share/busdrive/scenes/gameplay/gameplay.json \
         /usr/share/applications/org.busdrive.game.desktop /usr/share/metainfo/org.busdrive.game.metainfo.xml \
         /usr/share/man/man6/busdrive.6.gz /usr/share/man/man1/busdrive-services.1.gz \
         /usr/share/doc/busdrive/README.md /usr/share/doc/busdrive/services.md \
         /usr/share/doc/busdrive/examples/nginx/busdrive-services.conf; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
for size in 48 64 128 256 512; do
  grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/org.busdrive.game.png" "$work/contents" ||
    fail "the package lacks the ${size} px icon"
done
# Every file of the source tree's assets, and none of the Blender scripts that made the models.
(cd "$source/assets" && find . -type f ! -name '*.py' | sed 's|^\./|/usr/share/busdrive/|' | sort) >"$work/assets"
grep -vxFf "$work/contents" "$work/assets" | sed 's/^/  lacks /' >"$work/missing" || true
[ ! -s "$work/missing" ] || { fail "the package lacks $(wc -l <"$work/missing") asset file(s)"; head -n 20 "$work/missing"; }
grep -E '\.py$' "$work/contents" && fail "the package carries Blender scripts"
grep -Ev '^/usr(/|$)' "$work/contents" && fail "the package puts files outside /usr"
grep -E '^/usr/local|/(tests?|bench|fuzz)/' "$work/contents" && fail "the package carries build or test files"

dpkg-deb -f "$deb" Package Version Architecture Section Depends >"$work/control"
grep -qx "Package: busdrive" "$work/control" || fail "the package is not named busdrive"
grep -qx "Version: $version" "$work/control" || fail "the package's version is not $version"
grep -qx "Section: games" "$work/control" || fail "the package is not in the games section"
depends="$(sed -n 's/^Depends: //p' "$work/control")"
# Every shared library a program links comes with the package that holds it in Depends, and the
# libraries it opens by name (OpenGL) and the fonts come too.
tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' >"$work/depends"
has_dependency() { grep -qxF "$1" "$work/depends"; }
# A library's package may be depended on by a name it provides (libspdlog1.10 as libspdlog1.10-fmt9).
has_dependency_on_package() {
  has_dependency "$1" && return 0
  local name
  for name in $(dpkg-query -W -f='${Provides}' "$1" 2>/dev/null | tr ',' '\n' | sed 's/^ *//; s/ .*//'); do
    has_dependency "$name" && return 0
  done
  return 1
}
dpkg-deb -x "$deb" "$work/root"
for program in "$work/root/usr/bin/busdrive" "$work/root/usr/bin/busdrive-services"; do
  for soname in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path="$(ldconfig -p | awk -v s="$soname" '!found && $1 == s && $NF ~ /^\// {print $NF; found = 1}')"
    [ -n "$path" ] || { fail "$(basename "$program") links $soname, which is not on this machine"; continue; }
    owner="$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | sed -n '1s/:.*//p')" || true
    [ -n "$owner" ] || owner="$(dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p')" || true
    [ -n "$owner" ] || { fail "no Debian package holds $path"; continue; }
    has_dependency_on_package "$owner" || fail "$(basename "$program") links $soname from $owner, which Depends lacks: $depends"
  done
done
for pkg in libgl1 fonts-dejavu-core; do has_dependency "$pkg" || fail "Depends lacks $pkg: $depends"; done
[[ "$(file "$work/root/usr/bin/busdrive")" != *"not stripped"* ]] || fail "the packaged game is not stripped"

echo "== the unpacked game"
game="$work/root/usr/bin/busdrive"
"$game" --version >"$work/version" 2>&1 || fail "busdrive --version exits $?"
if ! grep -qE "^busdrive ${version//./\\.} \((commit [0-9a-f]{12,}(-dirty)?|[^,]+), [0-9]{4}-[0-9]{2}-[0-9]{2}\)$" "$work/version"; then
  fail "busdrive --version says: $(cat "$work/version")"
elif git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  commit="$(sed -n 's/.*(commit \([0-9a-f]*\).*/\1/p' "$work/version")"
  { [ -n "$commit" ] && git -C "$source" cat-file -e "$commit^{commit}" 2>/dev/null; } ||
    fail "busdrive --version names no commit of this repository: $(cat "$work/version")"
fi

mkdir -p "$work/services/promotion"
echo '{"parameters": {"KVT021_interstitial_countdown": 45}}' >"$work/services/remote_config.json"
# The unpacked game, run from a folder of its own, plays a level and talks to its own services server.
run_game() {  # run_game PROGRAM DATA_DIR [ARGS...]: runs installed_game.txt, replies in DATA_DIR/replies
  local program="$1" data="$2"; shift 2
  (cd "$work" && "$program" --headless --data-dir "$data" --fresh "$@" --script "$here/installed_game.txt" \
     >"$data.replies" 2>"$data.stderr")
}
if run_game "$game" "$work/data"; then
  grep -qxF "assets: $work/root/usr/share/busdrive" <(sed -n 's/.*\] //p' "$work/data/busdrive.log") ||
    fail "the unpacked game did not read the unpacked assets: $(grep -m1 'assets:' "$work/data/busdrive.log")"
else
  fail "the unpacked game's run exits $?"; tail -n 20 "$work/data.replies" "$work/data.stderr"
fi

# --assets names another copy of the assets; a folder without them is refused, not passed over.
cp -r "$work/root/usr/share/busdrive" "$work/my-assets"
if run_game "$game" "$work/data-mine" --assets "$work/my-assets"; then
  grep -q "assets: $work/my-assets\$" "$work/data-mine/busdrive.log" || fail "--assets DIR was not used"
else
  fail "the run with --assets exits $?"; tail -n 20 "$work/data-mine.replies" "$work/data-mine.stderr"
fi
code=0
"$game" --headless --fresh --assets "$work/nowhere" --demo >/dev/null 2>"$work/nowhere.stderr" || code=$?
[ "$code" -eq 2 ] || fail "--assets with no assets there exits $code, not 2"
grep -q "nowhere" "$work/nowhere.stderr" || fail "--assets with no assets there says: $(cat "$work/nowhere.stderr")"

echo "== an install under another prefix"
cmake --install "$build" --prefix "$work/opt/busdrive" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
if run_game "$work/opt/busdrive/bin/busdrive" "$work/data-opt"; then
  grep -q "assets: $work/opt/busdrive/share/busdrive\$" "$work/data-opt/busdrive.log" ||
    fail "the game installed under $work/opt/busdrive did not read its own assets"
else
  fail "the game installed under another prefix exits $?"; tail -n 20 "$work/data-opt.replies" "$work/data-opt.stderr"
fi

echo "== desktop entry, metainfo, man pages, icons"
share="$work/root/usr/share"
check "desktop-file-validate" desktop-file-validate "$share/applications/org.busdrive.game.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$share/metainfo/org.busdrive.game.metainfo.xml"
check "appstreamcli validate-tree" appstreamcli validate-tree --no-net "$work/root"
grep -qF "<release version=\"$version\"" "$share/metainfo/org.busdrive.game.metainfo.xml" ||
  fail "the metainfo has no release $version"
for page in man6/busdrive.6.gz man1/busdrive-services.1.gz; do
  zcat "$share/man/$page" >"$work/page"
  groff -man -ww -z -Tutf8 "$work/page" >"$work/groff.out" 2>&1 || true
  [ ! -s "$work/groff.out" ] || { fail "$page has roff warnings"; cat "$work/groff.out"; }
  grep -q "^\.TH .* \"Busdrive $version\"" "$work/page" || fail "$page is not for version $version"
done
# Every option the game lists in --help is in its man page, and the page lists no other.
# (sed reads the whole help: quitting early could kill the game with SIGPIPE and fail the pipe.)
"$game" --help | sed -n '1,/^The headless driver/p' | grep -o -- '--[a-z][a-z-]*' | sort -u >"$work/help-options"
zcat "$share/man/man6/busdrive.6.gz" >"$work/page"
grep -o '\\-\\-[a-z][-a-z\\]*' "$work/page" | sed 's/\\-/-/g; s/\\.*//' | sort -u >"$work/man-options"
grep -qxF -- --version "$work/help-options" || fail "no options read from busdrive --help"
diff "$work/help-options" "$work/man-options" >"$work/options.diff" ||
  { fail "the man page's options differ from --help's (< --help, > man page)"; cat "$work/options.diff"; }
python3 - "$share/icons/hicolor" <<'PY' || fail "an icon is not a PNG of its folder's size"
import struct, sys
from pathlib import Path
bad = 0
for png in sorted(Path(sys.argv[1]).glob("*/apps/*.png")):
    size = png.parts[-3]
    head = png.read_bytes()[:24]
    w, h = struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else (0, 0)
    if f"{w}x{h}" != size:
        print(f"  {png}: {w}x{h} in {size}")
        bad += 1
sys.exit(1 if bad else 0)
PY

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the package and the installed game are sound"
