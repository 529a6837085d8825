#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, float-cast-overflow and float-divide-by-zero
# included) and runs each for SECONDS (default 60), starting from the
# checked-in seed corpus. Inputs that once crashed a target are kept in
# fuzz/regressions/<target>/ and run first. New corpus entries go to
# build/fuzz-corpus/<target>, a crashing input to build/fuzz-crashes.
# Usage: fuzz.sh [SECONDS]
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" fuzz
cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVALDORIC_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz >/dev/null
mkdir -p build/fuzz-crashes

for target in dialog_accept_fuzzer run_and_draw_fuzzer data_line_fuzzer cli_arguments_fuzzer; do
    program="build/fuzz/fuzz/$target"
    if [ -d "fuzz/regressions/$target" ]; then
        "$program" fuzz/regressions/$target/* >/dev/null 2>&1 ||
            { echo "$target: a kept regression input fails again" >&2; exit 1; }
    fi
    mkdir -p "build/fuzz-corpus/$target"
    if ! "$program" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build/fuzz-crashes/$target-" \
        "build/fuzz-corpus/$target" "fuzz/corpus/$target" >"build/fuzz-crashes/$target.log" 2>&1; then
        tail -30 "build/fuzz-crashes/$target.log" >&2
        echo "$target: failed; the input is in build/fuzz-crashes" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz-crashes/$target.log")
    echo "$target: $runs executions in $seconds s, no failure"
done
