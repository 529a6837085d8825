#!/bin/sh
# Builds the program (installing what it needs) and runs it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" build
"$root/scripts/build.sh"
mkdir -p build/run
cd build/run
"$root/build/native/default_runs"
echo "Default runs written to $(pwd): mode0.dat (no intervention), mode1.dat (one-time), mode2.dat (intermittent)"
