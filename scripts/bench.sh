#!/bin/sh
# Builds and runs the benchmarks: Google Benchmark natively, valdoric-cli as
# whole processes beside gnuplot, and the GDI and window timings under Wine
# on a private X server beside gnuplot drawing the same 40000-step file.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" bench
"$root/scripts/install-deps.sh" web
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target valdoric_benchmarks valdoric-cli
"$root/scripts/build.sh" >/dev/null
. "$root/scripts/wine-env.sh"
wine_prepare_prefix
out=$(mktemp -d)
trap 'wine_stop; kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$out"' EXIT

echo "== native (Google Benchmark)"
build/bench/valdoric_benchmarks --benchmark_repetitions=3 --benchmark_report_aggregates_only=true |
    tee "$out/native.txt"
median_us() { awk -v name="$1_median" '$1 == name { print ($3 == "ms" ? $2 * 1000 : $2) }' "$out/native.txt"; }
with_file=$(median_us BM_run_simulation/40000)
without_file=$(median_us BM_run_simulation_without_file/40000)
bytes=$(median_us BM_write_composed_data_file)
echo "40000-step run with its file / (run without a file + writing the composed bytes):" \
    "$with_file / ($without_file + $bytes) = $(echo "scale=2; $with_file / ($without_file + $bytes)" | bc -l)"
plain_run=$(median_us BM_run_without_care)
care_run=$(median_us BM_run_with_care)
echo "800-step run with care / without: $care_run / $plain_run = $(echo "scale=2; $care_run / $plain_run" | bc -l) (aim: at most 1.3)"
every=$(median_us BM_10000_days_every_step)
rest=$(median_us BM_10000_days)
echo "10000 days without intervention: every step computed $every us, steps at rest left out $rest us" \
    "($(echo "scale=1; $every / $rest" | bc -l) times faster)"
band_one=$(median_us BM_band_members/1/real_time)
band_two=$(median_us BM_band_members/2/real_time)
band_floor=$(median_us BM_band_floor/real_time)
echo "band of 10000 members: a member costs $(echo "scale=2; $band_one / $band_floor" | bc -l) plain runs" \
    "on one thread (aim: at most 1.0); two threads give $(echo "scale=2; $band_one / $band_two" | bc -l)" \
    "times one (aim: at least 1.8)"
floor=$(awk '$1 == "BM_plain_run/real_time/threads:1_median" { print $NF }' "$out/native.txt")
for threads in 1 2; do
    rows=$(awk -v name="BM_sweep_row/real_time/threads:${threads}_median" '$1 == name { print $NF }' "$out/native.txt")
    echo "sweep rows, $threads thread(s): $rows (plain runs on one thread: $floor)"
done

echo "== valdoric-cli as whole processes"
"$root/bench/cli_bench.sh" "$root/build/bench/valdoric-cli"

echo "== the web page in headless Chromium"
"$root/scripts/build-web.sh" >/dev/null
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node web/tests/bench.mjs build/web/page | tee "$out/web.txt"
wasm_ms=$(sed -n 's/^wasm: run_simulation, 40000 steps with its data file: \([0-9.]*\) ms/\1/p' "$out/web.txt")
echo "40000-step run with its file, wasm / native: $(echo "scale=2; $wasm_ms * 1000 / $with_file" | bc -l)"

echo "== under Wine"
start_private_xvfb 121
timeout 600 wine build/windows/gdi_benchmarks.exe | tr -d '\r' | tee "$out/wine.txt"
calculate_ms=$(sed -n 's/^window: calculate at 40000 steps to the end of its paint: \([0-9.]*\) ms/\1/p' "$out/wine.txt")
(cd "$out" && "$root/build/bench/valdoric-cli" run --t-max 10000 --axis 0,10000,0,100000 --data big.dat)
plot="set terminal pngcairo size 800,600; set output '$out/gnuplot.png'; set datafile commentschars '%';
plot '$out/big.dat' using 2:4 with lines, '' using 2:5 with lines, '' using 2:6 with lines, '' using 2:7 with lines"
for n in 1 2 3 4 5; do
    start=$(date +%s.%N); gnuplot -e "$plot"; end=$(date +%s.%N)
    echo "($end - $start) * 1000" | bc -l
done | sort -g | sed -n 3p >"$out/gnuplot_ms"
gnuplot_ms=$(cat "$out/gnuplot_ms")
echo "gnuplot, the same 40000-step file to an 800x600 PNG, whole process: $gnuplot_ms ms"
echo "calculate-to-painted at 40000 steps / gnuplot: $(echo "scale=2; $calculate_ms / $gnuplot_ms" | bc -l)"
