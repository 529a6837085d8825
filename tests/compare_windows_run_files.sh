#!/bin/sh
# The default run of each mode and a 40000-step run, written by the native
# and by the Windows build: the files must be the same byte for byte once the Windows CR LF
# line ends are turned into LF, and every Windows line must end in CR LF.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/native" "$work/windows"

(cd "$work/native" && "$root/build/native/default_runs")
(cd "$work/windows" && timeout 120 wine "$root/build/windows/default_runs.exe")

status=0
for mode in 0 1 2; do
    native="$work/native/mode$mode.dat"
    windows="$work/windows/mode$mode.dat"
    if ! tr -d '\r' <"$windows" | cmp -s - "$native"; then
        echo "mode $mode: Windows file differs from the native one" >&2
        status=1
    fi
    lines=$(wc -l <"$windows")
    crlf=$(grep -c "$(printf '\r')\$" "$windows" || true)
    if [ "$lines" -ne 804 ] || [ "$crlf" -ne "$lines" ]; then
        echo "mode $mode: $lines lines, $crlf of them with CR LF (want 804 and 804)" >&2
        status=1
    fi
done
for long in steps40000 rest10000; do
    if ! tr -d '\r' <"$work/windows/$long.dat" | cmp -s - "$work/native/$long.dat"; then
        echo "$long: Windows file differs from the native one" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "default runs, a 40000-step run and 10000 days at rest: Windows files equal the native ones (CR LF aside)"
exit $status
