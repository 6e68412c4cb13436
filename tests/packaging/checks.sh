# shellcheck shell=bash
# Sourced by the packaging tests: how a test fails or is skipped, and the
# checks of an installed colourpager that the install-tree and the
# Debian-package tests share. Each check names what is wrong and fails.

# The exit status that tells ctest the test was skipped: only for a tool
# that cannot run here at all.
readonly SkipStatus=77

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip_without() {
    local tool=$1 package=$2
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (Debian's $package; scripts/install-deps installs it)" >&2
        exit "$SkipStatus"
    }
}

# A file as text: a compressed man page unpacked.
text_of() {
    case $1 in
    *.gz) gzip -dc "$1" ;;
    *) cat "$1" ;;
    esac
}

# check_installed_tree TREE PREFIX: TREE is where the files of the prefix
# PREFIX are on this machine (the same folder, or a folder under a scratch
# root); every path the files name must be under PREFIX.
check_installed_tree() {
    local tree=$1 prefix=$2

    local program=$tree/bin/colourpager
    { [ -f "$program" ] && [ -x "$program" ]; } || fail "$program is not an executable file"
    local sections
    sections=$(readelf -S -W "$program") || fail "readelf cannot read $program"
    if grep -q -E '\.debug_info|\.symtab|\.comment' <<<"$sections"; then
        fail "$program is not stripped: $(grep -o -E '\.debug_info|\.symtab|\.comment' <<<"$sections" | sort -u | tr '\n' ' ')"
    fi
    # Built hardened: a position-independent program whose relocations are
    # bound at start-up and then read-only.
    readelf -h "$program" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
    readelf -d "$program" | grep -q -E 'FLAGS.*\<NOW\>' || fail "$program is not linked with -z now"
    readelf -l -W "$program" | grep -q GNU_RELRO || fail "$program is not linked with -z relro"

    local wrapper=$tree/bin/colourpager-inetd
    [ -f "$wrapper" ] || fail "no inetd wrapper in $tree/bin"
    [ "$(stat -c %a "$wrapper")" = 755 ] || fail "$wrapper has mode $(stat -c %a "$wrapper"), not 755"

    local units=$tree/lib/systemd/system
    local file
    for file in "$units/colourpager.socket" "$units/colourpager@.service" \
        "$tree/share/man/man1/colourpager.1.gz" "$tree/share/man/man1/colourpager-inetd.1.gz" \
        "$tree/share/doc/colourpager/copyright" "$tree/share/doc/colourpager/changelog.gz" \
        "$tree/share/colourpager/sample.txt" "$tree/share/colourpager/colourpager.ini" \
        "$tree/share/colourpager/door32.sys"; do
        [ -f "$file" ] || fail "$file is not installed"
        [ "$(stat -c %a "$file")" = 644 ] || fail "$file has mode $(stat -c %a "$file"), not 644"
    done

    # The program that the wrapper and the service start is the one
    # installed, named by its path under the prefix.
    grep -q -F "\${COLOURPAGER:-$prefix/bin/colourpager}" "$wrapper" ||
        fail "$wrapper does not start $prefix/bin/colourpager: $(grep -F 'COLOURPAGER:-' "$wrapper")"
    local exec_start
    exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$units/colourpager@.service")
    [ "$exec_start" = "$prefix/bin/colourpager" ] ||
        fail "colourpager@.service starts \"$exec_start\", not $prefix/bin/colourpager"

    # Every path to a file of colourpager's, in every installed text, is
    # under the prefix; and /usr/local is named nowhere, the program
    # included, when the prefix is another. Only the service's log is in
    # the system's /var/log, where systemd makes its folder. lintian's
    # overrides name the package's files in lintian's way, from its root
    # without a slash.
    local path
    while IFS= read -r -d '' file; do
        [[ $file != "$tree"/share/lintian/overrides/* ]] || continue
        if [ "$(od -A n -t x1 -N 4 "$file")" != " 7f 45 4c 46" ]; then
            while IFS= read -r path; do
                [[ $path == "$prefix"/* || $path == /var/log/colourpager/* ]] ||
                    fail "${file#"$tree"/} names $path, outside the prefix $prefix"
            done < <(text_of "$file" | grep -a -o -E "/[^[:space:]\"'():]*colourpager[^[:space:]\"'():]*" || true)
        fi
        if [ "$prefix" != /usr/local ] && text_of "$file" | grep -a -q /usr/local; then
            fail "${file#"$tree"/} names /usr/local: $(text_of "$file" | grep -a -m1 /usr/local)"
        fi
    done < <(find "$tree" -type f -print0)

    # The pages as installed are still good roff. Lines that cannot be broken
    # or adjusted are left out: a long prefix makes them.
    local page warnings
    for page in "$tree"/share/man/man1/colourpager.1.gz "$tree"/share/man/man1/colourpager-inetd.1.gz; do
        warnings=$(gzip -dc "$page" | groff -man -ww -Wbreak -z 2>&1) || fail "groff cannot format $page: $warnings"
        [ -z "$warnings" ] || fail "groff warns about $page:"$'\n'"$warnings"
    done
}

# check_changelog TREE VERSION: the changelog installed under TREE begins
# with the section of VERSION, so that a version cannot go out without its
# entry.
check_changelog() {
    local changelog=$1/share/doc/colourpager/changelog.gz version=$2
    local newest
    newest=$(gzip -dc "$changelog" | sed -n 's/^## //p' | head -n 1) || fail "cannot read $changelog"
    [ "$newest" = "$version" ] || fail "the newest section of $changelog is \"$newest\", not $version"
}

# check_units_verify [--root=DIR] UNIT...: systemd finds nothing wrong in the
# units, the program they start included. Only the units named are verified
# (a scratch root has no sysinit.target for the default dependencies).
check_units_verify() {
    local report
    report=$(systemd-analyze verify --man=no --recursive-errors=no "$@" 2>&1) ||
        fail "systemd-analyze verify $*:"$'\n'"$report"
    [ -z "$report" ] || fail "systemd-analyze verify $* warns:"$'\n'"$report"
}
