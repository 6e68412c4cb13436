#!/usr/bin/env bash
# scripts/test, scripts/demo and scripts/sanitize build and test with as many
# jobs as JOBS says, every core without it, and refuse a JOBS that is no
# count before anything runs. They run in a copy of scripts/ whose
# install-deps does nothing, with cmake and ctest on the PATH standing in:
# each records its arguments.
#
#   jobs-count.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$source_dir/tests/packaging/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/build-program/runner" "$work/bin"
cp "$source_dir"/scripts/{test,demo,sanitize,build,build-program,jobs,run-ctest} "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps"
printf '#!/bin/sh\nexit 0\n' >"$tree/build-program/runner/colourpager"
for tool in cmake ctest; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$work/calls" >"$work/bin/$tool"
done
chmod +x "$tree/scripts/install-deps" "$tree/build-program/runner/colourpager" "$work/bin"/*

# run SCRIPT JOBS: the script run with JOBS set to JOBS, or unset for "-";
# its calls are left in $work/calls.
run() {
    local script=$1 jobs=$2
    : >"$work/calls"
    if [ "$jobs" = - ]; then
        env -u JOBS PATH="$work/bin:$PATH" "$tree/scripts/$script" >"$work/out" 2>&1
    else
        env JOBS="$jobs" PATH="$work/bin:$PATH" "$tree/scripts/$script" >"$work/out" 2>&1
    fi
}

# What each script must run with the jobs count: the build, and the tests.
declare -A runs=([test]="cmake ctest" [demo]="cmake" [sanitize]="cmake ctest")
cores=$(nproc)
for jobs in - 3 1; do
    want=$([ "$jobs" = - ] && echo "$cores" || echo "$jobs")
    for script in "${!runs[@]}"; do
        run "$script" "$jobs" || fail "JOBS=$jobs scripts/$script failed: $(cat "$work/out")"
        for tool in ${runs[$script]}; do
            case $tool in
                cmake) calls=$(grep '^cmake --build ' "$work/calls" || true) ;;
                ctest) calls=$(grep '^ctest ' "$work/calls" || true) ;;
            esac
            [ -n "$calls" ] || fail "JOBS=$jobs scripts/$script ran no $tool build or test run: $(cat "$work/calls")"
            while IFS= read -r call; do
                [[ " $call " == *" -j$want "* ]] || fail "JOBS=$jobs scripts/$script ran \"$call\", not with -j$want"
            done <<<"$calls"
        done
    done
done

for jobs in 0 04 two -4 " 4" 2.5; do
    for script in "${!runs[@]}"; do
        if run "$script" "$jobs"; then
            fail "JOBS=\"$jobs\" scripts/$script did not refuse it"
        fi
        [ ! -s "$work/calls" ] || fail "JOBS=\"$jobs\" scripts/$script ran: $(cat "$work/calls")"
        grep -q -F "JOBS=\"$jobs\"" "$work/out" || fail "JOBS=\"$jobs\" scripts/$script said: $(cat "$work/out")"
    done
done
echo "the scripts build and test with JOBS jobs ($cores without it) and refuse a JOBS that is no count"
