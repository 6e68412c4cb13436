#!/usr/bin/env bash
# `cmake --install` under a prefix other than the default: the program
# stripped, the inetd wrapper in bin with its run bit, the units in
# lib/systemd/system and valid for systemd, the man page, the changelog
# with its section for the version, the examples, and every path they name
# under that prefix.
#
#   install-tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source "$(dirname "$0")/checks.sh"

skip_without readelf binutils
skip_without groff groff-base
skip_without systemd-analyze systemd

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/opt/colourpager

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed:"$'\n'"$(cat "$scratch/install.log")"

check_installed_tree "$prefix" "$prefix"
check_changelog "$prefix" "$version"

# The wrapper starts the installed program: --version comes back from it.
answer=$(env -u COLOURPAGER "$prefix/bin/colourpager-inetd" --version </dev/null) ||
    fail "colourpager-inetd --version failed"
[ "$answer" = "colourpager $version" ] || fail "colourpager-inetd --version said \"$answer\""

check_units_verify "$prefix/lib/systemd/system/colourpager.socket" \
    "$prefix/lib/systemd/system/colourpager@.service"
echo "install tree under $prefix: checked"
