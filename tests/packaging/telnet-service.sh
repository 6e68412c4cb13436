#!/usr/bin/env bash
# The installed colourpager@.service: systemd-analyze rates it 2.5 or better,
# and run as the socket hands it a caller, with what of its hardening a run
# without systemd can honour, it shows the sample bulletin to a real telnet
# client and writes the session's line in its logs folder.
#
# systemd-socket-activate stands in for colourpager.socket (one instance per
# connection, on standard input and output); the service's settings are read
# from the installed unit: its ExecStart; its user, which "nobody" stands in
# for (DynamicUser=), with no capabilities and no new privileges; UMask=;
# PrivateNetwork= (a network namespace of its own, as root); and
# LogsDirectory=, a folder of the run user's under a scratch /var/log.
#
#   telnet-service.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/checks.sh"

skip_without systemd-analyze systemd
skip_without systemd-socket-activate systemd
skip_without setpriv util-linux
skip_without tmux tmux
skip_without telnet inetutils-telnet

scratch=$(mktemp -d)
tmux_socket=colourpager-service-$$
activate=
cleanup() {
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    [ -z "$activate" ] || kill -- -"$activate" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
# The service user must reach the installed files, as it would under /usr.
chmod 0755 "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed:"$'\n'"$(cat "$scratch/install.log")"
unit=$prefix/lib/systemd/system/colourpager@.service
[ -f "$unit" ] || fail "no $unit installed"

# systemd-analyze's figure: 0.0 (safe) to 10.0 (exposed).
report=$(systemd-analyze security --offline=true "$unit" 2>&1) || fail "systemd-analyze security failed:"$'\n'"$report"
figure=$(sed -n 's/^→ Overall exposure level for colourpager@[^:]*: \([0-9.]*\) .*/\1/p' <<<"$report")
[ -n "$figure" ] || fail "systemd-analyze security gave no overall exposure:"$'\n'"$report"
awk -v figure="$figure" 'BEGIN { exit !(figure <= 2.5) }' ||
    fail "systemd-analyze security rates colourpager@.service $figure, above 2.5:"$'\n'"$report"
echo "systemd-analyze security --offline=true: colourpager@.service $figure"

# setting NAME: the value the unit gives NAME last, empty when none.
setting() {
    sed -n "s/^$1=//p" "$unit" | tail -n 1
}
[ "$(setting DynamicUser)" = yes ] || fail "the unit has no DynamicUser=yes"
exec_start=$(setting ExecStart)
logs_directory=$(setting LogsDirectory)
umask=$(setting UMask)
[ -n "$logs_directory" ] && [ -n "$umask" ] || fail "the unit has no LogsDirectory= or no UMask="
[[ $exec_start == *" --log /var/log/$logs_directory/"* ]] ||
    fail "ExecStart does not log into the LogsDirectory /var/log/$logs_directory: $exec_start"

user=$(id -un)
privileges=(setpriv --no-new-privs)
network=()
if [ "$(id -u)" = 0 ]; then
    user=nobody
    privileges=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups --inh-caps=-all
        --bounding-set=-all --no-new-privs)
    [ "$(setting PrivateNetwork)" != yes ] || network=(unshare --net)
fi
logs=$scratch/var/log/$logs_directory
mkdir -p "$logs"
chmod 0755 "$scratch/var" "$scratch/var/log"
chown "$user" "$logs"
read -r -a command <<<"${exec_start//\/var\/log\//$scratch/var/log/}"
{
    echo '#!/bin/sh'
    printf 'umask %s && exec' "$umask"
    printf ' %q' "${network[@]}" "${privileges[@]}" -- "${command[@]}"
    echo ' 2>>'"$scratch/journal"
} >"$scratch/service"
chmod +x "$scratch/service"

# A free loopback port: systemd-socket-activate ends at once on one taken.
for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    setsid systemd-socket-activate --inetd --accept --listen="127.0.0.1:$port" "$scratch/service" \
        2>"$scratch/activate.log" &
    activate=$!
    for _ in $(seq 1 100); do
        grep -q 'Listening on' "$scratch/activate.log" && break
        kill -0 "$activate" 2>/dev/null || break
        sleep 0.1
    done
    grep -q 'Listening on' "$scratch/activate.log" && kill -0 "$activate" 2>/dev/null && break
    activate=
done
[ -n "$activate" ] || fail "systemd-socket-activate did not listen: $(cat "$scratch/activate.log")"

# screen_shows PATTERN...: within 30 seconds the client's screen holds every
# pattern, the last on its bottom row.
screen_shows() {
    local deadline=$((SECONDS + 30)) screen pattern found
    while [ "$SECONDS" -lt "$deadline" ]; do
        screen=$(tmux -L "$tmux_socket" capture-pane -p -t caller 2>/dev/null || true)
        found=yes
        for pattern in "${@:1:$#-1}"; do
            grep -q -F -- "$pattern" <<<"$screen" || found=
        done
        [ -n "$found" ] && tail -n 1 <<<"$screen" | grep -q -F -- "${!#}" && return 0
        sleep 0.1
    done
    echo "$screen"
    return 1
}
tmux -L "$tmux_socket" new-session -d -s caller -x 80 -y 25 "telnet 127.0.0.1 $port"
screen=$(screen_shows 'THE COPPER KETTLE BBS' 'Welcome back, caller!' 'MoRe') ||
    fail "the telnet client was shown no first page and More prompt:"$'\n'"$screen"$'\n'"$(cat "$scratch/journal" 2>/dev/null)"
tmux -L "$tmux_socket" send-keys -t caller n

log=$logs/sessions.log
deadline=$((SECONDS + 30))
until grep -q ' ended="n at page 1" ' "$log" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] ||
        fail "no line for the session in $log: $(cat "$log" 2>/dev/null)"$'\n'"$(cat "$scratch/journal" 2>/dev/null)"
    sleep 0.1
done
[ "$(stat -c '%a %U' "$log")" = "640 $user" ] || fail "$log is $(stat -c '%a %U' "$log"), not 640 $user"
echo "the installed service, run as $user${network:+ without a network}, showed the sample to telnet and logged it"
