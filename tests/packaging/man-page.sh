#!/usr/bin/env bash
# The man pages as written: man formats each 80 columns wide without a
# warning, and groff finds nothing to warn about with every warning on.
#
#   man-page.sh MAN_PAGE...
set -euo pipefail
source "$(dirname "$0")/checks.sh"

skip_without man man-db
skip_without groff groff-base

for page in "$@"; do
    warnings=$(MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>&1 >/dev/null) ||
        fail "man cannot format $page: $warnings"
    [ -z "$warnings" ] || fail "man warns about $page:"$'\n'"$warnings"
    warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff cannot format $page: $warnings"
    [ -z "$warnings" ] || fail "groff warns about $page:"$'\n'"$warnings"
    echo "$page: no warnings"
done
