#!/usr/bin/env bash
# scripts/run-ctest, which scripts/test and scripts/sanitize run ctest with,
# prints a failing test with its output, a skipped one, and ctest's closing
# lines, but nothing of the tests that passed; its status is ctest's. Run on
# a small project of three tests, one of each kind, and on one that passes.
#
#   ctest-summary.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$source_dir/tests/packaging/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# project NAME TEST...: a project whose tests are "NAME:SHELL COMMAND" pairs,
# configured in $work/NAME; a test ending with 77 is skipped.
project() {
    local name=$1 test
    shift
    mkdir -p "$work/$name"
    {
        echo 'cmake_minimum_required(VERSION 3.20)'
        echo "project($name NONE)"
        echo 'enable_testing()'
        for test in "$@"; do
            echo "add_test(NAME ${test%%:*} COMMAND sh -c \"${test#*:}\")"
            echo "set_tests_properties(${test%%:*} PROPERTIES SKIP_RETURN_CODE 77)"
        done
    } >"$work/$name/CMakeLists.txt"
    cmake -S "$work/$name" -B "$work/$name/build" >/dev/null || fail "cannot configure the project $name"
}

project mixed 'passes:echo passing-output' 'fails:echo failing-output; exit 1' 'skips:exit 77'
status=0
"$source_dir/scripts/run-ctest" --test-dir "$work/mixed/build" -j2 >"$work/out" 2>/dev/null || status=$?
out=$(cat "$work/out")
[ "$status" = 8 ] || fail "a run with a failing test ended with status $status, not ctest's 8:"$'\n'"$out"
for line in 'Test #2: fails .*\*\*\*Failed' '^failing-output$' 'Test #3: skips .*\*\*\*Skipped' \
    '^67% tests passed, 1 tests failed out of 3$' '^Total Test time \(real\) = ' '^	  2 - fails \(Failed\)$'; do
    grep -q -E "$line" <<<"$out" || fail "no line /$line/ in:"$'\n'"$out"
done
for line in 'passes' 'Start' 'changing into'; do
    ! grep -q -F "$line" <<<"$out" || fail "a line of \"$line\" in:"$'\n'"$out"
done
[ "$(tail -n 1 <<<"$out")" = '	  2 - fails (Failed)' ] || fail "the output does not end with ctest's list of failures:"$'\n'"$out"

project passing 'first:true' 'second:echo passing-output'
"$source_dir/scripts/run-ctest" --test-dir "$work/passing/build" -j2 >"$work/out" 2>&1 ||
    fail "a run whose tests pass failed: $(cat "$work/out")"
mapfile -t lines <"$work/out"
[ ${#lines[@]} = 5 ] || fail "a passing run printed ${#lines[@]} lines, not 5:"$'\n'"$(cat "$work/out")"
[[ ${lines[2]} == "100% tests passed, 0 tests failed out of 2" && ${lines[4]} == "Total Test time (real) = "* ]] ||
    fail "a passing run does not end with ctest's summary:"$'\n'"$(cat "$work/out")"
echo "run-ctest prints the failures, the skipped tests and ctest's summary, not the tests that passed"
