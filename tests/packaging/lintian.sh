#!/usr/bin/env bash
# lintian, --pedantic, on the Debian packages a sysop can make: the one
# `cpack -G DEB` makes in BUILD_DIR, and the one made the same way from a
# build of the program alone, as the README has sysops make build-program/
# (scripts/build-program, into a scratch folder, for BUILD_DIR's processor).
# Each fails on any error, warning or pedantic tag, and on any informational
# tag that packaging/lintian-overrides does not override; every override
# there gives its reason in a comment above it.
#
#   lintian.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$(dirname "$0")/checks.sh"

skip_without cpack cmake
skip_without lintian lintian

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

overrides=$source_dir/packaging/lintian-overrides
previous=blank
line_number=0
while IFS= read -r line; do
    line_number=$((line_number + 1))
    case $line in
        '#'*) previous=comment ;;
        '') previous=blank ;;
        *)
            [ "$previous" != blank ] ||
                fail "$overrides:$line_number overrides a tag without a comment above it giving the reason: $line"
            previous=override
            ;;
    esac
done <"$overrides"
# check_package NAME BUILD: cpack in BUILD, then lintian's verdict on the package.
check_package() {
    local name=$1 from=$2
    local out=$scratch/$name
    mkdir -p "$out"
    cpack --config "$from/CPackConfig.cmake" -G DEB -B "$out/package" >"$out/cpack.log" 2>&1 ||
        fail "cpack -G DEB in $name failed:"$'\n'"$(cat "$out/cpack.log")"
    shopt -s nullglob
    local debs=("$out"/package/colourpager_*.deb)
    shopt -u nullglob
    [ ${#debs[@]} -eq 1 ] || fail "cpack in $name made ${#debs[@]} colourpager_*.deb files: $(ls "$out/package")"
    local deb=${debs[0]}
    # lintian says as root that it would rather not run as root: on standard
    # error, which the verdict leaves out.
    local status=0
    lintian --pedantic --display-info --show-overrides "$deb" >"$out/tags" 2>"$out/lintian.err" || status=$?
    [ "$status" = 0 ] || fail "lintian (status $status) on $name's $(basename "$deb"):"$'\n'"$(cat "$out/tags" "$out/lintian.err")"
    # Overridden tags (O:) and the overrides' comments (N:) are as meant.
    # The override of the words lintian reads in the machine code finds
    # nothing to override in a build whose code has no such run (build/'s
    # RelWithDebInfo, as against a sysop's Release): that one may go unused.
    local tags
    tags=$(grep -v -E '^(O|N): ' "$out/tags" |
        grep -v -F 'unused-override spelling-error-in-binary * [usr/bin/colourpager]' || true)
    [ -z "$tags" ] || fail "lintian on $name's $(basename "$deb"):"$'\n'"$tags"
    echo "lintian --pedantic on $name's $(basename "$deb"): no tags; overridden:"
    grep '^O: ' "$out/tags" || echo "(none)"
}

check_package "$(basename "$build")" "$build"

# The program alone, built as the README has a sysop build it, for the same
# processor as BUILD_DIR.
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
arguments=()
[ -z "$toolchain" ] || arguments=(--toolchain "$toolchain")
"$source_dir/scripts/build-program" "$scratch/build-program" "${arguments[@]}" >"$scratch/build.log" 2>&1 ||
    fail "scripts/build-program failed:"$'\n'"$(tail -n 40 "$scratch/build.log")"
check_package build-program "$scratch/build-program"
