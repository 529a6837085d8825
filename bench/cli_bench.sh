#!/bin/sh
# Timings of valdoric-cli as whole processes: sweep throughput with one and
# two threads, and a 40000-step run with its data file and a PNG chart beside
# gnuplot drawing the same data file to an 800x600 PNG, and a comparison of
# 8 scenarios beside gnuplot drawing their 8 curves. Medians of 5 runs.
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

# compare: 8 scenarios at 40000 steps to an 800x600 PNG, beside gnuplot
# drawing the same 8 I curves from 8 data files.
for n in 1 2 3 4 5 6 7 8; do
    printf 'name = "R_0 %s"\nr0 = %s\nt_max = 10000\n[axis]\nx_max = 10000\n' "1.$n" "1.$n" >"s$n.toml"
    "$cli" run --scenario "s$n.toml" --data "s$n.dat"
done
compare_time=$(median_time "$cli" compare s1.toml s2.toml s3.toml s4.toml s5.toml s6.toml s7.toml s8.toml \
    --chart compare.png)
plot8="set terminal pngcairo size 800,600; set output 'gnuplot8.png'; set datafile commentschars '%'; plot"
for n in 1 2 3 4 5 6 7 8; do
    plot8="$plot8 's$n.dat' using 2:6 with lines title 'R_0 1.$n',"
done
gnuplot8_time=$(median_time gnuplot -e "${plot8%,}")
echo "valdoric-cli compare, 8 scenarios of 40000 steps to an 800x600 PNG: $compare_time s"
echo "gnuplot, the same 8 I curves from 8 data files to an 800x600 PNG: $gnuplot8_time s"
echo "ratio compare / gnuplot: $(echo "scale=2; $compare_time / $gnuplot8_time" | bc -l)"

# fit: R_0 and the infectious period to 60 daily observations (the
# example's first 60 days of new cases), whole process, with the model runs
# the fit took.
head -61 "$(dirname "$cli")/../../docs/examples/cases.csv" >cases60.csv
fit="fit --observed cases60.csv --day0 2026-03-02 --population 250000 --kind incidence --fit r0,infectious"
fit_time=$(median_time "$cli" $fit)
runs=$("$cli" $fit --json | sed -n 's/^  "runs": \([0-9]*\),$/\1/p')
echo "valdoric-cli fit, R_0 and the infectious period to 60 daily observations: $fit_time s, $runs model runs"

# band: 1,000,000 runs of 800 steps (Sobol points on R_0 and the latent
# period) on every CPU: its time and peak memory.
/usr/bin/time -f "%e %M" -o band.time "$cli" band --range r0=1.5:3.5 --range latent=3:6 \
        --samples 1000000 --csv band.csv >/dev/null
read -r seconds kilobytes <band.time
echo "valdoric-cli band, 1000000 runs of 800 steps: $seconds s, peak memory $((kilobytes / 1024)) MB"
