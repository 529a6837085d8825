#!/bin/sh
# Builds everything and runs every test: the native tests (the engine, chart,
# dialogs and valdoric-cli), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of every fuzzer, the web page in
# headless Chromium, the Windows build
# of the tests under Wine, and the end-to-end tests: the Windows program
# (valdoric-cli against its dialogs, and a short random GUI run among them),
# the packages, and sweeps on a one-node Slurm cluster.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" test
. "$root/scripts/wine-env.sh"

echo "== native build and tests"
"$root/scripts/build.sh"
ctest --test-dir build/native --output-on-failure

echo "== native tests under ASan + UBSan"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVALDORIC_SANITIZE=ON >/dev/null
cmake --build build/sanitize
LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt" \
    ctest --test-dir build/sanitize --output-on-failure

echo "== fuzzing, a short smoke of every target"
"$root/scripts/fuzz.sh" 5

echo "== the web page in headless Chromium"
"$root/tests/web_test.sh"

echo "== Windows build of the tests under Wine"
wine_prepare_prefix
trap wine_stop EXIT
# The suites leave their pictures (PNG) in build/windows/test-output.
mkdir -p build/windows/test-output
for suite in build/windows/*_tests.exe; do
    echo "-- $suite"
    (cd build/windows/test-output && timeout 600 wine "$root/$suite" --gtest_brief=1)
done
"$root/tests/compare_windows_run_files.sh"

for e2e in "$root"/tests/e2e/*_test.sh; do
    [ -e "$e2e" ] || continue
    echo "== end to end: $(basename "$e2e")"
    timeout 1200 "$e2e"
done
echo "== all tests passed"
