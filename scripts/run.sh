#!/bin/sh
# Builds the program and valdoric-cli (installing what they need), shows one
# example of valdoric-cli's outputs, and starts the program under Wine in
# build/run, where it writes temp.dat. With no display it starts a private
# X server, makes the default calculation, saves a screenshot, and ends the
# program cleanly.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" run
"$root/scripts/build.sh"

# One example of the command-line program, built with the rest.
example="$root/build/run/cli-example"
mkdir -p "$example"
echo "== valdoric-cli run --intermittent 0.8,350,50 --data ... --chart ... --summary"
"$root/build/native/valdoric-cli" run --intermittent 0.8,350,50 \
    --data "$example/intermittent.dat" --chart "$example/intermittent.png" --summary
echo "Data file $example/intermittent.dat, its first lines:"
head -n 5 "$example/intermittent.dat"
echo "Chart $example/intermittent.png"
echo

. "$root/scripts/wine-env.sh"
wine_prepare_prefix
mkdir -p build/run
cd build/run

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "Starting Valdoric; temp.dat is written to $(pwd) while it runs."
    wine "$root/build/windows/valdoric.exe"
    exit $?
fi

echo "No display: running Valdoric on a private X server."
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    wine_stop
    kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
start_private_xvfb 71

wine "$root/build/windows/valdoric.exe" &
program=$!
wintool() { timeout 30 wine "$root/build/windows/wintool.exe" "$@" 2>/dev/null | tr -d '\r'; }
tries=60
until [ -n "$(wintool main)" ] || [ $tries -eq 0 ]; do sleep 0.5; tries=$((tries - 1)); done
wintool post 0x0111 108 0   # "Calculate": the default run without intervention
tries=50
until [ -s temp.dat ] || [ $tries -eq 0 ]; do sleep 0.2; tries=$((tries - 1)); done
sleep 1
set -- $(wintool main)
import -window root -crop "${3}x${4}+${1}+${2}" +repage valdoric-window.png
cp temp.dat temp-copy.dat
wintool post 0x0010 0 0     # close the window
wait "$program" || true
program=""
echo "Screenshot of the window: $(pwd)/valdoric-window.png"
echo "temp.dat was written to $(pwd)/temp.dat and deleted when the program ended;"
echo "a copy of it is $(pwd)/temp-copy.dat"
