#!/bin/sh
# Timings of valdoric-cli as whole processes: sweep throughput with one and
# two threads, and a 40000-step run with its data file and a PNG chart beside
# gnuplot drawing the same data file to an 800x600 PNG. Medians of 5 runs.
# Usage: cli_bench.sh CLI_PROGRAM
set -eu
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Median wall time of 5 runs of the command, in seconds.
median_time() {
    for n in 1 2 3 4 5; do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        echo "$end - $start" | bc -l
    done | sort -g | sed -n 3p
}

scenarios=10001
for threads in 1 2; do
    t=$(median_time "$cli" sweep --vary r0=1:3:0.0002 --threads $threads --out sweep.csv)
    echo "sweep, $scenarios scenarios at the defaults, $threads thread(s): $t s, $(echo "$scenarios / $t" | bc) scenarios/s"
done

"$cli" run --t-max 10000 --axis 0,10000,0,100000 --data big.dat
cli_time=$(median_time "$cli" run --t-max 10000 --axis 0,10000,0,100000 --data big.dat --chart big.png)
plot="set terminal pngcairo size 800,600; set output 'gnuplot.png'; set datafile commentschars '%';
plot 'big.dat' using 2:4 with lines, '' using 2:5 with lines, '' using 2:6 with lines, '' using 2:7 with lines"
gnuplot_time=$(median_time gnuplot -e "$plot")
echo "valdoric-cli run, 40000 steps, data file and 800x600 PNG: $cli_time s"
echo "gnuplot, the same data file to an 800x600 PNG: $gnuplot_time s"
echo "ratio valdoric-cli / gnuplot: $(echo "scale=2; $cli_time / $gnuplot_time" | bc -l)"
