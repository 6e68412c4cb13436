#!/usr/bin/env bash
# The README's logrotate stanza works with colourpager's log: logrotate
# rotates and compresses the log, and colourpager's next line makes a new
# file at the log's path, with mode 0640, the rotated one left as it was.
#
#   logrotate-stanza.sh COLOURPAGER README
set -euo pipefail
program=$1
readme=$2
source "$(dirname "$0")/checks.sh"

skip_without logrotate logrotate
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log/sessions.log
mkdir -m 0700 "$work/log"

# The stanza as the README shows it, its path made this test's own.
stanza=$(sed -n '/^\/var\/log\/colourpager\/sessions.log {$/,/^}$/p' "$readme")
[ -n "$stanza" ] || fail "found no logrotate stanza for /var/log/colourpager/sessions.log in $readme"
sed "s|^/var/log/colourpager/sessions.log {|$log {|" <<<"$stanza" >"$work/colourpager.conf"
printf 'Hello\n' >"$work/text.txt"

session() {
    "$program" --log "$log" --poll-us 0 "$work/text.txt" <<<$'\r' >/dev/null 2>"$work/errors" ||
        fail "colourpager failed: $(cat "$work/errors")"
}
session
logrotate -f -s "$work/state" "$work/colourpager.conf" || fail "logrotate refused the stanza"
[ -f "$log.1.gz" ] || fail "logrotate left no $log.1.gz: $(ls "$work/log")"
session
[ "$(grep -c ' ended=' "$log")" = 1 ] || fail "the line after the rotation is not alone in a new $log"
[ "$(stat -c %a "$log")" = 640 ] || fail "the new log has mode $(stat -c %a "$log"), not 640"
[ "$(gzip -dc "$log.1.gz" | grep -c ' ended=')" = 1 ] || fail "the rotated log does not hold the first line alone"
echo "logrotate rotated the log and the next session's line made a new one"
