#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes: its fields and dependencies,
# its files with their modes, its maintainer scripts, its changelogs' entries
# for its version, and, installed by dpkg into a scratch root, the same
# checks as an install tree under /usr, the installed program run, its units
# verified by systemd, the telnet service left disabled by an install and
# disabled by a removal after the sysop enabled it, and a purge leaving
# nothing of it.
#
#   debian-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source "$(dirname "$0")/checks.sh"

skip_without cpack cmake
skip_without dpkg-deb dpkg
skip_without dpkg-parsechangelog dpkg-dev
skip_without readelf binutils
skip_without groff groff-base
skip_without systemd-analyze systemd
skip_without systemctl systemd
skip_without deb-systemd-helper init-system-helpers

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed:"$'\n'"$(cat "$scratch/cpack.log")"
shopt -s nullglob
debs=("$scratch"/package/colourpager_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} colourpager_*.deb files: $(ls "$scratch/package")"
deb=${debs[0]}

field() {
    dpkg-deb --field "$deb" "$1"
}
[ "$(field Package)" = colourpager ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version), not $version-1"
[ "$(field Section)" = comm ] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *@* ]] || fail "Maintainer has no address: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
[ -z "$(field Homepage)" ] || fail "Homepage: $(field Homepage)"
depends=$(field Depends)
depended_on=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for library in libc6 libinih1 libtelnet2; do
    grep -q -x -F "$library" <<<"$depended_on" || fail "Depends does not name $library: $depends"
done

# Every file under /usr, none under /usr/local; the programs with their run
# bits, the rest readable by all; all of it root's.
listing=$(dpkg-deb --contents "$deb")
expect_entry() {
    local mode=$1 path=$2
    grep -q -E "^$mode root/root +[0-9]+ [0-9-]+ [0-9:]+ \./${path//./\\.}\$" <<<"$listing" ||
        fail "the package has no $mode root/root ./$path:"$'\n'"$listing"
}
expect_entry -rwxr-xr-x usr/bin/colourpager
expect_entry -rwxr-xr-x usr/bin/colourpager-inetd
expect_entry -rw-r--r-- usr/lib/systemd/system/colourpager.socket
expect_entry -rw-r--r-- usr/lib/systemd/system/colourpager@.service
expect_entry -rw-r--r-- usr/share/man/man1/colourpager.1.gz
expect_entry -rw-r--r-- usr/share/colourpager/sample.txt
expect_entry -rw-r--r-- usr/share/colourpager/colourpager.ini
expect_entry -rw-r--r-- usr/share/colourpager/door32.sys
expect_entry -rw-r--r-- usr/share/man/man1/colourpager-inetd.1.gz
expect_entry -rw-r--r-- usr/share/doc/colourpager/copyright
expect_entry -rw-r--r-- usr/share/doc/colourpager/changelog.Debian.gz
expect_entry -rw-r--r-- usr/share/doc/colourpager/changelog.gz
expect_entry -rw-r--r-- usr/share/lintian/overrides/colourpager
# The maintainer scripts, which dpkg runs.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)
for script in postinst prerm postrm; do
    grep -q -E "^-rwxr-xr-x root/root .* \./$script\$" <<<"$control" ||
        fail "the package has no -rwxr-xr-x root/root maintainer script $script:"$'\n'"$control"
done
outside=$(awk '{print $NF}' <<<"$listing" | grep -v -E '^\./(usr(/.*)?)?$' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
! grep -q './usr/local' <<<"$listing" || fail "the package installs under /usr/local"

# dpkg installs it into a root of its own: an empty package database there,
# its log there too, the libraries it depends on taken from this machine,
# and the folder of the sysop's units, as a machine with systemd has it.
# The maintainer scripts run outside the root (there is no shell in it),
# with DPKG_ROOT naming it, which deb-systemd-helper works under and which
# keeps them from this machine's own systemd. dpkg wants ldconfig and
# start-stop-daemon on the PATH, even unused.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc/systemd/system"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
before=$(cd "$root" && find . -path ./var -prune -o -print | sort)
dpkg_in_root() {
    PATH=/usr/sbin:/sbin:$PATH dpkg --root="$root" --log="$scratch/dpkg.log" --force-not-root \
        --force-script-chrootless "$@" >"$scratch/dpkg.out" 2>&1 ||
        fail "dpkg $*:"$'\n'"$(cat "$scratch/dpkg.out")"
}
dpkg_in_root --force-depends --install "$deb"
status=$(dpkg-query --admindir="$root/var/lib/dpkg" --show --showformat='${Status}' colourpager)
[ "$status" = "install ok installed" ] || fail "dpkg says colourpager is \"$status\""

# The telnet service as systemd finds it in the root: enabled or not, and
# the links to its socket unit that say so.
service_state() {
    systemctl --root="$root" is-enabled colourpager.socket 2>/dev/null || true
}
service_links() {
    find "$root/etc/systemd" -lname '*colourpager*' | sed "s|^$root||"
}
[ "$(service_state)" = disabled ] && [ -z "$(service_links)" ] ||
    fail "the install enabled the telnet service ($(service_state)): $(service_links)"

check_installed_tree "$root/usr" /usr
check_changelog "$root/usr" "$version"

# The changelog's latest entry is the package's version, so a new version
# cannot go out without its entry.
gzip -dc "$root/usr/share/doc/colourpager/changelog.Debian.gz" >"$scratch/changelog"
latest=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version) || fail "dpkg-parsechangelog cannot read the changelog"
[ "$latest" = "$(field Version)" ] || fail "the changelog's latest entry is $latest, the package is $(field Version)"

program=$root/usr/bin/colourpager
answer=$("$program" --version </dev/null) || fail "the installed colourpager --version failed"
[ "$answer" = "colourpager $version" ] || fail "the installed colourpager --version said \"$answer\""
# Through a pipe, without ANSI: the text as it stands, its line feeds CR LF.
printf 'first line\nsecond line\n' >"$scratch/small.txt"
"$program" --no-ansi "$scratch/small.txt" </dev/null | od -A n -t x1 >"$scratch/shown" ||
    fail "the installed colourpager could not show a file"
printf 'first line\r\nsecond line\r\n' | od -A n -t x1 >"$scratch/expected"
cmp -s "$scratch/shown" "$scratch/expected" ||
    fail "the installed colourpager showed"$'\n'"$(cat "$scratch/shown")"$'\n'"not"$'\n'"$(cat "$scratch/expected")"

# In the root, ExecStart's /usr/bin/colourpager is the one dpkg installed.
check_units_verify --root="$root" /usr/lib/systemd/system/colourpager.socket \
    /usr/lib/systemd/system/colourpager@.service
# The sysop enables the telnet service; a removal disables it, leaving no
# link to a unit that is gone, and an install after it leaves it disabled.
systemctl --root="$root" enable colourpager.socket >"$scratch/systemctl.out" 2>&1 ||
    fail "systemctl enable colourpager.socket failed:"$'\n'"$(cat "$scratch/systemctl.out")"
[ "$(service_state)" = enabled ] && [ -n "$(service_links)" ] ||
    fail "systemctl enable did not enable the telnet service: $(service_state)"
dpkg_in_root --remove colourpager
[ -z "$(service_links)" ] || fail "dpkg --remove left the telnet service enabled: $(service_links)"
dpkg_in_root --force-depends --install "$deb"
[ "$(service_state)" = disabled ] && [ -z "$(service_links)" ] ||
    fail "an install after a removal enabled the telnet service again ($(service_state)): $(service_links)"

# dpkg --purge takes every file and folder of the package away again.
dpkg_in_root --purge colourpager
left=$(cd "$root" && find . -path ./var -prune -o -print | sort)
[ "$left" = "$before" ] || fail "dpkg --purge left in the root:"$'\n'"$(comm -13 <(echo "$before") <(echo "$left"))"
echo "$(basename "$deb"): checked"
