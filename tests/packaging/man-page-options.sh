#!/usr/bin/env bash
# The man page and --help name the same long options: each option that
# --help lists (a line of its own, starting with the option) has an entry in
# the man page's OPTIONS (a .TP tag), and each entry there is in --help.
#
#   man-page-options.sh COLOURPAGER MAN_PAGE
set -euo pipefail
program=$1
page=$2
source "$(dirname "$0")/checks.sh"

help=$("$program" --help) || fail "$program --help failed"
in_help=$(grep -o -E '^  (-[[:alnum:]], )?--[[:alnum:]][[:alnum:]-]*' <<<"$help" | grep -o -E -- '--[[:alnum:]-]+' | sort -u)
[ -n "$in_help" ] || fail "found no option in --help"

# The line after each .TP of OPTIONS is its tag; \- is a dash there.
in_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g' |
    grep -o -E -- '--[[:alnum:]][[:alnum:]-]*' | sort -u)
[ -n "$in_page" ] || fail "found no option in the OPTIONS of $page"

only_in_help=$(comm -23 <(echo "$in_help") <(echo "$in_page"))
only_in_page=$(comm -13 <(echo "$in_help") <(echo "$in_page"))
[ -z "$only_in_help" ] || echo "in --help, not in the man page: $(paste -s -d " " <<<"$only_in_help")" >&2
[ -z "$only_in_page" ] || echo "in the man page, not in --help: $(paste -s -d " " <<<"$only_in_page")" >&2
[ -z "$only_in_help$only_in_page" ] || fail "the man page and --help name different options"
echo "the man page and --help name the same $(wc -l <<<"$in_help") long options"
