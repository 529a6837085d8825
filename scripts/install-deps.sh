#!/bin/sh
# Installs the Debian packages a group of tasks needs, skipping what is
# already there. Usage: install-deps.sh build|run|test|fuzz|package|web|bench|slurm
set -eu

native="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev"
# Scenario files and the studies built on them (valdoric-cli, the web page);
# fmt writes numbers where the page's C++ library cannot.
studies="libtomlplusplus-dev libboost-random-dev libdlib-dev libfmt-dev"
# valdoric-cli: cairo for the charts, a fixed-pitch font, options and scenario files.
cli="libcairo2-dev fonts-dejavu-core libcli11-dev $studies"
fuzz="clang-14 libclang-rt-14-dev"
packaging="nsis help2man dpkg-dev man-db icoutils unzip"
web="emscripten node-acorn chromium imagemagick"
cross="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools"
wine="wine wine64 xvfb xdotool openbox imagemagick x11-apps x11-utils"
print="cups cups-bsd cups-client printer-driver-cups-pdf poppler-utils"
slurm="slurm-wlm munge"
# An independent reference for the tests: SciPy's integrators.
reference="python3-scipy"

case "${1:-test}" in
    build) wanted="$native $cli $cross" ;;
    run) wanted="$native $cli $cross $wine" ;;
    test) wanted="$native $cli $cross $wine $print $fuzz $packaging $web $slurm $reference" ;;
    slurm) wanted="$slurm" ;;
    web) wanted="$native $studies $web" ;;
    package) wanted="$native $cli $cross $packaging" ;;
    fuzz) wanted="$native $cli $fuzz" ;;
    bench) wanted="$native $cli $cross $wine gnuplot-nox bc time" ;;
    *) echo "usage: $0 build|run|test|fuzz|package|web|bench|slurm" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
else
    sudo=""
fi
echo "Installing:$missing"
. "$(dirname "$0")/apt-waiting.sh"
apt_get update -q
export DEBIAN_FRONTEND=noninteractive
apt_get install -y -q --no-install-recommends $missing
