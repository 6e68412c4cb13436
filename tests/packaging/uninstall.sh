#!/usr/bin/env bash
# An install into a prefix taken away again: `cmake --install`, the Debian
# package made from the same build (whose install must not take the
# manifest's place), then `cmake --build BUILD --target uninstall`, which
# leaves the prefix as it was before the install: gone when the install
# made it, else holding just what it held.
#
#   uninstall.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/checks.sh"

skip_without cpack cmake
skip_without dpkg-deb dpkg

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# listing DIR: every path under DIR with its type, or "none" when DIR is not there.
listing() {
    if [ -e "$1" ]; then
        (cd "$1" && find . -printf '%y %p\n' | sort)
    else
        echo none
    fi
}

# Each case makes its prefix as it stands before the install, and says how
# often to install into it.
new_prefix() { :; }
others_prefix() {
    mkdir -p "$1/bin" "$1/share/man/man1" "$1/share/doc" "$1/lib"
    echo other >"$1/bin/other-program"
    echo other >"$1/share/man/man1/other-program.1"
}
for case in "new_prefix 1" "others_prefix 1" "new_prefix 2" "others_prefix 2"; do
    read -r make installs <<<"$case"
    prefix=$scratch/$make-$installs/prefix
    mkdir -p "$(dirname "$prefix")"
    "$make" "$prefix"
    before=$(listing "$prefix")
    for _ in $(seq "$installs"); do
        cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
            fail "cmake --install failed:"$'\n'"$(cat "$scratch/install.log")"
    done
    [ -x "$prefix/bin/colourpager" ] || fail "$case: no program installed in $prefix"

    rm -rf "$scratch/package"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
        fail "cpack -G DEB failed:"$'\n'"$(cat "$scratch/cpack.log")"
    outside=$(grep -v -F "$prefix/" "$build/install_manifest.txt" || true)
    [ -z "$outside" ] || fail "$case: after cpack, install_manifest.txt names files outside $prefix:"$'\n'"$outside"

    cmake --build "$build" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
        fail "$case: the uninstall target failed:"$'\n'"$(cat "$scratch/uninstall.log")"
    after=$(listing "$prefix")
    [ "$after" = "$before" ] ||
        fail "$case: the uninstall left $prefix as"$'\n'"$after"$'\n'"not as before the install:"$'\n'"$before"
done
echo "an install, then cpack, then the uninstall target: each prefix left as it was"
