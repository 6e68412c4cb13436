#!/usr/bin/env bash
# lintian on the Debian package that `cpack -G DEB` makes: no tag at all,
# pedantic and informational ones included, but the one the package
# overrides, with its reason in packaging/lintian-overrides.
#
#   lintian.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/checks.sh"

skip_without cpack cmake
skip_without lintian lintian

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed:"$'\n'"$(cat "$scratch/cpack.log")"
shopt -s nullglob
debs=("$scratch"/package/colourpager_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} colourpager_*.deb files: $(ls "$scratch/package")"
deb=${debs[0]}

# lintian says as root that it would rather not run as root: on standard
# error, which the verdict leaves out.
status=0
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" >"$scratch/tags" \
    2>"$scratch/lintian.err" || status=$?
[ "$status" = 0 ] && [ ! -s "$scratch/tags" ] ||
    fail "lintian (status $status) on $(basename "$deb"):"$'\n'"$(cat "$scratch/tags" "$scratch/lintian.err")"

lintian --pedantic --display-info --show-overrides "$deb" 2>/dev/null | grep '^O: ' >"$scratch/overridden" || true
expected='O: colourpager: package-contains-documentation-outside-usr-share-doc [usr/share/colourpager/sample.txt]'
[ "$(sort "$scratch/overridden")" = "$expected" ] ||
    fail "lintian overrode other tags than the package means to:"$'\n'"$(cat "$scratch/overridden")"
echo "lintian --pedantic on $(basename "$deb"): no tags; overridden:"
cat "$scratch/overridden"
