#!/bin/sh
# Builds and runs the benchmarks: Google Benchmark natively, and the GDI and
# window timings under Wine on a private X server.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target valdoric_benchmarks valdoric-cli
"$root/scripts/build.sh" >/dev/null
. "$root/scripts/wine-env.sh"
wine_prepare_prefix

echo "== native (Google Benchmark)"
build/bench/valdoric_benchmarks --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

echo "== valdoric-cli as whole processes"
"$root/bench/cli_bench.sh" "$root/build/bench/valdoric-cli"

echo "== under Wine"
trap 'wine_stop; kill "$XVFB_PID" 2>/dev/null || true' EXIT
start_private_xvfb 121
timeout 600 wine build/windows/gdi_benchmarks.exe
